#pragma once
// The kovi-server program in a process of its own, on ports it picks (port
// 0), for tests that need the real program: its command line, its restart
// after a kill, its files. The ports come from its "listening" lines.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ServerProcess {
public:
    static std::string program() {
        return std::string(KOVI_BINARY_DIR) + "/tools/kovi-server/kovi-server";
    }

    // Before start: the program's log (standard error) is kept for log() and
    // waitForLog() instead of going to the test's own.
    void keepLog() { keepLog_ = true; }
    // Before start: runs in the child between fork and exec (system calls
    // only: a mount, a limit, another user). A non-zero result ends the child
    // with that status instead.
    void setChildSetup(std::function<int()> setup) { setup_ = std::move(setup); }

    // Starts kovi-server with every listener on a free loopback port, plus
    // `args`, and waits (up to 10 s) for the lobby's, the rooms' and the web
    // module's lines. False when it does not get that far.
    bool start(const std::vector<std::string>& args) {
        std::vector<std::string> all = {program(),
                                        "--lobby",
                                        "127.0.0.1:0",
                                        "--game-rooms",
                                        "127.0.0.1:0,127.0.0.1:0,127.0.0.1:0",
                                        "--web",
                                        "127.0.0.1:0"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int out[2];
        int err[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0 || (keepLog_ && ::pipe2(err, O_CLOEXEC) != 0)) {
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            if (err[1] >= 0) {
                ::dup2(err[1], 2);
            }
            if (setup_) {
                if (const int status = setup_(); status != 0) {
                    ::_exit(status);
                }
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
        if (pid_ < 0) {
            return false;
        }
        if (err[1] >= 0) {
            ::close(err[1]);
            logReader_ = std::thread([this, fd = err[0]] { readLog(fd); });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ports.size() < 5 && readLine(deadline)) {
        }
        return ports.size() == 5;
    }

    // SIGKILL (no chance to finish anything) or SIGTERM; waits for the end.
    int stop(int signal = SIGTERM) {
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, signal);
        return wait();
    }

    // Waits for the program to end by itself (a start that failed); its
    // status as waitpid gives it.
    int wait() {
        if (pid_ <= 0) {
            return -1;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
        if (logReader_.joinable()) {
            logReader_.join();  // the pipe ends with the program
        }
        ports.clear();
        return status;
    }

    pid_t pid() const { return pid_; }

    // The log kept so far (keepLog).
    std::string log() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    // Waits until the log holds `text` at or after byte `from`; false when
    // the program ends or `timeout` passes first.
    bool waitForLog(const std::string& text, size_t from = 0,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(logMutex_);
        return logCv_.wait_for(lock, timeout, [&] {
            return log_.find(text, std::min(from, log_.size())) != std::string::npos || logEnded_;
        }) && log_.find(text, std::min(from, log_.size())) != std::string::npos;
    }

    ~ServerProcess() { stop(SIGKILL); }

    int lobbyPort() const { return port("lobby"); }
    int webPort() const { return port("web"); }
    int port(const std::string& what) const {
        const auto it = ports.find(what);
        return it == ports.end() ? 0 : it->second;
    }

    // "lobby", "web", "game108" ... to the port it listens on.
    std::map<std::string, int> ports;

private:
    void readLog(int fd) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
            std::lock_guard lock(logMutex_);
            log_.append(chunk, static_cast<size_t>(n));
            logCv_.notify_all();
        }
        ::close(fd);
        std::lock_guard lock(logMutex_);
        logEnded_ = true;
        logCv_.notify_all();
    }

    bool readLine(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                parse(buffer_.substr(0, nl));
                buffer_.erase(0, nl + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // {"listening":"game","kind":108,"address":"127.0.0.1","port":N}
    void parse(const std::string& line) {
        auto value = [&](const std::string& key) -> std::string {
            const auto at = line.find("\"" + key + "\":");
            if (at == std::string::npos) {
                return {};
            }
            auto from = at + key.size() + 3;
            if (from < line.size() && line[from] == '"') {
                ++from;
            }
            const auto to = line.find_first_of("\",}", from);
            return line.substr(from, to - from);
        };
        std::string what = value("listening");
        if (what.empty()) {
            return;
        }
        what += value("kind");
        ports[what] = std::stoi(value("port"));
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool keepLog_ = false;
    std::function<int()> setup_;
    std::thread logReader_;
    mutable std::mutex logMutex_;
    std::condition_variable logCv_;
    std::string log_;
    bool logEnded_ = false;
};

}  // namespace testsupport
