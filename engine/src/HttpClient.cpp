#include "engine/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <utility>

#include "engine/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "http";
// How often the worker looks for listeners that have gone while transfers run.
constexpr int kPollMs = 100;

CURLM* asMulti(void* p) {
    return static_cast<CURLM*>(p);
}

// The URL without its query, fragment or user name and password: queries of
// the web service carry password digests, which never go into a log.
std::string loggable(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = out.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t at = out.find('@', authority);
    if (at != std::string::npos && at < out.find('/', authority)) {
        out.erase(authority, at + 1 - authority);
    }
    return out;
}

bool isWebUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 ||
           strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool hasOwner(const std::weak_ptr<const void>& w) {
    const std::weak_ptr<const void> empty;
    return w.owner_before(empty) || empty.owner_before(w);
}

std::once_flag gCurlInit;

std::mutex gInstanceMutex;

// The queue is made first so that it is destroyed after the client: a
// transfer that ends while the client shuts down at exit still posts into it.
std::unique_ptr<HttpClient>& instanceSlot() {
    MainThreadQueue::instance();
    static std::unique_ptr<HttpClient> slot;
    return slot;
}

}  // namespace

struct HttpClient::Transfer {
    Job job;
    CURL* easy = nullptr;
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) {
            curl_easy_cleanup(easy);
        }
    }

    static size_t onData(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0;  // makes curl stop with a write error
        }
        t->body.append(data, n);
        return n;
    }
};

HttpClient& HttpClient::getInstance() {
    std::lock_guard lock(gInstanceMutex);
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<HttpClient>();
    }
    return *slot;
}

void HttpClient::destroyInstance() {
    std::unique_ptr<HttpClient> gone;
    {
        std::lock_guard lock(gInstanceMutex);
        gone = std::move(instanceSlot());
    }
}

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) {
        logPrint(LogLevel::Error, kTag, "cannot start the HTTP client");
        stopping_ = true;
        return;
    }
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    shutdown();
    if (multi_) {
        curl_multi_cleanup(asMulti(multi_));
    }
}

HttpClient::RequestId HttpClient::send(HttpRequest request) {
    Job job;
    job.url = std::move(request.url);
    job.tag = std::move(request.tag);
    job.timeout = request.timeout.count() > 0 ? request.timeout : kDefaultTimeout;
    job.listener = request.listener;
    job.hasListener = hasOwner(request.listener);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            logPrint(LogLevel::Warn, kTag, "GET %s dropped: the client has shut down",
                     loggable(job.url).c_str());
            return 0;
        }
        job.id = nextId_++;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending[job.id] =
            Pending{std::move(request.onResponse), std::move(request.listener), job.hasListener};
    }
    const RequestId id = job.id;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake();
    return id;
}

void HttpClient::cancel(RequestId id) {
    Pending dropped;
    {
        std::lock_guard lock(shared_->mutex);
        auto it = shared_->pending.find(id);
        if (it == shared_->pending.end()) {
            return;
        }
        dropped = std::move(it->second);
        shared_->pending.erase(it);
    }
    {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(id);
    }
    wake();
}

void HttpClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake();
    if (worker_.joinable()) {
        worker_.join();
    }
    std::map<RequestId, Pending> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        dropped.swap(shared_->pending);
    }
    // The callbacks, and what they hold, are released here on the caller's thread.
}

size_t HttpClient::pendingCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pending.size();
}

void HttpClient::setMaxBodyBytes(size_t bytes) {
    std::lock_guard lock(mutex_);
    maxBodyBytes_ = bytes;
}

void HttpClient::wake() {
    cv_.notify_all();
    if (multi_) {
        curl_multi_wakeup(asMulti(multi_));
    }
}

void HttpClient::post(RequestId id, HttpResponse response) {
    queue_.post(
        [shared = shared_, id, response = std::move(response)] { deliver(shared, id, response); });
}

void HttpClient::deliver(const std::shared_ptr<Shared>& shared, RequestId id,
                         const HttpResponse& response) {
    Pending pending;
    {
        std::lock_guard lock(shared->mutex);
        auto it = shared->pending.find(id);
        if (it == shared->pending.end()) {
            return;  // cancelled or shut down meanwhile
        }
        pending = std::move(it->second);
        shared->pending.erase(it);
    }
    if (pending.hasListener && pending.listener.expired()) {
        return;  // its screen has gone
    }
    if (pending.onResponse) {
        pending.onResponse(response);
    }
}

bool HttpClient::start(const Job& job, std::map<RequestId, std::unique_ptr<Transfer>>& active) {
    HttpResponse failed;
    failed.tag = job.tag;
    if (!isWebUrl(job.url)) {
        failed.error = "unsupported URL: only http and https are fetched";
        logPrint(LogLevel::Warn, kTag, "GET %s refused: %s", loggable(job.url).c_str(),
                 failed.error.c_str());
        post(job.id, std::move(failed));
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->job = job;
    {
        std::lock_guard lock(mutex_);
        t->maxBody = maxBodyBytes_;
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
        failed.error = "cannot start a transfer";
        post(job.id, std::move(failed));
        return false;
    }
    CURL* e = t->easy;
    const long timeoutMs = static_cast<long>(job.timeout.count());
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // signals would hit whatever thread
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "kovi/1.0");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(asMulti(multi_), e) != CURLM_OK) {
        failed.error = "cannot start a transfer";
        post(job.id, std::move(failed));
        return false;
    }
    active[job.id] = std::move(t);
    return true;
}

void HttpClient::finish(Transfer& t, int curlCode) {
    HttpResponse r;
    r.tag = t.job.tag;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
    if (curlCode == CURLE_OK) {
        r.succeeded = r.statusCode >= 200 && r.statusCode < 300;
        r.body = std::move(t.body);
        if (!r.succeeded) {
            r.error = "HTTP status " + std::to_string(r.statusCode);
        }
    } else {
        // A cut-off body would read as a different answer, so none is given.
        r.statusCode = 0;
        if (t.tooLarge) {
            r.error = "answer longer than " + std::to_string(t.maxBody) + " bytes";
        } else if (t.errorText[0]) {
            r.error = t.errorText;
        } else {
            r.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        }
    }
    if (!r.succeeded) {
        logPrint(LogLevel::Warn, kTag, "GET %s (%s): %s", loggable(t.job.url).c_str(),
                 t.job.tag.c_str(), r.error.c_str());
    }
    post(t.job.id, std::move(r));
}

void HttpClient::run() {
    CURLM* multi = asMulti(multi_);
    std::map<RequestId, std::unique_ptr<Transfer>> active;
    auto drop = [&](std::map<RequestId, std::unique_ptr<Transfer>>::iterator it) {
        curl_multi_remove_handle(multi, it->second->easy);
        return active.erase(it);
    };
    for (;;) {
        std::vector<Job> jobs;
        std::vector<RequestId> cancelled;
        {
            std::unique_lock lock(mutex_);
            if (active.empty()) {
                cv_.wait(lock, [&] { return stopping_ || !jobs_.empty() || !cancelled_.empty(); });
            }
            if (stopping_) {
                break;
            }
            jobs.swap(jobs_);
            cancelled.swap(cancelled_);
        }
        for (const Job& job : jobs) {
            start(job, active);
        }
        for (RequestId id : cancelled) {
            if (auto it = active.find(id); it != active.end()) {
                drop(it);
            }
        }
        for (auto it = active.begin(); it != active.end();) {
            const Job& job = it->second->job;
            if (job.hasListener && job.listener.expired()) {
                // Posted all the same, so the main thread releases the callback.
                HttpResponse gone;
                gone.tag = job.tag;
                gone.error = "listener gone";
                post(job.id, std::move(gone));
                it = drop(it);
            } else {
                ++it;
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode code = msg->data.result;
            if (t) {
                finish(*t, code);
                drop(active.find(t->job.id));
            }
        }
        if (!active.empty()) {
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }
    }
    for (auto it = active.begin(); it != active.end();) {
        it = drop(it);
    }
}

}  // namespace eng
