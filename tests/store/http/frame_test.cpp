// The server frame through real HTTP on 127.0.0.1: registration limits, the refusals of the
// frame and of the request helpers, the connection handling and concurrency.

#include "http_support.h"
#include "http_test_support.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace velto::zofta::http::test {
namespace {

using namespace std::chrono_literals;

TEST(HttpFrame, RegistrationChecksTheTransferLimitAgainstTheBudget) {
  const velto::test::ScratchDir root = velto::test::makeScratchDir("velto-http-reg");
  {
    ProjectService service(root / "db", 4);
    // Returns the exception's message, or an empty string when registration succeeds. Each call
    // uses a new server, so routes from one attempt cannot affect the next; an exception of
    // another type escapes and fails the test.
    const auto refused = [&](BundleLimits limits, std::shared_ptr<TransferStagingBudget> budget) {
      httplib::Server server;
      try {
        registerRoutes(server, service, limits, std::move(budget));
      } catch (const std::invalid_argument& error) {
        return std::string(error.what());
      }
      return std::string();
    };
    const std::string message = "HTTP transfer limit must be finite and fit the staging budget";
    // A zero transfer limit is refused with a budget and without one.
    EXPECT_EQ(refused({0, 0, 0}, nullptr), message);
    EXPECT_EQ(refused({0, 0, 0}, std::make_shared<TransferStagingBudget>(1 << 20)), message);
    // 16 MiB does not fit a budget of 10 MiB, while the equal 16 MiB pair below registers, so the
    // bound includes the budget itself.
    EXPECT_EQ(refused({16u << 20, 0, 0}, std::make_shared<TransferStagingBudget>(10u << 20)), message);
    // With no budget to compare against, a limit of one over 2^62 is still refused as not finite.
    EXPECT_EQ(refused({(1ull << 62) + 1, 0, 0}, nullptr), message);
    EXPECT_EQ(refused({16u << 20, 0, 0}, std::make_shared<TransferStagingBudget>(16u << 20)), "");
    EXPECT_THROW(TransferStagingBudget(0), std::invalid_argument);
  }
}

TEST(HttpFrame, HealthAnswersWithoutTheService) {
  TestServer server;
  const auto reply = server.client().Get("/zofta/v1/health");
  // A failed request holds no response, so this check must stop the test before the dereferences
  // below.
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"status":"ok"})");
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
}

// One row of the refusal table. The request is raw bytes because several rows need header
// combinations that a client library would not send, and closed says whether the reply must
// announce the end of the connection.
struct Refusal {
  const char* name;
  std::string request;
  int status;
  std::string body;  // the whole envelope
  bool closed;
};

// Sends each malformed or oversize request on its own and checks the exact envelope, the
// connection header and that the files under the server's root are unchanged.
TEST(HttpFrame, EveryRefusalAnswersAsTabledAndChangesNothing) {
  TestServer server;
  const std::string project = makeProject(server.service());
  // Needed for the two pin rows. Sent twice, the id is refused though both copies are right. Sent
  // in upper case it counts as another repository, and as that row's body is not JSON, the 409
  // shows that the pin is checked before the body is parsed.
  const std::string id = server.service().repositoryId();
  const std::string jsonPost = "POST /zofta/v1/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // A body of exactly the role route's limit reaches the route, which checks its fields.
  const std::string prefix = R"({"role":"shared","expectedRepositoryId":")";
  // The prefix is 41 bytes and the closing quote and brace are 2, so 16341 fill characters make
  // exactly 16384. The value is no UUID, which is why the row expects the field's own message and
  // not a size refusal.
  const std::string atLimit = prefix + std::string(16384 - prefix.size() - 2, 'x') + "\"}";
  ASSERT_EQ(atLimit.size(), 16384u);
  // A complete, valid request placed at the start of a refused body and padded with spaces to
  // 16385 bytes. A server that kept reading the connection after its 413 would take it for a new
  // request and create a project, which the reply count and the project count below would both
  // show.
  const std::string smuggled = post("/zofta/v1/projects", R"({"name":"smuggled","unborn":true})");
  const std::string oversizeWithRequest =
      jsonPost + "Content-Length: 16385\r\n\r\n" + smuggled + std::string(16385 - smuggled.size(), ' ');
  // Rows refused over the URI's length, the body's framing or declared size, a body on a GET or a
  // body sent to an unknown route expect the connection to close. Rows refused over an empty body,
  // the JSON, the pin or a plain unknown route expect it to stay open.
  const std::vector<Refusal> table = {
      {"unknown route", "GET /zofta/v1/nothing HTTP/1.1\r\nHost: x\r\n\r\n", 404,
       envelope("not_found", "no such route"), false},
      {"unknown route with a body", post("/zofta/v1/nothing", "{}"), 404,
       envelope("not_found", "no such route"), true},
      {"over-long URI", "GET /zofta/v1/" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414,
       envelope("uri_too_long", "URI Too Long"), true},
      {"body at the limit", post("/zofta/v1/repository/role", atLimit), 400,
       envelope("invalid_request", "expectedRepositoryId must be a UUIDv7"), false},
      {"body one over the limit", "POST /zofta/v1/repository/role HTTP/1.1\r\nContent-Length: 16385\r\n\r\n",
       413, envelope("limit_exceeded", "request body exceeds the endpoint size limit"), true},
      {"refused body holding a second request", oversizeWithRequest, 413,
       envelope("limit_exceeded", "request body exceeds the endpoint size limit"), true},
      {"chunked body on a limited route", jsonPost + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       411, envelope("length_required", "JSON requests must declare Content-Length"), true},
      {"length and chunked together", jsonPost + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}",
       400, envelope("invalid_request", "Content-Length and Transfer-Encoding must not be combined"), true},
      {"length not decimal", jsonPost + "Content-Length: 2x\r\n\r\n{}", 400,
       envelope("invalid_request", "Content-Length must be a decimal number"), true},
      {"body on a GET", "GET /zofta/v1/projects HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 400,
       envelope("invalid_request", "this request must not carry a body"), true},
      {"payload maximum on the streamed upload",
       "POST /zofta/v1/projects/" + project +
           "/branches/main/bundle HTTP/1.1\r\nContent-Length: 33554433\r\n\r\n",
       413, envelope("limit_exceeded", "Payload Too Large"), true},
      {"empty body", post("/zofta/v1/projects", ""), 400,
       envelope("invalid_request", "request body is empty or exceeds the endpoint size limit"), false},
      {"malformed JSON", post("/zofta/v1/projects", "{\"name\":"), 400,
       envelope("invalid_request", "expected a JSON object"), false},
      {"array", post("/zofta/v1/projects", "[]"), 400, envelope("invalid_request", "expected a JSON object"),
       false},
      {"trailing text", post("/zofta/v1/projects", R"({"name":"a","unborn":true} x)"), 400,
       envelope("invalid_request", "expected a JSON object"), false},
      {"unknown key", post("/zofta/v1/projects", R"({"name":"a","colour":"red"})"), 400,
       envelope("invalid_request", "unknown JSON field"), false},
      {"number for a string", post("/zofta/v1/projects", R"({"name":5,"unborn":true})"), 400,
       envelope("invalid_request", "missing or invalid string field"), false},
      {"null for a string", post("/zofta/v1/projects", R"({"name":null,"unborn":true})"), 400,
       envelope("invalid_request", "missing or invalid string field"), false},
      {"pin twice",
       post("/zofta/v1/projects", R"({"name":"a","unborn":true})",
            "X-VELTO-Expected-Repository-Id: " + id + "\r\nX-VELTO-Expected-Repository-Id: " + id + "\r\n"),
       400, envelope("invalid_request", "expected repository header must appear exactly once"), false},
      {"pin in other case",
       post("/zofta/v1/projects", "not json",
            "x-velto-expected-repository-id: " + QString::fromStdString(id).toUpper().toStdString() + "\r\n"),
       409, envelope("repository_mismatch", "repository identity changed"), false},
  };
  // Taken after the project is made, so its files belong to the baseline. Comparing after each
  // row, not once at the end, ties a change to the row that made it.
  const auto before = contentsOf(server.root());
  for (const Refusal& refusal : table) {
    SCOPED_TRACE(refusal.name);
    const std::vector<RawReply> replies = rawReplies(server.port(), refusal.request);
    ASSERT_GE(replies.size(), 1u);
    // A mutable copy, because looking up headers with operator[] may insert; a missing header then
    // reads as empty and fails the comparison.
    RawReply reply = replies.front();
    EXPECT_EQ(reply.status, refusal.status);
    EXPECT_EQ(reply.body, refusal.body);
    // None of these refusals can be cured by waiting, so none may invite a retry, unlike the busy
    // reply tested further down.
    EXPECT_EQ(reply.headers.count("retry-after"), 0u);
    EXPECT_EQ(reply.headers["content-type"], "application/json");
    // Comparing the two booleans checks both directions: a missing close fails, and so does one
    // that was not expected.
    EXPECT_EQ(reply.headers["connection"].find("close") != std::string::npos, refusal.closed);
    // Nothing after the refused request is ever parsed as a request.
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_TRUE(contentsOf(server.root()) == before);
  }
  // Only the project made at the start may exist; the one in the padded body would make it two.
  EXPECT_EQ(server.service().listProjects().size(), 1u);
  // A refused request leaves a kept-open connection usable.
  const std::vector<RawReply> twice = rawReplies(
      server.port(), post("/zofta/v1/projects", "[]") + "GET /zofta/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
  // Two replies must have come back before the second is indexed.
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[1].body, R"({"status":"ok"})");
}

// Puts hostile text where the project, branch and revision belong, and expects a refusal each time
// with nothing written.
TEST(HttpFrame, PathParametersAreUntrusted) {
  TestServer server;
  const std::string project = makeProject(server.service());
  const std::filesystem::path outside = server.root();
  const auto before = contentsOf(outside);
  struct Case {
    std::string path;
    int status;
    const char* message;
  };
  const std::string base = "/zofta/v1/projects/";
  // An escaped backslash, dot or NUL reaches the parameter check and gets a 400, while an escaped
  // slash matches no route and gets a 404. A real project id is refused too when it is in upper
  // case or in braces, so one project has one spelling.
  const std::vector<Case> cases = {
      {base + "..", 400, "invalid project UUID"},
      {base + "%2E%2E", 400, "invalid project UUID"},
      {base + "%00", 400, "invalid project UUID"},
      {base + "..%5C..%5Cdb", 400, "invalid project UUID"},
      {base + QString::fromStdString(project).toUpper().toStdString(), 400, "invalid project UUID"},
      {base + "{" + project + "}", 400, "invalid project UUID"},
      {base + "%2F", 404, "no such route"},
      {base + project + "/branches/../head", 400, "invalid branch name"},
      {base + project + "/branches/%2E%2E/head", 400, "invalid branch name"},
      {base + project + "/branches/a%5Cb/head", 400, "invalid branch name"},
      {base + project + "/branches/a%00/head", 400, "invalid branch name"},
      {base + project + "/branches/..%2F..%2Fetc/head", 404, "no such route"},
      {base + project + "/revisions/..", 400, "revision ID must be a valid UUIDv7"},
      {base + "../branches/main/history", 400, "UUIDv7 project required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The request line is written by hand so that dot segments and escapes arrive as listed; a
    // client might normalise them first.
    const RawReply reply = rawRequest(server.port(), "GET " + c.path + " HTTP/1.1\r\nHost: x\r\n\r\n", 0);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(jsonOf(reply.body)["error"].toObject()["message"].toString().toStdString(), c.message);
  }
  // The whole server root is compared, so a file made beside the database directory would show as
  // well as one inside it.
  EXPECT_TRUE(contentsOf(outside) == before);
}

TEST(HttpFrame, ListensOnIpv4LoopbackOnly) {
  TestServer server;
  const int good = connectTo("127.0.0.1", server.port());
  EXPECT_GE(good, 0);
  ::close(good);
  EXPECT_EQ(connectTo("127.0.0.2", server.port()), -1);
  EXPECT_EQ(connectTo("::1", server.port()), -1);
}

// Fills the project's allowance of pending operations and expects the next revision read to be
// turned away with a delay to wait.
TEST(HttpFrame, BusyServiceAsksToRetry) {
  TestServer server;
  const std::string project = makeProject(server.service());
  // Each element keeps its reservation until it is destroyed, so the vector decides how long the
  // project stays busy.
  std::vector<ProjectService::Operation> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(server.service().reserveOperation(project));
  }
  // The head is read from the service directly while the four reservations are held; it is the
  // HTTP read of that revision which must be refused.
  const RevisionId head = server.service().head(project, "main");
  const auto reply = server.client().Get("/zofta/v1/projects/" + project + "/revisions/" + head.toString());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->get_header_value("Retry-After"), "1");
  EXPECT_EQ(reply->body, envelope("busy", "project has too many pending operations; retry later"));
  // Releases all four. The same request then succeeds, which shows that the 503 came from the
  // reservations and not from the path.
  held.clear();
  EXPECT_EQ(server.client().Get("/zofta/v1/projects/" + project + "/revisions/" + head.toString())->status,
            200);
}

// Runs 64 clients at once over a mix of reads and one refused post, and counts replies to show
// that none was lost or mixed up.
TEST(HttpFrame, ManyClientsAreAllAnswered) {
  TestServer server;
  const std::string project = makeProject(server.service(), 2);
  const int clients = 64;
  // The variable sets the requests per client; the default of 100 makes 6400 in all.
  const int requests = std::getenv("VELTO_HTTP_ROUNDS") ? std::atoi(std::getenv("VELTO_HTTP_ROUNDS")) : 100;
  std::atomic<int> answered{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    // c is captured by value because the loop changes it while the thread runs; the rest is shared
    // by reference and outlives the joins below.
    threads.emplace_back([&, c] {
      // One client per thread, so that the requests overlap on separate connections instead of
      // queueing on a shared one.
      httplib::Client client = server.client();
      for (int i = 0; i < requests; ++i) {
        // The offset by client keeps the kinds mixed at any moment: client 2 sends kinds 2, 3, 0,
        // 1 and so on, while client 3 starts with the refused post.
        const int kind = (c + i) % 4;
        const int expected = kind == 3 ? 400 : 200;
        httplib::Result reply =
            kind == 0   ? client.Get("/zofta/v1/health")
            : kind == 1 ? client.Get("/zofta/v1/projects/" + project + "/branches/main/head")
            : kind == 2 ? client.Get("/zofta/v1/projects/" + project + "/branches/main/history?limit=2")
                        : client.Post("/zofta/v1/projects", "[]", "application/json");
        if (!reply) {
          ADD_FAILURE() << "no reply: " << httplib::to_string(reply.error());
          continue;
        }
        ++answered;
        // A 503 is a proper answer under load, so it counts as answered and not as wrong. Any
        // other status than the expected one means a reply was mistaken or went to the wrong
        // request.
        if (reply->status != expected && reply->status != 503) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(answered.load(), clients * requests);
  EXPECT_EQ(wrong.load(), 0);
}

// Holds many connections open, some idle and some sending a request that never ends, and checks
// that a new client is still served promptly.
TEST(HttpFrame, IdleAndTricklingConnectionsDoNotStarveARequest) {
  TestServer server;
  std::vector<int> sockets;
  // More idle keep-alive connections than a fixed pool of max(8, cores - 1) workers would hold.
  const unsigned idle = std::max(8u, std::thread::hardware_concurrency()) + 4;
  for (unsigned i = 0; i < idle; ++i) {
    const int sock = connectTo("127.0.0.1", server.port());
    const std::string request = "GET /zofta/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(sock, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char buffer[512];
    // Waiting for the reply makes sure that the server has taken this connection up and now holds
    // it idle, not merely queued.
    ASSERT_GT(::recv(sock, buffer, sizeof(buffer), 0), 0);
    sockets.push_back(sock);
  }
  std::atomic<bool> trickling{true};
  std::vector<std::thread> tricklers;
  for (int i = 0; i < 8; ++i) {
    const int sock = connectTo("127.0.0.1", server.port());
    sockets.push_back(sock);
    tricklers.emplace_back([sock, &trickling] {
      // The text has no closing blank line, so the request never completes. Its 48 bytes at one
      // per 100 ms last about 4.8 seconds, unless the flag stops the loop earlier.
      const std::string request = "GET /zofta/v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: ";
      for (std::size_t at = 0; trickling && at < request.size(); ++at) {
        ::send(sock, request.data() + at, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  // Gives the slow senders time for their first bytes, so that their connections are busy when the
  // timed request starts.
  std::this_thread::sleep_for(200ms);
  const auto start = std::chrono::steady_clock::now();
  const auto reply = server.client().Get("/zofta/v1/health");
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_LT(waited, 5s);
  // The order matters: stop the senders, join them, then close. Closing first would let a thread
  // send on a descriptor that is gone or already reused.
  trickling = false;
  for (std::thread& thread : tricklers) {
    thread.join();
  }
  for (int sock : sockets) {
    ::close(sock);
  }
}

// Announces 100 body bytes, sends 15 and leaves, once by ending only its sending side and once by
// closing outright.
TEST(HttpFrame, AClientThatVanishesMidBodyChangesNothing) {
  TestServer server;
  const auto before = contentsOf(server.root());
  for (const bool halfClose : {true, false}) {
    const int sock = connectTo("127.0.0.1", server.port());
    const std::string partial =
        "POST /zofta/v1/projects HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"name\":\"half\",";
    ::send(sock, partial.data(), partial.size(), MSG_NOSIGNAL);
    if (halfClose) {
      ::shutdown(sock, SHUT_WR);
      char buffer[1024];
      // Reads until the server ends the connection, so in the half-closed case the server is done
      // with the request before the checks below.
      while (::recv(sock, buffer, sizeof(buffer), 0) > 0) {
      }
    }
    ::close(sock);
  }
  // Besides the empty list, this shows that the server still answers after both broken
  // connections.
  const auto reply = server.client().Get("/zofta/v1/projects");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, R"({"projects":[]})");
  EXPECT_TRUE(contentsOf(server.root()) == before);
}

TEST(HttpFrame, StopEndsOpenConnectionsPromptly) {
  // Held by pointer so that the test can run and time the destructor while the client's socket is
  // still open.
  auto server = std::make_unique<TestServer>();
  const int sock = connectTo("127.0.0.1", server->port());
  const std::string request = "GET /zofta/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
  ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[512];
  // The reply proves that the connection was accepted and is now an idle kept-open one, the case
  // that could hold up a stop.
  ASSERT_GT(::recv(sock, buffer, sizeof(buffer), 0), 0);
  const auto start = std::chrono::steady_clock::now();
  // The client closes its end only after the timing, so the server cannot owe its quick stop to
  // the client leaving.
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ::close(sock);
}

// The helpers that only later routes reach through HTTP, checked on their own.
TEST(HttpRequestHelpers, StrictDecimalsAndCanonicalUuids) {
  using detail::parseUuid;
  using detail::strictUint64;
  // Returns the message of a ProjectError, or an empty string when the text is accepted.
  // QJsonValue as the parameter lets the same helper try a number.
  const auto decimalFault = [](const QJsonValue& value) -> std::string {
    try {
      strictUint64(QJsonObject{{"n", value}}, "n");
    } catch (const ProjectError& error) {
      return error.what();
    }
    return "";
  };
  EXPECT_EQ(strictUint64(QJsonObject{{"n", "0"}}, "n"), 0u);
  // Leading zeros are accepted as long as the text has at most 20 characters, the length of the
  // largest 64-bit value.
  EXPECT_EQ(strictUint64(QJsonObject{{"n", "00042"}}, "n"), 42u);
  EXPECT_EQ(strictUint64(QJsonObject{{"n", "18446744073709551615"}}, "n"), UINT64_MAX);
  // One above the maximum still has 20 digits, so it passes the check of form and fails on
  // overflow, with a message of its own. The text of 21 characters in the list below has the value
  // 1, yet is refused for its form.
  EXPECT_EQ(decimalFault("18446744073709551616"), "invalid or overflowing unsigned decimal field");
  for (const char* text : {"", "-1", "+1", " 1", "1e3", "000000000000000000001"}) {
    EXPECT_EQ(decimalFault(text), "invalid unsigned decimal field") << text;
  }
  EXPECT_EQ(decimalFault(5), "missing or invalid string field");

  const auto uuidFault = [](const std::string& text) -> std::string {
    try {
      parseUuid(text);
    } catch (const ProjectError& error) {
      return error.what();
    }
    return "";
  };
  // This id has version 4, so the helper takes other versions than the UUIDv7 that some routes
  // demand.
  EXPECT_EQ(uuidFault("0190a5b2-7c3d-4e4f-8a1b-2c3d4e5f6a7b"), "");
  // The message depends on the length. Texts of 36 characters with wrong content, such as the nil
  // id, upper case or a plus for a hyphen, get this one; the 35-character and the braced
  // 38-character text get the other.
  EXPECT_EQ(uuidFault("00000000-0000-0000-0000-000000000000"), "invalid canonical UUID");
  EXPECT_EQ(uuidFault("0190A5B2-7C3D-4E4F-8A1B-2C3D4E5F6A7B"), "invalid canonical UUID");
  EXPECT_EQ(uuidFault("0190a5b2-7c3d-4e4f-8a1b-2c3d4e5f6a7"),
            "UUID must be canonical lowercase without braces");
  EXPECT_EQ(uuidFault("0190a5b2+7c3d-4e4f-8a1b-2c3d4e5f6a7b"), "invalid canonical UUID");
  EXPECT_EQ(uuidFault("{0190a5b2-7c3d-4e4f-8a1b-2c3d4e5f6a7b}"),
            "UUID must be canonical lowercase without braces");
}

TEST(HttpRequestHelpers, StorageFaultsAreLoggedNotShown) {
  // Capturing must start before the call, as the log line is written while the reply is made. It
  // ends right after, so the later replies log to the real stderr.
  testing::internal::CaptureStderr();
  const detail::Reply corruption = detail::failureReply(
      std::make_exception_ptr(StorageError(StorageErrorKind::Corruption, "pack digest mismatch at 4096")));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(corruption.status, 500);
  // The reply carries a general message only, while the log compared below has the kind and the
  // detail; the two checks together keep the detail on the server's side.
  EXPECT_EQ(compact(corruption.body), envelope("internal_error", "database operation failed"));
  EXPECT_EQ(log, "VELTO database request failed [corruption]: pack digest mismatch at 4096\n");
  const detail::Reply full = detail::failureReply(
      std::make_exception_ptr(StorageError(StorageErrorKind::ResourceExhausted, "no space")));
  EXPECT_EQ(full.status, 507);
  // Of the three storage kinds tried here, Busy is the one checked for a delay, since the same
  // request may succeed later.
  const detail::Reply scratch =
      detail::failureReply(std::make_exception_ptr(StorageError(StorageErrorKind::Busy, "x")));
  EXPECT_EQ(scratch.status, 503);
  EXPECT_EQ(scratch.retryAfterSeconds, 1);
  // A thrown int is not a std::exception, so this reaches the handling of unknown types, which
  // must still give a reply.
  EXPECT_EQ(detail::failureReply(std::make_exception_ptr(42)).status, 500);
}

// A failed file call that the user must act on names its cause in the reply, from the file layer
// and from the platform's file-system library alike; any other stays "database operation failed".
TEST(HttpRequestHelpers, FileCallFailuresNameTheCauseTheUserMustAct) {
  // EIO is the counterexample: it names nothing that the user could put right and keeps the
  // general code. EROFS and EACCES share one code, as do EMFILE and ENFILE.
  const struct {
    int error;
    int status;
    const char* code;
  } cases[] = {
      {EMFILE, 503, "too_many_open_files"},  {ENFILE, 503, "too_many_open_files"},
      {EROFS, 500, "read_only_storage"},     {EACCES, 500, "read_only_storage"},
      {ENOSPC, 507, "insufficient_storage"}, {EIO, 500, "internal_error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    // Keeps the log lines of both calls out of the test's output. The text is dropped, but the
    // capture must be ended in each round before the next one starts.
    testing::internal::CaptureStderr();
    // All the errors but ENOSPC share the kind Io, so the replies can differ only through the
    // error number passed along with it.
    const StorageErrorKind kind =
        c.error == ENOSPC ? StorageErrorKind::ResourceExhausted : StorageErrorKind::Io;
    const detail::Reply layer =
        detail::failureReply(std::make_exception_ptr(StorageError(kind, "open pack", c.error)));
    // A filesystem_error has no storage kind, so its error code alone must lead to the same status
    // and code as the file layer's error.
    const detail::Reply library =
        detail::failureReply(std::make_exception_ptr(std::filesystem::filesystem_error(
            "create_directories", std::error_code(c.error, std::generic_category()))));
    testing::internal::GetCapturedStderr();
    for (const detail::Reply& reply : {layer, library}) {
      EXPECT_EQ(reply.status, c.status);
      EXPECT_EQ(reply.body.value("error").toObject().value("code").toString().toStdString(), c.code);
    }
  }
}

}  // namespace
}  // namespace velto::zofta::http::test
