/*
 * Runs the HTTP client against a real server on the loopback address. A request goes out through
 * send, the transfer happens in the background, and the answer is posted to a main-thread queue,
 * so a callback runs only when the test pumps that queue. The tests cover success, failures,
 * timeouts, cancelling and shutdown, using a target that is never answered to keep a transfer open
 * for as long as needed. What the server saw, its list of targets and the connections closed by
 * the client, is used to know when a transfer has really started or ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "MainThreadPump.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace {

using namespace std::chrono_literals;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using testsupport::HttpAnswer;
using testsupport::LoopbackHttpServer;
using testsupport::pumpUntil;
using testsupport::waitUntil;

// A proxy set in the environment must not take the loopback requests away;
// set before main, so before curl's threads read the environment.
const bool kNoProxy = ::setenv("no_proxy", "127.0.0.1,localhost", 1) == 0;

const char* kRankTarget = "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1&pagesize=50";
const char* kRankBody = R"([{"NickName":"玩家","Score":123456789012}])";

// Returning nullopt leaves the request without an answer, so the connection stays open until the
// client gives up on it. Any target not listed gets a 404 with a body.
std::optional<HttpAnswer> answer(const std::string& target) {
    if (target == kRankTarget) {
        return HttpAnswer{200, kRankBody};
    }
    if (target == "/big") {
        return HttpAnswer{200, std::string(100, 'x')};
    }
    if (target == "/hang") {
        return std::nullopt;
    }
    return HttpAnswer{404, "not here", "text/plain"};
}

// A client with its own main-thread queue against a real loopback server.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNoProxy);
        eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
    }
    void TearDown() override { eng::setLogSink({}); }

    // Sends and pumps the queue until the answer arrives.
    std::optional<HttpResponse> fetch(const std::string& url, std::chrono::milliseconds timeout,
                                      const std::string& tag = "t") {
        std::optional<HttpResponse> got;
        HttpRequest r;
        r.url = url;
        r.tag = tag;
        r.timeout = timeout;
        r.onResponse = [&got](const HttpResponse& response) { got = response; };
        EXPECT_NE(client.send(std::move(r)), 0u);
        // Without pumping, the callback would stay in the queue and got would stay empty.
        EXPECT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }));
        return got;
    }

    // The order of these members matters: they are destroyed from last to first, so the client
    // goes before the server it talks to and before the queue it posts to.
    eng::MainThreadQueue queue;
    LoopbackHttpServer server{answer};
    HttpClient client{queue};
};

TEST_F(HttpClientTest, AnswerArrivesOnTheMainThreadWithItsTag) {
    std::optional<HttpResponse> got;
    std::thread::id ranOn;
    HttpRequest r;
    r.url = server.url(kRankTarget);
    r.tag = "rank";
    r.onResponse = [&](const HttpResponse& response) {
        got = response;
        ranOn = std::this_thread::get_id();
    };
    ASSERT_NE(client.send(std::move(r)), 0u);
    EXPECT_FALSE(got);  // never inside send
    ASSERT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_EQ(got->body, kRankBody);
    EXPECT_EQ(got->tag, "rank");
    EXPECT_EQ(got->error, "");
    EXPECT_EQ(server.targets(), std::vector<std::string>{kRankTarget});
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, FailuresComeBackAsResponses) {
    struct Case {
        std::string url;
        long status;
        std::string body;
        std::string errorHas;
    };
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/x";
    // With 16 bytes allowed, the 8 bytes of "not here" pass, while the 100 bytes of /big are
    // refused.
    client.setMaxBodyBytes(16);
    const Case cases[] = {
        {server.url("/missing"), 404, "not here", "404"},
        {refused, 0, "", ""},
        {server.url("/big"), 0, "", "longer than 16 bytes"},
        {"file:///etc/passwd", 0, "", "unsupported URL"},
        {"", 0, "", "unsupported URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto got = fetch(c.url, 5s, "fail");
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->succeeded);
        // The status is 0 whenever there is no usable answer, even for /big, where the server did
        // send a 200. The 404 keeps both its status and its body.
        EXPECT_EQ(got->statusCode, c.status);
        EXPECT_EQ(got->body, c.body);
        EXPECT_FALSE(got->error.empty());
        EXPECT_NE(got->error.find(c.errorHas), std::string::npos) << got->error;
        EXPECT_EQ(got->tag, "fail");
    }
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
    const auto got = fetch(server.url("/hang"), 200ms);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded);
    EXPECT_EQ(got->statusCode, 0);
    EXPECT_TRUE(got->body.empty());
    EXPECT_NE(got->error.find("timed out"), std::string::npos) << got->error;
    // The timeout also has to close the connection, not just report the error.
    EXPECT_TRUE(pumpUntil(queue, [&] { return server.closedByClient() == 1; }));
}

TEST_F(HttpClientTest, SilentServerHoldsUpNothingAndShutdownDoesNotWaitForIt) {
    bool hungAnswered = false;
    HttpRequest hung;
    hung.url = server.url("/hang");
    // With an hour allowed, the timeout cannot be what ends this transfer during the test.
    hung.timeout = std::chrono::hours(1);
    hung.onResponse = [&](const HttpResponse&) { hungAnswered = true; };
    client.send(std::move(hung));

    // This answer comes while the first request is still hanging, so the transfers do not wait for
    // one another.
    const auto got = fetch(server.url(kRankTarget), 5s);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->statusCode, 200);
    // Both requests have reached the server, so the hanging transfer is truly open when shutdown
    // is called.
    ASSERT_TRUE(pumpUntil(queue, [&] { return server.targets().size() == 2; }));

    client.shutdown();  // would take an hour if it waited for the transfer
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_TRUE(pumpUntil(queue, [&] { return server.closedByClient() == 1; }));
    // Draining once more would run a callback that shutdown had left in the queue, so the flag
    // below is checked after it.
    queue.drain();
    EXPECT_FALSE(hungAnswered);
    HttpRequest late;
    late.url = server.url(kRankTarget);
    // After shutdown send refuses the request, which it shows by returning 0 in place of an id.
    EXPECT_EQ(client.send(std::move(late)), 0u);
}

TEST_F(HttpClientTest, CancelledListenerOrRequestHearsNothing) {
    eng::HttpListener screen;
    std::vector<std::string> heard;
    auto request = [&](const std::string& target, const std::string& tag) {
        HttpRequest r;
        r.url = server.url(target);
        r.tag = tag;
        r.timeout = std::chrono::hours(1);
        // The token ties the request to the screen as it is at this moment. A request made after
        // screen.cancel() takes a new token, which is why "after" is still heard.
        r.listener = screen.token();
        r.onResponse = [&heard](const HttpResponse& response) { heard.push_back(response.tag); };
        return r;
    };
    client.send(request(kRankTarget, "answered"));
    client.send(request("/hang", "hanging"));
    // The first answer may already wait in the queue: the screen leaves first.
    ASSERT_TRUE(waitUntil([&] { return server.targets().size() == 2; }));
    screen.cancel();
    const auto byId = client.send(request(kRankTarget, "cancelled by id"));
    // This request would be answered at once, so its absence from heard is due to the cancel and
    // not to a slow server.
    client.cancel(byId);
    client.send(request(kRankTarget, "after"));

    ASSERT_TRUE(pumpUntil(queue, [&] { return client.pendingCount() == 0; }));
    EXPECT_EQ(heard, std::vector<std::string>{"after"});
    // The hanging transfer was abandoned, not left to its hour.
    EXPECT_TRUE(pumpUntil(queue, [&] { return server.closedByClient() == 1; }));
}

// A callback may hold its screen; that hold must end on the main thread.
TEST_F(HttpClientTest, CallbacksAreReleasedOnTheMainThread) {
    struct Probe {
        explicit Probe(std::thread::id* slot) : releasedOn(slot) {}
        std::thread::id* releasedOn;
        ~Probe() { *releasedOn = std::this_thread::get_id(); }
    };
    const auto main = std::this_thread::get_id();
    // One slot for each way a request can end: answered, listener gone, cancelled by id and client
    // shut down. An id that is never written equals no running thread, so a callback that is not
    // released fails the check too.
    std::thread::id delivered, listenerGone, cancelled, shutDown;
    eng::HttpListener screen;
    auto request = [&](const std::string& target, std::thread::id* slot) {
        HttpRequest r;
        r.url = server.url(target);
        r.timeout = std::chrono::hours(1);
        // std::function needs a callable that can be copied, so the probe sits in a shared_ptr and
        // writes its slot when the last copy of the callback is gone.
        r.onResponse = [probe = std::make_shared<Probe>(slot)](const HttpResponse&) {};
        return r;
    };
    client.send(request(kRankTarget, &delivered));
    auto gone = request("/hang", &listenerGone);
    gone.listener = screen.token();
    client.send(std::move(gone));
    client.cancel(client.send(request("/hang", &cancelled)));
    client.send(request("/hang", &shutDown));
    // Three is the lowest count to rely on, since the request cancelled by id may or may not have
    // reached the server.
    ASSERT_TRUE(pumpUntil(queue, [&] { return server.targets().size() >= 3; }));
    screen.cancel();
    // The one request still pending is the one meant for shutdown; the other three have ended by
    // now.
    ASSERT_TRUE(pumpUntil(queue, [&] { return client.pendingCount() == 1; }));
    client.shutdown();

    EXPECT_EQ(delivered, main);
    EXPECT_EQ(listenerGone, main);
    EXPECT_EQ(cancelled, main);
    EXPECT_EQ(shutDown, main);
}

TEST(HttpClientInstance, ProcessWideClientAnswersThroughTheFrameQueue) {
    testsupport::LoopbackHttpServer server{answer};
    std::optional<eng::HttpResponse> got;
    eng::HttpRequest r;
    r.url = server.url(kRankTarget);
    r.onResponse = [&got](const eng::HttpResponse& response) { got = response; };
    ASSERT_NE(eng::HttpClient::getInstance().send(std::move(r)), 0u);
    ASSERT_TRUE(
        testsupport::pumpUntil(eng::MainThreadQueue::instance(), [&] { return got.has_value(); }));
    EXPECT_EQ(got->body, kRankBody);
    // Destroying the instance lets the next getInstance build a new client. The check below does
    // that, so a second destroy is needed to leave none behind.
    eng::HttpClient::destroyInstance();
    EXPECT_EQ(eng::HttpClient::getInstance().pendingCount(), 0u);  // a fresh one
    eng::HttpClient::destroyInstance();
}

}  // namespace
