/*
 * Runs the proxy between real loopback clients and upstreams, and checks both what the client got
 * and what the proxy logged. The upstream is mostly an HTTP server whose reply echoes the request
 * behind its own name, so one string shows which upstream answered and what reached it. Rules and
 * upstreams are set on the proxy first, then requests go out, and the log is read last, with a
 * wait wherever another thread may still be working. The hold tests run the client in its own
 * thread because its call blocks while a reply is held. The timing and early-connect tests use
 * bare sockets, which give control over single writes and show a connection before it carries
 * data.
 */
#include "fault_proxy.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velto::test {
namespace {

// A cpp-httplib upstream whose replies name it, so a test can tell two upstreams apart.
class Upstream {
public:
  // Returns only once the server runs, so a proxy may forward to it at once and the destructor's
  // stop() meets a running server.
  explicit Upstream(std::string name) : name_(std::move(name)) {
    auto echo = [this](const httplib::Request& request, httplib::Response& response) {
      // Counted on entry, before the reply is sent, so a test that has seen the reply go out, or
      // knows the proxy read it, finds the request in handled().
      ++handled_;
      std::string target = request.path;
      // httplib keeps the query apart from request.path, so it is put back here: /echo?x=1 arrives
      // as path /echo with parameter x and is echoed as /echo?x=1.
      if (!request.params.empty()) {
        target += "?";
        for (const auto& [key, value] : request.params) {
          target += key + "=" + value;
        }
      }
      response.set_header("X-Upstream", name_);
      // Shows a test which Authorization header arrived here, after the proxy may have replaced
      // it; empty when there was none.
      response.set_header("X-Authorization", request.get_header_value("Authorization"));
      // The space before the body stays when the body is empty, so a GET of /echo on upstream A
      // gives "A GET /echo " and the expected texts end in a space.
      response.set_content(name_ + " " + request.method + " " + target + " " + request.body, "text/plain");
    };
    server_.Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
      ++handled_;
      // httplib calls the provider again with the number of bytes written so far. The first call
      // has offset 0 and writes 6 + 6 bytes as two chunks; the next has offset 12 and ends the
      // body. Returning true keeps the transfer going.
      response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("first,", 6);
          sink.write("second", 6);
        } else {
          sink.done();
        }
        return true;
      });
    });
    // The lookahead keeps /chunked out of the echo handler, whichever handler is tried first.
    server_.Get(R"(/(?!chunked).*)", echo);
    server_.Post(R"(.*)", echo);
    // Bound before the thread starts, so port_ is settled by the time the constructor returns and
    // is not written again.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~Upstream() {
    // stop() makes listen_after_bind return, without which the join would wait for good. Joining
    // here also ends the handlers' use of name_ and handled_ before those members go.
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  int handled() const { return handled_; }

private:
  std::string name_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the server's threads add to it while the test's thread reads it.
  std::atomic<int> handled_{0};
};

// One request and what the client must see of its reply. With status 0 replyBody is not compared.
struct Step {
  std::string method;
  std::string target;
  std::string body;
  int status;  // 0: the client gets no complete reply
  std::string replyBody;
};

// The rules are set once, before the first step, so their occurrence counts run on through the
// steps of a case. The last two numbers are counted on different sides: handled by the upstream,
// forwarded by the proxy's log.
struct ProxyCase {
  const char* name;
  std::vector<FaultRule> rules;
  std::vector<Step> steps;
  int handled;    // requests the upstream answered
  int forwarded;  // requests the proxy logged as forwarded
};

// The empty method and prefix match everything, which leaves the regex as the only condition.
FaultRule regexAnswer(const std::string& regex, int status, const std::string& body) {
  FaultRule rule = FaultRule::answer("", "", status, body);
  rule.pathRegex = regex;
  return rule;
}

// Fits any request. The status and body given to answer() have no effect, since rawReply is sent
// in their place.
FaultRule rawAnswer(const std::string& bytes) {
  FaultRule rule = FaultRule::answer("", "", 200, "");
  rule.rawReply = bytes;
  return rule;
}

// Takes the rule by value, so any shorthand can be wrapped: the first request it counts passes,
// the second and later ones meet its action.
FaultRule fromSecondOn(FaultRule rule) {
  rule.occurrence = 2;
  rule.andLater = true;
  return rule;
}

// Any method but POST is sent as GET, and then the step's body is not used.
httplib::Result send(httplib::Client& client, const Step& step) {
  if (step.method == "POST") {
    return client.Post(step.target, step.body, "application/json");
  }
  return client.Get(step.target);
}

TEST(FaultProxyTest, AppliesTheFirstMatchingRuleToEachRequest) {
  // In "only the second occurrence" the upstream handles 3 requests, since a dropped reply is lost
  // after the upstream did its work; "from the second occurrence on" drops requests, so only 1 of
  // 3 gets there. In the last case the first request is answered by the first rule but counted by
  // the second as well. The second request is therefore that rule's occurrence 2 and is dropped,
  // and the third fits neither and is forwarded.
  const std::vector<ProxyCase> cases = {
      {"forward keeps method, query and body",
       {},
       {{"GET", "/echo?x=1", "", 200, "A GET /echo?x=1 "},
        {"POST", "/save", "{\"a\":1}", 200, "A POST /save {\"a\":1}"}},
       2,
       2},
      {"chunked reply passes whole", {}, {{"GET", "/chunked", "", 200, "first,second"}}, 1, 1},
      {"drop request never reaches the upstream",
       {FaultRule::dropRequest("POST", "/save")},
       {{"POST", "/save", "{}", 0, ""}, {"GET", "/echo", "", 200, "A GET /echo "}},
       1,
       1},
      {"drop reply after the upstream handled it",
       {FaultRule::dropReply("POST", "/save")},
       {{"POST", "/save", "{}", 0, ""}},
       1,
       1},
      {"cut reply inside the head",
       {FaultRule::cutReply("GET", "/echo", 12)},
       {{"GET", "/echo", "", 0, ""}},
       1,
       1},
      {"cut reply inside a chunked body",
       {FaultRule::cutReply("GET", "/chunked", 120)},
       {{"GET", "/chunked", "", 0, ""}},
       1,
       1},
      {"cut reply inside the body",
       {FaultRule::cutReplyBody("GET", "/echo", 3)},
       {{"GET", "/echo", "", 0, ""}},
       1,
       1},
      {"raw answer as it is",
       {rawAnswer("HTTP/1.1 299 Odd\r\nContent-Length: 2\r\n\r\nok")},
       {{"GET", "/x", "", 299, "ok"}},
       0,
       0},
      {"answer without forwarding",
       {FaultRule::answer("POST", "/save", 409, "{\"error\":{}}")},
       {{"POST", "/save", "{}", 409, "{\"error\":{}}"}, {"POST", "/other", "", 200, "A POST /other "}},
       1,
       1},
      {"only the second occurrence",
       {FaultRule::dropReply("POST", "/save", 2)},
       {{"POST", "/save", "1", 200, "A POST /save 1"},
        {"POST", "/save", "2", 0, ""},
        {"POST", "/save", "3", 200, "A POST /save 3"}},
       3,
       3},
      {"from the second occurrence on",
       {fromSecondOn(FaultRule::dropRequest("GET", "/echo"))},
       {{"GET", "/echo", "", 200, "A GET /echo "}, {"GET", "/echo", "", 0, ""}, {"GET", "/echo", "", 0, ""}},
       1,
       1},
      {"method must match",
       {FaultRule::dropRequest("POST", "/echo")},
       {{"GET", "/echo", "", 200, "A GET /echo "}},
       1,
       1},
      {"regex matches the whole target",
       {regexAnswer("/items/[0-9]+", 404, "gone")},
       {{"GET", "/items/12", "", 404, "gone"}, {"GET", "/items/12x", "", 200, "A GET /items/12x "}},
       1,
       1},
      {"first matching rule wins and later rules still count",
       {FaultRule::answer("GET", "/echo", 503, "busy", 1), FaultRule::dropRequest("GET", "/echo", 2)},
       {{"GET", "/echo", "", 503, "busy"},
        {"GET", "/echo", "", 0, ""},
        {"GET", "/echo", "", 200, "A GET /echo "}},
       1,
       1},
  };
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new upstream and proxy for each case, so that handled(), the log and the rule counts start
    // at zero.
    Upstream upstream("A");
    FaultProxy proxy(upstream.port());
    proxy.setRules(c.rules);
    httplib::Client client("127.0.0.1", proxy.port());
    // Steps share one connection until a fault closes it; the client then opens another for the
    // next step by itself.
    client.set_keep_alive(true);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.method + " " + step.target);
      const httplib::Result result = send(client, step);
      // A result is false also when part of a reply came, as with the cut replies.
      if (step.status == 0) {
        EXPECT_FALSE(result);
        continue;
      }
      // Fatal, because the lines below read through the result, which holds no response after an
      // error.
      ASSERT_TRUE(result) << httplib::to_string(result.error());
      EXPECT_EQ(result->status, step.status);
      EXPECT_EQ(result->body, step.replyBody);
    }
    EXPECT_EQ(upstream.handled(), c.handled);
    // Holds for lost steps too: this client does not send a request again by itself as Qt does, so
    // each step is seen once.
    EXPECT_EQ(int(proxy.seen().size()), int(c.steps.size()));
    EXPECT_EQ(int(proxy.forwarded().size()), c.forwarded);
  }
}

TEST(FaultProxyTest, LogsWhatReachedTheUpstreamAndKeepsConnectionsAlive) {
  Upstream upstream("A");
  FaultProxy proxy(upstream.port());
  proxy.setRules({FaultRule::dropRequest("POST", "/lost")});
  httplib::Client client("127.0.0.1", proxy.port());
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Post("/save?draft=7", "{\"x\":2}", "application/json"));
  ASSERT_TRUE(client.Get("/echo"));
  // The dropped request costs the client its connection, so the GET after it comes on a new one.
  // That is why forwarded[2] has another connection number below.
  EXPECT_FALSE(client.Post("/lost", "{}", "application/json"));
  ASSERT_TRUE(client.Get("/echo"));

  const std::vector<ProxiedRequest> forwarded = proxy.forwarded();
  ASSERT_EQ(forwarded.size(), 3u);
  EXPECT_EQ(forwarded[0].method, "POST");
  EXPECT_EQ(forwarded[0].target, "/save?draft=7");
  EXPECT_EQ(forwarded[0].path(), "/save");
  EXPECT_EQ(forwarded[0].body, "{\"x\":2}");
  // Asked for in lower case on purpose: header names are compared without letter case.
  EXPECT_EQ(forwarded[0].header("content-type"), "application/json");
  EXPECT_EQ(forwarded[0].upstreamPort, upstream.port());
  // One connection carries requests until the proxy closes it.
  EXPECT_EQ(forwarded[1].connection, forwarded[0].connection);
  EXPECT_NE(forwarded[2].connection, forwarded[0].connection);
  EXPECT_EQ(proxy.seenCount("POST", "/lost"), 1);
  EXPECT_EQ(proxy.forwardedCount("POST", "/lost"), 0);
  // The empty method and the prefix "/" take in all three forwarded requests, while the dropped
  // one stays out.
  EXPECT_EQ(proxy.forwardedCount("", "/"), 3);

  // One timing for each replied request, none for the dropped one; on a kept connection a request
  // comes after the reply before it went. The proxy notes a reply's time once its last byte went,
  // which the client may have read already.
  std::vector<ProxiedExchangeTiming> timings = proxy.exchangeTimings();
  // Waits 500 times 10 ms at most, about 5 s, and goes on as soon as the third timing is there.
  for (int wait = 0; timings.size() < forwarded.size() && wait < 500; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    timings = proxy.exchangeTimings();
  }
  ASSERT_EQ(timings.size(), forwarded.size());
  // The two logs can be compared index by index because this client sends one request at a time,
  // so replies end in the order the requests were forwarded.
  for (std::size_t i = 0; i < timings.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(timings[i].method, forwarded[i].method);
    EXPECT_EQ(timings[i].target, forwarded[i].target);
    EXPECT_EQ(timings[i].connection, forwarded[i].connection);
    EXPECT_LT(timings[i].requestIn, timings[i].replyOut);
    if (i > 0) {
      EXPECT_LE(timings[i - 1].replyOut, timings[i].requestIn);
    }
  }

  proxy.clearLog();
  EXPECT_TRUE(proxy.seen().empty());
  EXPECT_TRUE(proxy.forwarded().empty());
  EXPECT_TRUE(proxy.exchangeTimings().empty());
}

TEST(FaultProxyTest, SwitchesUpstreamsAndRulesWhileRunning) {
  Upstream first("A");
  Upstream second("B");
  FaultProxy proxy(first.port());
  // Counts all requests the proxy sees: numbers 1 and 2 go to A, 3 and 4 to B.
  proxy.switchUpstreamFrom(3, second.port());
  httplib::Client client("127.0.0.1", proxy.port());
  client.set_keep_alive(true);
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) {
    const httplib::Result result = client.Get("/echo");
    ASSERT_TRUE(result);
    // The first letter of the echoed body is the upstream's name.
    bodies.push_back(result->body.substr(0, 1));
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"A", "A", "B", "B"}));
  EXPECT_EQ(proxy.forwarded()[2].upstreamPort, second.port());

  // A rule may name its own upstream; replacing the rules restarts their counts.
  FaultRule toFirst = FaultRule::forward("GET", "/echo");
  toFirst.upstreamPort = first.port();
  proxy.setRules({toFirst});
  EXPECT_EQ(client.Get("/echo")->body.substr(0, 1), "A");
  // This is the sixth request the proxy sees but the first the new rule counts, so occurrence 1
  // fits it and the next request passes.
  proxy.setRules({FaultRule::answer("GET", "/echo", 500, "x", 1)});
  EXPECT_EQ(client.Get("/echo")->status, 500);
  // Back at B: the upstream named by the earlier rule held for that rule's requests only, and
  // replacing rules leaves the switched upstream in place.
  EXPECT_EQ(client.Get("/echo")->body.substr(0, 1), "B");
  proxy.clearRules();
  proxy.setUpstream(first.port());
  EXPECT_EQ(client.Get("/echo")->body.substr(0, 1), "A");
}

// The credential of an upstream replaces whatever the client sent; without one the client's header
// goes on as it came.
TEST(FaultProxyTest, ForwardsEachUpstreamItsOwnCredential) {
  Upstream first("A");
  Upstream second("B");
  FaultProxy proxy(first.port());
  httplib::Client client("127.0.0.1", proxy.port());
  // Returns the Authorization header as the upstream received it. "no reply" keeps a failed
  // exchange apart from an empty header.
  const auto sentWith = [&](const httplib::Headers& headers) {
    const httplib::Result result = client.Get("/echo", headers);
    return result ? result->get_header_value("X-Authorization") : std::string("no reply");
  };
  const httplib::Headers own{{"Authorization", "Bearer client"}};
  EXPECT_EQ(sentWith(own), "Bearer client");
  EXPECT_EQ(sentWith({}), "");

  proxy.setUpstreamCredential(first.port(), "first-secret");
  EXPECT_EQ(sentWith(own), "Bearer first-secret");
  EXPECT_EQ(sentWith({}), "Bearer first-secret");
  EXPECT_EQ(proxy.seen().back().header("Authorization"), "") << "the log keeps what the client sent";

  // The process-wide lookup answers for an upstream the proxy was given none for.
  FaultProxy::setCredentialLookup(
      [&](int port) { return port == second.port() ? std::string("second-secret") : std::string(); });
  proxy.setUpstream(second.port());
  EXPECT_EQ(sentWith(own), "Bearer second-secret");
  proxy.setUpstream(first.port());
  EXPECT_EQ(sentWith({}), "Bearer first-secret");
  // The lookup belongs to the whole process and refers to this test's local upstream, so it must
  // be taken out before the test ends. The last check also needs it gone, to show the client's own
  // header passing again.
  FaultProxy::setCredentialLookup(nullptr);
  proxy.setUpstream(second.port());
  EXPECT_EQ(sentWith(own), "Bearer client");
}

TEST(FaultProxyTest, HoldsAReplyUntilTheProxyEnds) {
  Upstream upstream("A");
  // Held in an optional so that the test can destroy the proxy while the client still waits.
  std::optional<FaultProxy> proxy(std::in_place, upstream.port());
  proxy->setRules({FaultRule::holdReply("POST", "/commit")});
  std::atomic<bool> answered{false};
  // The port is copied into the thread, which must not touch the proxy object that is destroyed
  // below.
  std::thread client([&, port = proxy->port()] {
    httplib::Client http("127.0.0.1", port);
    answered = bool(http.Post("/commit", "{}", "application/json"));
  });
  // Waits for the upstream's reply and not just for the forwarding, since upstreamStatus stays 0
  // until the whole reply is in.
  EXPECT_TRUE(proxy->waitForUpstreamReplies("POST", "/commit", 1, std::chrono::seconds(10)));
  // A timeout of 0 asks without waiting; only one request was forwarded, so a count of 2 is not
  // reached.
  EXPECT_FALSE(proxy->waitForForwarded("POST", "/commit", 2, std::chrono::milliseconds(0)));
  EXPECT_EQ(upstream.handled(), 1);
  EXPECT_EQ(proxy->forwarded().at(0).upstreamStatus, 200);
  EXPECT_FALSE(answered);
  // Closing the connections makes the client's Post fail, which ends its thread. The reset has to
  // come before the join, which would otherwise wait on a reply still held.
  proxy.reset();
  client.join();
  EXPECT_FALSE(answered);
}

TEST(FaultProxyTest, AReleasedHoldDeliversTheWholeReplyLateAndTheNextRequestIsHeldAgain) {
  Upstream upstream("A");
  FaultProxy proxy(upstream.port());
  proxy.setRules({FaultRule::holdReply("GET", "/echo")});
  std::atomic<int> answers{0};
  // A plain string shared between threads: the client writes it before raising the atomic count,
  // and the test reads it after seeing that count and before releasing the second reply, which
  // brings the next write.
  std::string body;
  std::thread client([&, port = proxy.port()] {
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    for (int i = 0; i < 2; ++i) {
      const auto reply = http.Get("/echo");
      if (reply && reply->status == 200) {
        body = reply->body;
        ++answers;
      }
    }
  });
  ASSERT_TRUE(proxy.waitForUpstreamReplies("GET", "/echo", 1, std::chrono::seconds(10)));
  EXPECT_EQ(answers, 0);
  proxy.releaseHeldReplies();
  // The connection stays usable: the second request reaches the upstream and is held in turn.
  ASSERT_TRUE(proxy.waitForUpstreamReplies("GET", "/echo", 2, std::chrono::seconds(10)));
  // The client sends its second request only after its first Get returned and was counted, so a
  // second reply at the proxy proves that the first was delivered.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(body.substr(0, 1), "A");
  EXPECT_EQ(proxy.forwarded().at(0).connection, proxy.forwarded().at(1).connection);
  // The first release did not cover the second request, so without this one the join would wait on
  // a held reply.
  proxy.releaseHeldReplies();
  client.join();
  EXPECT_EQ(answers, 2);
}

// Gives a connected socket that the caller must close, or -1 when the socket or the connection
// could not be made.
int connectToLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(std::uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True only when one send took the whole text. MSG_NOSIGNAL turns a write to a closed connection
// into an error instead of a SIGPIPE that would end the test process.
bool sendText(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// What the socket gives until `end` has come (empty: until it closes), waiting 5 s at most for
// each read.
std::string receiveUntil(int fd, const std::string& end) {
  std::string received;
  char chunk[4096];
  pollfd ready{fd, POLLIN, 0};
  // Searches all that was received, so an end split over two reads is found. The result may run
  // past the end, and after a timeout, an error or a close it is whatever came until then.
  while ((end.empty() || received.find(end) == std::string::npos) && ::poll(&ready, 1, 5000) == 1) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
      break;
    }
    received.append(chunk, std::size_t(got));
  }
  return received;
}

// Sends a request to 127.0.0.1:port in two writes with a pause between them (the second at
// `restSent`), on a connection of its own, and reads the reply until the proxy closes it.
std::string sendInTwoWrites(int port, const std::string& first, const std::string& rest,
                            std::chrono::milliseconds pause,
                            ProxiedExchangeTiming::Clock::time_point* restSent) {
  const int fd = connectToLoopback(port);
  std::string reply;
  if (fd >= 0 && sendText(fd, first)) {
    // The time is taken after the pause and before the second write, so none of the second part
    // can reach the proxy earlier than restSent.
    std::this_thread::sleep_for(pause);
    *restSent = ProxiedExchangeTiming::Clock::now();
    if (sendText(fd, rest)) {
      // Reads to the close, so the request has to ask for "Connection: close"; on a kept
      // connection this would sit out the 5 s poll.
      reply = receiveUntil(fd, "");
    }
  }
  if (fd >= 0) {
    ::close(fd);
  }
  return reply;
}

TEST(FaultProxyTest, TimesARequestFromItsFirstByteToItsReplysLast) {
  using Clock = ProxiedExchangeTiming::Clock;
  Upstream upstream("A");
  FaultProxy proxy(upstream.port());
  const Clock::time_point start = Clock::now();
  // The request line first and the rest of the head later: the request came with its first byte.
  // The proxy may notice the first write late on a busy machine, but well before the second.
  const auto pause = std::chrono::milliseconds(200);
  Clock::time_point restSent{};
  const std::string reply = sendInTwoWrites(proxy.port(), "GET /slow?x=1 HTTP/1.1\r\n",
                                            "Host: 127.0.0.1\r\nConnection: close\r\n\r\n", pause, &restSent);
  const Clock::time_point end = Clock::now();
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200");
  // Read without a waiting loop: the client has read up to the close, and the test counts on the
  // proxy having noted the reply's time before closing.
  const std::vector<ProxiedExchangeTiming> timings = proxy.exchangeTimings();
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_EQ(timings[0].method, "GET");
  EXPECT_EQ(timings[0].target, "/slow?x=1");
  EXPECT_EQ(timings[0].path(), "/slow");
  EXPECT_LE(start, timings[0].requestIn);
  // The check that tells first byte from whole head: a time taken when the head was complete would
  // lie after restSent, some 200 ms later.
  EXPECT_LT(timings[0].requestIn, restSent);
  EXPECT_GT(timings[0].replyOut, restSent);
  EXPECT_LE(timings[0].replyOut, end);
}

// An upstream of bare sockets, so that the test sees its connections come.
TEST(FaultProxyTest, OpensTheUpstreamConnectionAsTheClientConnectsWhenAskedTo) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left 0, so the system picks one; getsockname below reads it back into address for
  // the proxy.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // From here the system completes connections by itself, so the proxy can connect before the test
  // calls accept.
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  FaultProxy proxy(ntohs(address.sin_port));
  // Must come before the client connects, as it works on connections accepted from then on.
  proxy.connectUpstreamOnAccept(true);
  const int client = connectToLoopback(proxy.port());
  ASSERT_GE(client, 0);
  // The upstream connection comes before the client has sent a byte, and carries its request.
  pollfd ready{listener, POLLIN, 0};
  // A listener becomes readable when a connection waits to be accepted. The client has sent
  // nothing yet, so only its being accepted can have caused this one.
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  const int upstream = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(upstream, 0);
  EXPECT_TRUE(sendText(client, "GET /early HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  // The 16 characters end just after "HTTP/", which leaves the version open. Had the request gone
  // over another connection, nothing would arrive here and the comparison would fail.
  EXPECT_EQ(receiveUntil(upstream, "\r\n\r\n").substr(0, 16), "GET /early HTTP/");
  EXPECT_TRUE(sendText(upstream, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
  ::close(upstream);
  const std::string reply = receiveUntil(client, "");
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(reply.substr(reply.size() - 2), "ok");
  ::close(client);
  ::close(listener);
}

TEST(FaultProxyTest, ClosesTheClientWhenTheUpstreamIsGone) {
  int deadPort = 0;
  {
    // The inner scope ends the upstream and frees its port, so the proxy later connects to a port
    // where nothing listens.
    Upstream gone("A");
    deadPort = gone.port();
  }
  FaultProxy proxy(deadPort);
  httplib::Client client("127.0.0.1", proxy.port());
  // The client gets a closed connection, not an error status made up by the proxy; the request is
  // logged as seen but not as forwarded.
  EXPECT_FALSE(client.Get("/echo"));
  EXPECT_EQ(proxy.seen().size(), 1u);
  EXPECT_TRUE(proxy.forwarded().empty());
}

}  // namespace
}  // namespace velto::test
