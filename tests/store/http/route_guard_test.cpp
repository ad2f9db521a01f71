// What every route refuses before its handler runs: a body over the route's limit (a declared
// length at the header, a chunked body as soon as it passes the limit, its memory given back), a
// browser's Origin, and a repository pin that is empty or names another database.

#include "http_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro of its own, Clang through __has_feature, so both
// spellings lead to one name that the rest of the file tests.
#define VELTO_ROUTE_GUARD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested #if because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check in the same condition.
#define VELTO_ROUTE_GUARD_ASAN 1
#endif
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace velto::zofta::http::test {
namespace {

// One row of the limit table: a request line, the largest body the route takes, and how it answers
// a chunked body. The size tests and the pin test share these rows.
struct LimitedRoute {
  const char* method;
  std::string path;
  std::uint64_t limit;
  bool chunkedRefusedAtHead;  // JSON POST routes need a declared length
};

// Builds the rows for one project. Only the project id is taken from the caller; the working copy,
// branch, network and revision ids are fixed and well formed, which is enough because the tests
// expect a refusal before any of them is looked up. In this table the POST rows refuse chunked
// bodies at the head and the PATCH rows do not.
std::vector<LimitedRoute> limitedRoutes(const std::string& project) {
  const std::string p = "/zofta/v1/projects/" + project;
  const std::string draft = "/zofta/v1/working-copies/0190a5b2-7c3d-7e4f-8a1b-000000000001";
  const std::string branchId = "0190a5b2-7c3d-7e4f-8a1b-000000000002";
  // The three sizes are 16 KiB, 256 KiB and 8 MiB. They repeat the server's limits by hand, so
  // changing a route's limit means changing its row here too.
  const std::uint64_t small = 16384;
  const std::uint64_t merge = 262144;
  const std::uint64_t large = 8388608;
  return {
      {"POST", "/zofta/v1/repository/role", small, true},
      {"POST", "/zofta/v1/projects", small, true},
      {"POST", "/zofta/v1/projects/clone-target", small, true},
      {"POST", p + "/unborn-checkout", small, true},
      {"PATCH", p, small, false},
      {"POST", p + "/branches", small, true},
      {"PATCH", p + "/branches/main", small, false},
      {"PATCH", p + "/branch-ids/" + branchId, small, false},
      {"POST", p + "/branch-ids/" + branchId + "/delete", small, true},
      {"POST", p + "/branch-ids/" + branchId + "/truncate", small, true},
      {"PATCH", p + "/revisions/0000000000000000000000000000000000000000000000000000000000000000/message",
       merge, false},
      {"POST", p + "/merges", merge, true},
      {"POST", p + "/hydraulic-merges", merge, true},
      {"POST", p + "/branches/main/networks", large, true},
      {"POST", p + "/branches/main/networks/0190a5b2-7c3d-7e4f-8a1b-000000000003/edits", large, true},
      {"POST", p + "/branches/main/model-commits", large, true},
      {"POST", "/zofta/v1/working-copies", small, true},
      {"POST", draft + "/lease", small, true},
      {"POST", draft + "/save", large, true},
      {"POST", draft + "/save-events", large, true},
      {"POST", draft + "/release", small, true},
      {"POST", draft + "/discard", small, true},
      {"POST", draft + "/import-network", large, true},
      {"POST", draft + "/initialize-network", small, true},
      {"POST", draft + "/history/navigate", small, true},
      {"POST", "/zofta/v1/local-commits", merge, true},
  };
}

// Makes the request head alone, so a test can send the body apart from it or not at all. The
// framing must bring its own line end: "Content-Length: 16385\r\n" followed by the last "\r\n"
// gives the blank line that closes the head.
std::string headOf(const LimitedRoute& route, const std::string& framing) {
  return std::string(route.method) + " " + route.path + " HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n";
}

// Tries both framings on each row. One byte over is the tightest case: a small route is offered
// 16385 bytes against 16384, so a comparison that is off by one shows up here.
TEST(HttpBodyLimits, EveryRouteRefusesABodyOneByteOverItsLimitBeforeReadingIt) {
  TestServer server;
  const std::string project = makeProject(server.service());
  const std::string refused = envelope("limit_exceeded", "request body exceeds the endpoint size limit");
  const auto before = contentsOf(server.root());
  for (const LimitedRoute& route : limitedRoutes(project)) {
    SCOPED_TRACE(std::string(route.method) + " " + route.path);
    // Declared: the reply comes before any body byte is sent.
    const RawReply declared = streamedRequest(
        server.port(), headOf(route, "Content-Length: " + std::to_string(route.limit + 1) + "\r\n"), 0,
        false);
    // Zero body bytes were sent, so a server that waited for the body before judging its length
    // could not give this answer.
    EXPECT_EQ(declared.status, 413);
    EXPECT_EQ(declared.body, refused);
    // A chunked head names no total, so the server can find the excess only by counting. The whole
    // limit plus one byte is sent to carry the count past the limit.
    const RawReply chunked = streamedRequest(server.port(), headOf(route, "Transfer-Encoding: chunked\r\n"),
                                             route.limit + 1, true);
    // Routes that insist on a declared length answer 411 from the head alone, whatever the size.
    // The others have to count and then give the same 413 document as for a declared length.
    if (route.chunkedRefusedAtHead) {
      EXPECT_EQ(chunked.status, 411);
    } else {
      EXPECT_EQ(chunked.status, 413);
      EXPECT_EQ(chunked.body, refused);
    }
  }
  // Compared once after the whole loop: no refused request on any route may have left a trace in
  // the server's directory.
  EXPECT_EQ(contentsOf(server.root()), before);
}

// What the process holds: its resident size, or under AddressSanitizer (whose allocator keeps
// freed blocks in quarantine, resident) the bytes its live allocations take.
#ifdef VELTO_ROUTE_GUARD_ASAN
// The sanitizer runtime's own count (GCC ships the runtime without this header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The second field of statm is the resident set in pages, hence the multiplication: 5000 pages of
// 4096 bytes are 20480000 bytes. The first field, the virtual size, is read just to get past it.
std::uint64_t heldBytes() {
#ifdef VELTO_ROUTE_GUARD_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
#endif
}

// Measures memory around two large bursts of refused bodies. The order matters: a warm-up burst,
// then the baseline, then the large bursts, then the second reading.
TEST(HttpBodyLimits, RefusedParallelBodiesGiveTheirMemoryBack) {
  TestServer server;
  const std::string project = makeProject(server.service());
  // headOf reads just the method and path of these rows; the limits are written out to show what
  // the burst sizes must exceed.
  const LimitedRoute rename{"PATCH", "/zofta/v1/projects/" + project, 16384, false};
  const LimitedRoute largest{
      "PATCH",
      "/zofta/v1/projects/" + project +
          "/revisions/0000000000000000000000000000000000000000000000000000000000000000/message",
      262144, false};
  // 16 at once, declared 31 MB to a small route and chunked past the limit of the larger one.
  const auto burst = [&](std::uint64_t bytes) {
    // The threads capture the locals of this call by reference, which holds because each one is
    // joined before the lambda returns.
    std::vector<std::thread> clients;
    // Atomic because the sixteen clients add to it at the same time.
    std::atomic<int> refusals{0};
    for (int i = 0; i < 16; ++i) {
      // The index is captured by value; by reference, a thread could read it after the loop had
      // moved on and take the wrong framing.
      clients.emplace_back([&, i] {
        // Even clients declare their length and odd ones send chunks, eight of each, so both
        // refusal paths run side by side.
        const RawReply reply =
            i % 2 == 0 ? streamedRequest(server.port(),
                                         headOf(rename, "Content-Length: " + std::to_string(bytes) + "\r\n"),
                                         bytes, false)
                       : streamedRequest(server.port(), headOf(largest, "Transfer-Encoding: chunked\r\n"),
                                         bytes, true);
        refusals += reply.status == 413 ? 1 : 0;
      });
    }
    for (std::thread& client : clients) {
      client.join();
    }
    return refusals.load();
  };
  // Bodies just over the limits first: the workers and their stacks exist from here on.
  ASSERT_EQ(burst(300000), 16);
  const std::uint64_t before = heldBytes();
  // Two rounds of sixteen bodies offer 992000000 bytes in all. The second round would add to the
  // total if the first had left anything behind.
  ASSERT_EQ(burst(31000000), 16);
  ASSERT_EQ(burst(31000000), 16);
  const std::uint64_t after = heldBytes();
  // The margin is 20971520 bytes, less than one body of 31000000, so the allowance covers
  // allocator noise but not a single body kept in full.
  EXPECT_LT(after, before + 20u * 1024 * 1024) << "before " << before << " after " << after;
}

// Presence of the header is what counts, not its value: no value, a space, a tab and "null" are
// all refused, and the name matches in any letter case.
TEST(HttpRouteGuards, AnyOriginIsABrowsersEvenEmpty) {
  TestServer server;
  // The Host line below names this same port, so the host restriction is satisfied and the 403 can
  // be put down to Origin. The closing request, served with the same Host, confirms it.
  server.server().restrictToLoopbackPort(server.port());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  for (const char* origin : {"Origin:\r\n", "Origin: \r\n", "oRIGIN:\t\r\n", "Origin: null\r\n"}) {
    SCOPED_TRACE(origin);
    const RawReply reply =
        rawRequest(server.port(), "GET /zofta/v1/projects HTTP/1.1\r\n" + host + origin + "\r\n");
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body, envelope("forbidden", "cross-origin requests are refused"));
  }
  // A header that merely ends in "origin" is not one.
  EXPECT_EQ(
      rawRequest(server.port(), "GET /zofta/v1/projects HTTP/1.1\r\n" + host + "X-Origin:\r\n\r\n").status,
      200);
}

// Every route that writes reads the pin when one is sent: another database's id is refused with
// 409, an empty pin with 400, and nothing changes.
TEST(HttpRouteGuards, EveryWritingRouteHonoursAPresentPin) {
  TestServer server;
  const std::string project = makeProject(server.service());
  // A well-formed id that is not this repository's, so the reply is a mismatch and not a complaint
  // about the format.
  const std::string forged = "X-VELTO-Expected-Repository-Id: 0190a5b2-7c3d-7e4f-8a1b-00000000abcd\r\n";
  // An empty pin must not pass for an absent one, or a client that lost its stored id would write
  // without the check it asked for.
  const std::string empty = "X-VELTO-Expected-Repository-Id:\r\n";
  std::vector<LimitedRoute> routes = limitedRoutes(project);
  // This route is missing from the limit table, so it is added for the pin check. Its limit and
  // chunked flag are fillers that this test does not read.
  routes.push_back({"POST", "/zofta/v1/projects/" + project + "/branches/main/bundle", 0, false});
  const auto before = contentsOf(server.root());
  for (const LimitedRoute& route : routes) {
    SCOPED_TRACE(std::string(route.method) + " " + route.path);
    // Whether the connection stays open is not asked here, so no wait for a close.
    const RawReply mismatch = rawRequest(server.port(), post(route.path, "{}", forged, route.method), 0);
    // The body is an empty object on every route, yet the reply concerns the pin: the header is
    // judged before any missing field is reported.
    EXPECT_EQ(mismatch.status, 409);
    EXPECT_EQ(mismatch.body, envelope("repository_mismatch", "repository identity changed"));
    const RawReply blank = rawRequest(server.port(), post(route.path, "{}", empty, route.method), 0);
    EXPECT_EQ(blank.status, 400);
    EXPECT_EQ(blank.body, envelope("invalid_request", "expected repository header must not be empty"));
  }
  EXPECT_EQ(contentsOf(server.root()), before);
}

// The route table of the whole API, parameters as placeholders.
const std::pair<const char*, const char*> kEveryRoute[] = {
    {"GET", "/zofta/v1/health"},
    {"POST", "/zofta/v1/local-commits"},
    {"GET", "/zofta/v1/local-commits/:operationId"},
    {"GET", "/zofta/v1/projects"},
    {"POST", "/zofta/v1/projects"},
    {"GET", "/zofta/v1/projects/:id"},
    {"PATCH", "/zofta/v1/projects/:id"},
    {"GET", "/zofta/v1/projects/:id/branch-ids/:branchId"},
    {"PATCH", "/zofta/v1/projects/:id/branch-ids/:branchId"},
    {"POST", "/zofta/v1/projects/:id/branch-ids/:branchId/delete"},
    {"POST", "/zofta/v1/projects/:id/branch-ids/:branchId/truncate"},
    {"GET", "/zofta/v1/projects/:id/branches"},
    {"POST", "/zofta/v1/projects/:id/branches"},
    {"PATCH", "/zofta/v1/projects/:id/branches/:branch"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/action-history"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/action-history/:revisionId/events"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/bundle"},
    {"POST", "/zofta/v1/projects/:id/branches/:branch/bundle"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/head"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/history"},
    {"POST", "/zofta/v1/projects/:id/branches/:branch/model-commits"},
    {"POST", "/zofta/v1/projects/:id/branches/:branch/networks"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network"},
    {"POST", "/zofta/v1/projects/:id/branches/:branch/networks/:network/edits"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network/entities"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network/entities/:entity"},
    {"GET", "/zofta/v1/projects/:id/branches/:branch/networks/summary"},
    {"GET", "/zofta/v1/projects/:id/diff"},
    {"POST", "/zofta/v1/projects/:id/hydraulic-merges"},
    {"POST", "/zofta/v1/projects/:id/merges"},
    {"GET", "/zofta/v1/projects/:id/revision-graph"},
    {"GET", "/zofta/v1/projects/:id/revisions/:revision"},
    {"PATCH", "/zofta/v1/projects/:id/revisions/:revision/message"},
    {"POST", "/zofta/v1/projects/:id/unborn-checkout"},
    {"POST", "/zofta/v1/projects/clone-target"},
    {"GET", "/zofta/v1/ready"},
    {"GET", "/zofta/v1/repository"},
    {"POST", "/zofta/v1/repository/role"},
    {"GET", "/zofta/v1/repository/tracking"},
    {"GET", "/zofta/v1/working-copies"},
    {"POST", "/zofta/v1/working-copies"},
    {"GET", "/zofta/v1/working-copies/:draft"},
    {"POST", "/zofta/v1/working-copies/:draft/discard"},
    {"GET", "/zofta/v1/working-copies/:draft/history/cursor"},
    {"POST", "/zofta/v1/working-copies/:draft/history/navigate"},
    {"GET", "/zofta/v1/working-copies/:draft/history/reconcile"},
    {"POST", "/zofta/v1/working-copies/:draft/import-network"},
    {"POST", "/zofta/v1/working-copies/:draft/initialize-network"},
    {"POST", "/zofta/v1/working-copies/:draft/lease"},
    {"GET", "/zofta/v1/working-copies/:draft/networks/:network"},
    {"GET", "/zofta/v1/working-copies/:draft/networks/summary"},
    {"POST", "/zofta/v1/working-copies/:draft/release"},
    {"POST", "/zofta/v1/working-copies/:draft/save"},
    {"POST", "/zofta/v1/working-copies/:draft/save-events"},
};

// Turns a pattern of the route table into a path that can be sent, replacing one placeholder name
// after another.
std::string concretePath(std::string pattern, const std::string& project) {
  // Order matters where one name begins another: ":branchId" must come before ":branch" and
  // ":revisionId" before ":revision". The other way round, ":branchId" would turn into "mainId".
  const std::pair<const char*, std::string> values[] = {
      {":id", project},
      {":branchId", "0190a5b2-7c3d-7e4f-8a1b-000000000002"},
      {":branch", "main"},
      {":draft", "0190a5b2-7c3d-7e4f-8a1b-000000000001"},
      {":network", "0190a5b2-7c3d-7e4f-8a1b-000000000003"},
      {":entity", "0190a5b2-7c3d-7e4f-8a1b-000000000004"},
      {":operationId", "0190a5b2-7c3d-7e4f-8a1b-000000000005"},
      {":revisionId", std::string(64, '0')},
      {":revision", std::string(64, '0')},
  };
  for (const auto& [name, value] : values) {
    // The search restarts at the beginning after each replacement. It ends because no value
    // contains a placeholder; a value holding its own name would loop forever.
    for (std::size_t at = pattern.find(name); at != std::string::npos; at = pattern.find(name)) {
      pattern.replace(at, std::strlen(name), value);
    }
  }
  return pattern;
}

// With a credential required, every route refuses a request without it, with another one or with
// it under another scheme, before anything else happens; with it, requests are served.
TEST(HttpRouteGuards, EveryRouteRefusesARequestWithoutTheCredential) {
  TestServer server;
  const std::string project = makeProject(server.service());
  const std::string credential(64, 'c');
  server.server().requireCredential(credential);
  // Same length and the same first 63 characters, so a check that compared just a prefix or the
  // length would let it through.
  std::string wrong = credential;
  wrong.back() = 'd';
  const std::string refused = envelope("unauthorized", "this database requires its access credential");
  const auto before = contentsOf(server.root());
  for (const auto& [method, pattern] : kEveryRoute) {
    const std::string path = concretePath(pattern, project);
    // Five attempts for each route: no header, the last character wrong, one character short, the
    // right value under Basic, and the right header sent twice. The last shows that a repeated
    // header is refused even when both copies are correct.
    for (const std::string& authorization :
         {std::string(), "Authorization: Bearer " + wrong + "\r\n",
          "Authorization: Bearer " + credential.substr(1) + "\r\n",
          "Authorization: Basic " + credential + "\r\n",
          "Authorization: Bearer " + credential + "\r\nAuthorization: Bearer " + credential + "\r\n"}) {
      SCOPED_TRACE(std::string(method) + " " + path + " [" + authorization + "]");
      // A GET goes out without a body, any other method with "{}". The method is made a string
      // first so that the text is compared and not the pointer.
      const std::string request = std::string(method) == "GET"
                                      ? "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + authorization + "\r\n"
                                      : post(path, "{}", authorization, method);
      const RawReply reply = rawRequest(server.port(), request, 0);
      EXPECT_EQ(reply.status, 401);
      EXPECT_EQ(reply.body, refused);
      // The count is looked at first because at() throws on a missing header; this way a missing
      // one fails the comparison and the loop goes on.
      EXPECT_EQ(reply.headers.count("www-authenticate") ? reply.headers.at("www-authenticate") : "",
                "Bearer");
    }
  }
  EXPECT_EQ(contentsOf(server.root()), before);
  // The scheme name matches in either letter case, while the credential itself must match exactly.
  for (const char* scheme : {"Bearer ", "bearer "}) {
    const RawReply served =
        rawRequest(server.port(),
                   "GET /zofta/v1/projects/" + project + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + scheme +
                       credential + "\r\n\r\n",
                   0);
    EXPECT_EQ(served.status, 200) << served.body;
  }
}

}  // namespace
}  // namespace velto::zofta::http::test
