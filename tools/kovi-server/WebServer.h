#pragma once
// The web service of kovi-server: the gold ranking and the award records on
// "/WS/PhoneRank.ashx", answered from the shared account store by an HTTP
// server of its own (cpp-httplib, on threads of its own; the store is
// thread-safe). Digests arrive in the query: they are never logged.
// Each request must arrive whole within a deadline, so that peers trickling
// their headers cannot hold the library's few workers.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "AccountStore.h"
#include "Modules.h"

namespace httplib {
class Server;
}

namespace kovi::server {

// One answer of the web service.
struct WebAnswer {
    int status = 200;
    std::string body;  // JSON, or a short text for an error
};

// The answer to a GET of "/WS/PhoneRank.ashx" with these query parameters
// (`param` gives a parameter's value, or nullptr when it is missing).
WebAnswer answerPhoneRank(const AccountStore& accounts,
                          const std::function<const std::string*(const char*)>& param);

class WebModule final : public Module {
public:
    // The most ranking lines one page gives.
    static constexpr size_t kMaxPageSize = 100;
    // From the wait for a request to its last byte.
    static constexpr std::chrono::milliseconds kRequestDeadline{5000};

    WebModule();
    ~WebModule() override;

    const char* name() const override { return "web"; }
    bool parseOption(const std::string& option, const std::string& value,
                     std::string& error) override;
    void printHelp(FILE* out) const override;
    bool start(ServerContext& ctx, std::string& error) override;
    void stop() override;

    // Starts on host:port (0: any free port) without the rest of kovi-server;
    // the bound port, or -1 with `error`.
    int start(AccountStore& accounts, const std::string& host, uint16_t port, std::string& error);
    // Before start (tests shorten it).
    void setRequestDeadline(std::chrono::milliseconds d) { requestDeadline_ = d; }

private:
    std::string host_ = "127.0.0.1";
    uint16_t port_ = 8380;
    std::chrono::milliseconds requestDeadline_ = kRequestDeadline;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
};

}  // namespace kovi::server
