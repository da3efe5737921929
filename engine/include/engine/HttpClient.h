#pragma once
// GET requests to the web service. Transfers run on one worker thread (many at
// once), so a dead or slow server never holds up a frame; each answer comes
// back on the main thread through the main-thread queue. A request's callback
// (and whatever it holds, such as a reference to its screen) is only ever run
// and destroyed on the main thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace eng {

struct HttpResponse {
    std::string tag;
    bool succeeded = false;  // an answer with a 2xx status arrived
    long statusCode = 0;     // 0 when no HTTP answer arrived
    std::string body;        // the answer's bytes; empty when the transfer failed
    std::string error;       // why it did not succeed; empty when it did
};

// A screen keeps one while it waits for answers. Once it is cancelled or
// destroyed, the answers to requests sent with its token are dropped.
class HttpListener {
public:
    HttpListener() : alive_(std::make_shared<char>()) {}
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    std::weak_ptr<const void> token() const { return alive_; }
    // Drops the answers of everything sent so far; later requests are heard.
    void cancel() { alive_ = std::make_shared<char>(); }

private:
    std::shared_ptr<char> alive_;
};

struct HttpRequest {
    std::string url;                                              // http:// or https:// only
    std::string tag;                                              // handed back in the response
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};  // <= 0: the default
    std::function<void(const HttpResponse&)> onResponse;          // main thread
    std::weak_ptr<const void> listener;  // HttpListener::token(); none: always delivered
};

class HttpClient {
public:
    using RequestId = uint64_t;
    static constexpr std::chrono::milliseconds kDefaultTimeout{std::chrono::seconds(10)};
    static constexpr size_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

    // The process-wide client, made on first use.
    static HttpClient& getInstance();
    // Main thread, at exit: stops the worker and drops what is still pending.
    static void destroyInstance();

    explicit HttpClient(MainThreadQueue& queue = MainThreadQueue::instance());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; its response is posted to the main thread, also when it
    // fails (status 0, empty body, the reason in `error`). Returns 0 and drops
    // the request once the client has shut down.
    RequestId send(HttpRequest request);
    // Main thread: the callback of `id` never runs; its transfer is abandoned.
    void cancel(RequestId id);
    // Main thread: aborts every transfer, joins the worker, drops the
    // callbacks not yet run. Idempotent; the destructor calls it.
    void shutdown();

    // Requests whose callbacks have neither run nor been dropped.
    size_t pendingCount() const;
    // Answers longer than this fail instead of filling memory.
    void setMaxBodyBytes(size_t bytes);

private:
    struct Pending {
        std::function<void(const HttpResponse&)> onResponse;
        std::weak_ptr<const void> listener;
        bool hasListener = false;
    };
    // Outlives the client while posted deliveries still refer to it.
    struct Shared {
        std::mutex mutex;
        std::map<RequestId, Pending> pending;
    };
    struct Job {
        RequestId id = 0;
        std::string url;
        std::string tag;
        std::chrono::milliseconds timeout{};
        std::weak_ptr<const void> listener;
        bool hasListener = false;
    };
    struct Transfer;

    static void deliver(const std::shared_ptr<Shared>& shared, RequestId id,
                        const HttpResponse& response);
    void run();
    void post(RequestId id, HttpResponse response);
    bool start(const Job& job, std::map<RequestId, std::unique_ptr<Transfer>>& active);
    void finish(Transfer& transfer, int curlCode);
    void wake();

    MainThreadQueue& queue_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    void* multi_ = nullptr;  // CURLM*, touched by the worker; wake() may poke it

    // Lock order: mutex_ and shared_->mutex are never held together.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Job> jobs_;
    std::vector<RequestId> cancelled_;
    RequestId nextId_ = 1;
    size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
