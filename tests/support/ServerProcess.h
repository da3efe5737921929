#pragma once
// The kovi-server program in a process of its own, on ports it picks (port
// 0), for tests that need the real program: its command line, its restart
// after a kill, its files. The ports come from its "listening" lines.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class ServerProcess {
public:
    static std::string program() {
        return std::string(KOVI_BINARY_DIR) + "/tools/kovi-server/kovi-server";
    }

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
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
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
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
        ports.clear();
        return status;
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
};

}  // namespace testsupport
