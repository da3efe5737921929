#pragma once
// What every benchmark program shares: the CPU it ran on in the report's
// context, and buffers placed so that a plain copy runs at memory speed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace kovibench {

// "model name" from /proc/cpuinfo, and the vector extensions that matter here.
inline std::string cpuName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

inline std::string cpuVectorFeatures() {
    std::string out;
#if defined(__x86_64__)
    const auto add = [&](bool has, const char* name) {
        if (has) {
            out += out.empty() ? name : std::string(" ") + name;
        }
    };
    add(__builtin_cpu_supports("ssse3"), "ssse3");
    add(__builtin_cpu_supports("avx2"), "avx2");
    add(__builtin_cpu_supports("avx512bw"), "avx512bw");
    add(__builtin_cpu_supports("avx512vbmi"), "avx512vbmi");
#endif
    return out.empty() ? "none" : out;
}

// Registered before main runs, so every report starts with the CPU.
inline const bool kCpuContext = [] {
    benchmark::AddCustomContext("cpu", cpuName());
    benchmark::AddCustomContext("cpu_vector", cpuVectorFeatures());
    return true;
}();

// Two buffers of `size` bytes, each 64-byte aligned, `dst` half a page past
// the end of `src`. glibc copies large buffers with `rep movsb`, which on
// some CPUs (AMD Zen 3 among them) drops to a few GB/s when source and
// destination are not mutually aligned, as two std::vector allocations
// usually are not; aligned, the copy is the memory-speed baseline.
struct CopyBuffers {
    explicit CopyBuffers(size_t size, char fill = 'a') : n(size) {
        const size_t span = (size + 4095) / 4096 * 4096;
        base.reset(static_cast<char*>(std::aligned_alloc(4096, 2 * span + 4096)));
        src = base.get();
        dst = base.get() + span + 2048;
        std::memset(src, fill, n);
        std::memset(dst, 0, n);
    }
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> base;
    char* src = nullptr;
    char* dst = nullptr;
    size_t n = 0;
};

}  // namespace kovibench
