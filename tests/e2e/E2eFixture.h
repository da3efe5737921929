#pragma once
// End-to-end runs: the real `kovi` binary, headless, driven by an input
// script against a real `kovi-server` on free loopback ports.
//
//   class MyFlow : public e2e::E2eTest {};
//   TEST_F(MyFlow, ReachesTheHall) {
//       const e2e::KoviRun run = runKovi("wait-scene ModeScene\nquit\n");
//       EXPECT_EQ(run.status, 0) << run.log;
//       EXPECT_TRUE(run.has("scene: ModeScene"));
//   }
//
// Each test gets its own server (started in SetUp with --lobby and the game
// rooms on port 0; serverArgs() adds options), its own temporary folder, and
// for each runKovi a fresh --settings-dir unless KoviOptions names one (pass
// the same folder to two runs to keep the visitor's account). The client gets
// --headless, --input, --lobby-host 127.0.0.1 and --lobby-port, and
// --web-host when the server announces a "web" listener. The programs come from
// KOVI_BINARY_DIR; a test is skipped when one is not built. probe() runs
// kovi-probe against the same server, to prepare or check what the server holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace e2e {

// What one run of a program left: its exit status (-1 when it was killed
// for taking too long, or did not start) and everything it wrote.
struct KoviRun {
    int status = -1;
    bool timedOut = false;
    std::string log;
    bool has(const std::string& part) const { return log.find(part) != std::string::npos; }
    // Where `part` first occurs in the log (npos when it does not).
    size_t at(const std::string& part) const { return log.find(part); }
};

struct KoviOptions {
    std::string settingsDir{};        // empty: a fresh folder
    std::vector<std::string> args{};  // more options for kovi
    int timeoutSeconds = 120;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string programPath(const std::string& name) {
    const std::string dir = std::string(KOVI_BINARY_DIR);
    return name == "kovi" ? dir + "/host/kovi" : dir + "/tools/" + name + "/" + name;
}

// Starts `argv` with its standard output and error going to `logPath`; the pid, or -1.
inline pid_t spawnLogged(const std::vector<std::string>& argv, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for `pid` up to `seconds`, killing it after; its exit status or -1.
inline int waitFor(pid_t pid, int seconds, bool* timedOut = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int raw = 0;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            if (timedOut) {
                *timedOut = true;
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"kovi", "kovi-server", "kovi-probe"}) {
            if (!std::filesystem::exists(programPath(name))) {
                GTEST_SKIP() << programPath(name) << " is not built";
            }
        }
        std::vector<std::string> argv = {programPath("kovi-server"),
                                         "--lobby",
                                         "127.0.0.1:0",
                                         "--game-rooms",
                                         "127.0.0.1:0,127.0.0.1:0,127.0.0.1:0",
                                         "--web",
                                         "127.0.0.1:0"};
        for (auto& a : serverArgs()) {
            argv.push_back(std::move(a));
        }
        serverLog_ = dir_ / "server.log";
        server_ = spawnLogged(argv, serverLog_);
        ASSERT_GT(server_, 0) << "kovi-server did not start";
        // Every module has bound its ports once the server says it is serving.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readFile(serverLog_).find("serving") == std::string::npos) {
            int raw = 0;
            ASSERT_EQ(::waitpid(server_, &raw, WNOHANG), 0) << "kovi-server stopped:\n"
                                                            << serverLog();
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "kovi-server did not start serving:\n"
                << serverLog();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // {"listening":"lobby","address":"127.0.0.1","port":N}, and "kind" for rooms.
        const std::regex line(
            R"re(\{"listening":"(\w+)",(?:"kind":(\d+),)?"address":"[^"]*","port":(\d+)\})re");
        const std::string log = serverLog();
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
            const std::string what =
                (*it)[1].str() + ((*it)[2].matched ? ":" + (*it)[2].str() : "");
            ports_[what] = std::stoi((*it)[3].str());
        }
        ASSERT_GT(port("lobby"), 0) << serverLog();
    }

    void TearDown() override {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            waitFor(server_, 10);
            server_ = -1;
        }
    }

    // More options for kovi-server (override in the test's fixture).
    virtual std::vector<std::string> serverArgs() { return {}; }

    // The port the server announced for "lobby", "web", or "game:108" and so on; 0 when none.
    int port(const std::string& what) const {
        const auto it = ports_.find(what);
        return it == ports_.end() ? 0 : it->second;
    }
    std::string serverLog() const { return readFile(serverLog_); }

    // Writes `script` to a file and runs kovi headless with it.
    KoviRun runKovi(const std::string& script, KoviOptions options = {}) {
        const int n = ++runs_;
        const std::string scriptPath = dir_ / ("script-" + std::to_string(n) + ".kovi");
        std::ofstream(scriptPath, std::ios::binary) << script;
        if (options.settingsDir.empty()) {
            options.settingsDir = freshDir("settings-" + std::to_string(n));
        }
        std::vector<std::string> argv = {programPath("kovi"), "--headless",
                                         "--input",           scriptPath,
                                         "--settings-dir",    options.settingsDir,
                                         "--lobby-host",      "127.0.0.1",
                                         "--lobby-port",      std::to_string(port("lobby"))};
        if (port("web") > 0) {
            argv.push_back("--web-host");
            argv.push_back("http://127.0.0.1:" + std::to_string(port("web")));
        }
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        return runLogged(argv, "kovi-" + std::to_string(n) + ".log", options.timeoutSeconds);
    }

    // kovi-probe against this server: `args` such as {"visitor", "--machine-id", "m1"}.
    KoviRun probe(const std::vector<std::string>& args, int timeoutSeconds = 30) {
        std::vector<std::string> argv = {programPath("kovi-probe"), "--lobby", "127.0.0.1",
                                         "--port", std::to_string(port("lobby"))};
        argv.insert(argv.end(), args.begin(), args.end());
        return runLogged(argv, "probe-" + std::to_string(++runs_) + ".log", timeoutSeconds);
    }

    // A new empty folder in the test's temporary folder.
    std::string freshDir(const std::string& name) {
        const std::string path = dir_ / name;
        std::filesystem::create_directories(path);
        return path;
    }

    testsupport::TempDir dir_;

private:
    KoviRun runLogged(const std::vector<std::string>& argv, const std::string& logName,
                      int timeoutSeconds) {
        KoviRun run;
        const std::string logPath = dir_ / logName;
        const pid_t pid = spawnLogged(argv, logPath);
        if (pid > 0) {
            run.status = waitFor(pid, timeoutSeconds, &run.timedOut);
        }
        run.log = readFile(logPath);
        return run;
    }

    pid_t server_ = -1;
    std::string serverLog_;
    std::map<std::string, int> ports_;
    int runs_ = 0;
};

}  // namespace e2e
