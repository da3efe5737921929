#pragma once
// The parts of kovi-probe that every mode shares: the JSON line writer, the
// main-thread loop and the visitor sign-in as the loading scene does it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace probe {

// One JSON object per line on stdout: JsonLine("logon").add("accepted", true).print();
class JsonLine {
public:
    explicit JsonLine(const char* event);
    JsonLine& add(const char* key, const std::string& value);
    JsonLine& add(const char* key, const char* value) { return add(key, std::string(value)); }
    JsonLine& add(const char* key, int64_t value);
    JsonLine& add(const char* key, int value) { return add(key, int64_t{value}); }
    JsonLine& add(const char* key, uint32_t value) { return add(key, int64_t{value}); }
    JsonLine& add(const char* key, bool value);
    void print();

private:
    std::string text_;
};

std::string jsonEscape(const std::string& text);

struct Options {
    std::string host;            // lobby host (--lobby, KOVI_LOBBY_HOST, default)
    unsigned short port = 8300;  // --port
    double seconds = 35;         // --timeout: the whole run
};

// Exit statuses. A bad command line is 2 as well, as it is for kovi: it
// stops before anything connects.
enum Exit : int { kExitOk = 0, kExitRefused = 1, kExitLost = 2, kExitUsage = 2 };

// Runs the main-thread queue until `done` returns true or the deadline passes;
// false on the deadline.
bool pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

struct VisitorArgs {
    std::string machineId;
    std::string password;  // empty: the built-in default visitor password
    std::string deviceName = "kovi-probe";
    std::string uniqueId;  // empty: the machine id
};

// Signs a visitor in and waits for the end of lists, printing the logon, room
// and lists_done events. Returns kExitOk, kExitRefused or kExitLost.
int signInVisitor(const Options& opt, const VisitorArgs& visitor,
                  std::chrono::steady_clock::time_point deadline);

// A whole decimal number from lo to hi and nothing else; false otherwise.
bool parseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out);

// One --then step, "name[:text][:number]", checked before anything connects.
struct Service {
    std::string name;
    std::string text;    // nickname, trumpet message, game id, new password
    int64_t number = 0;  // amount, face or award id
};

// Fills `out`, or says in `error` what is wrong with `text`.
bool parseService(const std::string& text, Service& out, std::string& error);

// The user-service requests of --then, run one after another on the signed-in
// account; prints one "service" event per answer.
int runServices(const Options& opt, const std::vector<Service>& services,
                const std::string& bankPassword, std::chrono::steady_clock::time_point deadline);

}  // namespace probe
