#pragma once

// A loopback HTTP/1.1 proxy for tests that need a database to lose requests or replies. It listens
// on 127.0.0.1 and forwards each request to an upstream port on 127.0.0.1, unless the first rule
// that matches the request says otherwise: drop the request, drop the reply after the upstream has
// handled the request, cut the reply after a number of bytes, hold the reply back (until the client
// goes away or the test releases it), or answer a chosen reply itself. It runs on threads of its own, so a
// test may or may not run an event loop, and it logs every request it saw, every request that reached an
// upstream, and when each request came and its reply went (benchmarks time requests by it). No Qt here: Qt
// and plain tests both use it.
//
// Qt's network access sends a request again by itself, POST as well as GET, once or twice, when its
// connection closes before the reply's head has arrived whole. A request of a Qt client is
// therefore lost for good by DropRequest, DropReply or a cut inside the head only when the rule
// covers those repeats too (occurrence 0, or andLater). A cut inside the body (cutReplyBody) is
// never repeated: Qt reports the remote close with the reply's HTTP status. Such a request goes on
// without its Accept-Encoding header, since Qt takes a cut compressed body for a whole one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velto::test {

struct ProxiedRequest {
  int connection = 0;      // the client connection's number, from 1 in order of acceptance
  int upstreamPort = 0;    // where it went; 0 when it reached no upstream
  int upstreamStatus = 0;  // the status of the upstream's whole reply; 0 while or when none came
  std::string method;
  std::string target;                                        // the path with its query, as sent
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;                                          // decoded when it came chunked

  std::string path() const { return target.substr(0, target.find('?')); }
  // The value of the first header of that name (compared without letter case); empty when none.
  std::string header(const std::string& name) const;
};

// When one request came and when its reply went, as the proxy saw them: for measuring the time a
// request spends between a client and its database, apart from both.
struct ProxiedExchangeTiming {
  using Clock = std::chrono::steady_clock;
  int connection = 0;  // as in ProxiedRequest
  std::string method;
  std::string target;           // the path with its query, as sent
  Clock::time_point requestIn;  // the request's first byte read from the client
  Clock::time_point replyOut;   // its reply's last byte written to the client

  std::string path() const { return target.substr(0, target.find('?')); }
};

enum class FaultAction {
  Forward,      // send it on and pass the reply back
  DropRequest,  // close the client connection without forwarding
  DropReply,    // forward, read the whole reply, then close the client connection sending nothing
  CutReply,     // forward, then send only the first cutBytes of the reply and close
  Answer,       // answer the reply below without forwarding
  HoldReply,    // forward, read the whole reply, then send nothing until the client goes away or
                // releaseHeldReplies() lets it go on as Forward would
};

struct FaultRule {
  // What a request must be for the rule to count it; empty parts match every request.
  std::string method;
  std::string pathPrefix;  // compared with the target, query included
  std::string pathRegex;   // POSIX extended, must match the whole target
  // 0: every request the rule counts; n: only its n-th (from 1), or from its n-th on with andLater.
  int occurrence = 0;
  bool andLater = false;

  FaultAction action = FaultAction::Forward;
  int upstreamPort = 0;      // any forwarding action: this upstream instead of the current one
  std::size_t cutBytes = 0;  // CutReply: bytes of the reply (status line and headers included)
  bool cutInBody = false;    // CutReply: count cutBytes from the end of the reply's head instead
  // Answer: a reply with a Content-Length; the connection stays open for the next request.
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string rawReply;  // Answer: when set, these bytes as they are, and the connection closes

  // Shorthands for the common rules.
  static FaultRule forward(std::string method, std::string pathPrefix, int occurrence = 0);
  static FaultRule dropRequest(std::string method, std::string pathPrefix, int occurrence = 0);
  static FaultRule dropReply(std::string method, std::string pathPrefix, int occurrence = 0);
  static FaultRule cutReply(std::string method, std::string pathPrefix, std::size_t bytes,
                            int occurrence = 0);
  // Sends the reply's whole head and the first bodyBytes of its body, then closes.
  static FaultRule cutReplyBody(std::string method, std::string pathPrefix, std::size_t bodyBytes,
                                int occurrence = 0);
  static FaultRule answer(std::string method, std::string pathPrefix, int status, std::string body,
                          int occurrence = 0);
  static FaultRule holdReply(std::string method, std::string pathPrefix, int occurrence = 0);
};

class FaultProxy {
public:
  // Listens on 127.0.0.1 at the given port (0: one the system chooses) and forwards to upstreamPort.
  explicit FaultProxy(int upstreamPort, int listenPort = 0);
  ~FaultProxy();  // closes every connection and joins the threads
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>"

  // Rules apply in order, the first whose matcher and occurrence fit decides. Replacing or clearing
  // the rules restarts their counts; appending keeps the others' counts.
  void setRules(std::vector<FaultRule> rules);
  void addRule(FaultRule rule);
  void clearRules();

  // Sends the replies held so far, and those of held requests already on their way upstream, as
  // Forward would: a reply that arrives late. Later requests are held again as the rules say.
  void releaseHeldReplies();

  // Forwards to that port from now on.
  void setUpstream(int upstreamPort);

  // A request forwarded to that upstream carries "Authorization: Bearer <credential>" in place of
  // any the client sent, as the database's own user holding its access credential would send it:
  // a client that takes the proxy for a remote database sends none. Empty: the client's header.
  void setUpstreamCredential(int upstreamPort, std::string credential);
  // For every proxy of the process: asked for the credential of an upstream that no
  // setUpstreamCredential named (empty answer: the client's header). Tests whose databases run in
  // this process set it once to the embedded host's own lookup.
  static void setCredentialLookup(std::function<std::string(int upstreamPort)> lookup);
  // Forwards to that port from the n-th request the proxy sees (counting from 1, all requests) on.
  void switchUpstreamFrom(int nthRequest, int upstreamPort);
  // From now on each client connection opens its first upstream connection as it is accepted, as
  // a plain forwarding proxy does, so that the time a request spends in the proxy holds no
  // connect: for timing requests. It is closed unused when that request goes to another upstream.
  void connectUpstreamOnAccept(bool on);

  std::vector<ProxiedRequest> seen() const;       // every request read from a client
  std::vector<ProxiedRequest> forwarded() const;  // every request written whole to an upstream
  // Requests of that method (empty: any) whose target starts with the prefix.
  int seenCount(const std::string& method, const std::string& pathPrefix) const;
  int forwardedCount(const std::string& method, const std::string& pathPrefix) const;
  // Wait until the count reaches at least `count`; false when the time ran out first. For tests
  // whose client runs in another thread or process (a child to be killed while its reply is held).
  bool waitForSeen(const std::string& method, const std::string& pathPrefix, int count,
                   std::chrono::milliseconds timeout) const;
  bool waitForForwarded(const std::string& method, const std::string& pathPrefix, int count,
                        std::chrono::milliseconds timeout) const;
  // Forwarded requests whose whole reply came back from the upstream: it has handled them.
  bool waitForUpstreamReplies(const std::string& method, const std::string& pathPrefix, int count,
                              std::chrono::milliseconds timeout) const;
  // One entry for each request whose reply (whole, cut or answered) was written to the client, in
  // the order their last bytes went; a dropped or held-back reply has none.
  std::vector<ProxiedExchangeTiming> exchangeTimings() const;
  void clearLog();  // the timings too

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::test
