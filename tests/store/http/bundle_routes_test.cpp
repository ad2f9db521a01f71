// Revision bundles between two databases over HTTP, the staging budget and the refusals.

#include "http_test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <thread>

namespace velto::zofta::http::test {
namespace {

constexpr const char* kMediaType = "application/vnd.velto.revision-bundle-v2";

// The count includes the "." and ".." entries and the descriptor that opendir itself holds, so a
// single result means little. These extras are the same on each call, which makes two results
// comparable.
std::size_t openDescriptors() {
  std::size_t count = 0;
  DIR* directory = ::opendir("/proc/self/fd");
  while (::readdir(directory) != nullptr) {
    ++count;
  }
  ::closedir(directory);
  return count;
}

// Both names go into the path without escaping, so a bad branch name such as ".." is sent exactly
// as given.
std::string bundlePath(const std::string& project, const std::string& branch = "main") {
  return "/zofta/v1/projects/" + project + "/branches/" + branch + "/bundle";
}

std::string download(TestServer& server, const std::string& path) {
  const auto reply = server.client().Get(path);
  EXPECT_TRUE(reply);
  EXPECT_EQ(reply->status, 200) << reply->body;
  EXPECT_EQ(reply->get_header_value("Content-Type"), kMediaType);
  return reply->body;
}

QJsonObject upload(TestServer& server, const std::string& path, const std::string& bundle, int status) {
  const auto reply = server.client().Post(path, bundle, kMediaType);
  EXPECT_TRUE(reply);
  EXPECT_EQ(reply->status, status) << reply->body;
  return jsonOf(reply->body);
}

TEST(HttpBundles, ABranchMovesBetweenTwoHostsFullThenIncremental) {
  TestServer source;
  TestServer target;
  const std::string project = makeProject(source.service(), 2);
  // The project is first created on the target under the source's id, because the same bundle path
  // is then used on both servers.
  ASSERT_EQ(target.client()
                .Post("/zofta/v1/projects/clone-target",
                      compact({{"projectId", QString::fromStdString(project)}, {"name", "copy"}}),
                      "application/json")
                ->status,
            200);
  const RevisionId firstHead = source.service().head(project, "main");
  // With no base in the query the bundle is the full one, and the target answers 201 because the
  // branch is new there.
  const QJsonObject created = upload(target, bundlePath(project), download(source, bundlePath(project)), 201);
  EXPECT_EQ(created["status"].toString(), "created");
  EXPECT_EQ(created["head"].toString().toStdString(), firstHead.toString());
  EXPECT_GT(created["objectsImported"].toInt(), 0);

  commitOn(source.service(), project, "main");
  const RevisionId secondHead = source.service().head(project, "main");
  // The base is the head the target has just received, so this bundle has to carry no more than
  // what came after it.
  const std::string incremental = download(source, bundlePath(project) + "?base=" + firstHead.toString());
  const QJsonObject forward = upload(target, bundlePath(project), incremental, 200);
  EXPECT_EQ(forward["status"].toString(), "fast_forward");
  EXPECT_EQ(target.service().head(project, "main"), secondHead);
  // Sending the same bundle again must change nothing. The whole object is compared, so an extra
  // or missing field fails as well.
  const QJsonObject again = upload(target, bundlePath(project), incremental, 200);
  EXPECT_EQ(again, (QJsonObject{{"head", QString::fromStdString(secondHead.toString())},
                                {"objectsImported", 0},
                                {"status", "up_to_date"}}));
  EXPECT_EQ(target.service().history(project, "main", 10, std::nullopt),
            source.service().history(project, "main", 10, std::nullopt));
}

TEST(HttpBundles, AnExhaustedBudgetAnswersStagingBusy) {
  const BundleLimits limits{1 << 20, 1000, 1 << 20};
  // The budget is 2 MiB, exactly two reservations of 1 MiB. Once both are held, even a single byte
  // is refused.
  auto budget = std::make_shared<TransferStagingBudget>(2u << 20);
  TestServer server(limits, budget);
  const std::string project = makeProject(server.service(), 1);
  const std::string unknown = "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b";
  std::optional<TransferStagingBudget::Reservation> first = budget->tryReserve(1 << 20);
  std::optional<TransferStagingBudget::Reservation> second = budget->tryReserve(1 << 20);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(budget->tryReserve(1));

  // The project is unknown, yet the answer is 503 and not 404: a download meets the staging check
  // before the project lookup. Uploads go the other way round, as the 404 below shows with the
  // budget still full.
  const RawReply busy =
      rawRequest(server.port(), "GET " + bundlePath(unknown) + " HTTP/1.1\r\nHost: x\r\n\r\n", 200);
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.headers.at("retry-after"), "1");
  EXPECT_EQ(busy.body, envelope("staging_busy", "revision bundle staging capacity exhausted"));
  EXPECT_FALSE(busy.closed);
  const RawReply upload = rawRequest(server.port(), post(bundlePath(project), "bundle"));
  EXPECT_EQ(upload.status, 503);
  EXPECT_TRUE(upload.closed);
  EXPECT_EQ(rawRequest(server.port(), post(bundlePath(unknown), "bundle")).status, 404);

  // Frees 1 MiB, enough for one download, while the first reservation stays held to the end of the
  // test.
  second.reset();
  EXPECT_EQ(server.client().Get(bundlePath(project))->status, 200);
  // The download's reservation goes when the server drops the finished reply's provider.
  for (int wait = 0; wait < 200 && budget->reservedBytes() != (1u << 20); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(budget->reservedBytes(), 1u << 20);
}

TEST(HttpBundles, FailedUploadsLeaveNoScratchFileSlotOrReservation) {
  const BundleLimits limits{1 << 20, 1000, 1 << 20};
  auto budget = std::make_shared<TransferStagingBudget>(4u << 20);
  TestServer server(limits, budget);
  const std::string project = makeProject(server.service(), 1);
  const std::string path = bundlePath(project, "incoming");
  // Taken after the server is running and the project exists, so what they keep open is part of
  // the baseline.
  const std::size_t descriptors = openDescriptors();
  struct Case {
    const char* name;
    std::string request;
    int status;
    std::string body;
    bool closed;
  };
  const std::string chunk(300000, 'b');
  std::string chunked = "POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 4; ++i) {
    // 493e0 is 300000 in hexadecimal. Three chunks make 900000 bytes and fit under the 1048576
    // limit; the fourth brings 1200000. No total is declared, so the excess shows only while the
    // body is being read.
    chunked += "493e0\r\n" + chunk + "\r\n";
  }
  chunked += "0\r\n\r\n";
  // The declared length of 1048577 is one byte over the limit and no body follows, so that refusal
  // must rest on the header alone. The last field tells whether the connection must close: it
  // stays open for the two bodies that are refused for their content, and closes for the oversized
  // ones and for a bad query or branch.
  const std::vector<Case> cases = {
      {"not a bundle", post(path, "not a bundle"), 400, "", false},
      {"empty", post(path, ""), 400, envelope("invalid_request", "empty revision bundle"), false},
      {"declared over the limit", "POST " + path + " HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413,
       envelope("transfer_too_large", "revision bundle exceeds transfer limit"), true},
      {"chunked past the limit", chunked, 413,
       envelope("transfer_too_large", "revision bundle exceeds transfer limit"), true},
      {"query string", post(path + "?base=x", "b"), 400,
       envelope("invalid_request", "revision-bundle upload does not accept query parameters"), true},
      {"bad branch", post(bundlePath(project, ".."), "b"), 400,
       envelope("invalid_request", "invalid branch name"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawReply reply = rawRequest(server.port(), c.request, 500);
    EXPECT_EQ(reply.status, c.status);
    // A case with no expected body checks the status but not the text.
    if (!c.body.empty()) {
      EXPECT_EQ(reply.body, c.body);
    }
    // Indexing adds an empty value when the header is absent, which then reads as not closed. This
    // is why reply is not const.
    EXPECT_EQ(reply.headers["connection"].find("close") != std::string::npos, c.closed);
    // Checked inside the loop, so a leak is reported under the case that caused it and cannot be
    // hidden by a later one.
    EXPECT_EQ(budget->reservedBytes(), 0u);
    EXPECT_EQ(server.service().pendingOperations(project), 0u);
    // The server closes its end of the connection a moment after the reply.
    for (int wait = 0; wait < 200 && openDescriptors() != descriptors; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(openDescriptors(), descriptors);
  }
  // The uploads that name a valid branch aim at "incoming", so its absence here shows that no
  // refused upload created it.
  EXPECT_EQ(server.service().listBranches(project), std::vector<std::string>{"main"});
}

TEST(HttpBundles, DownloadQueryIsChecked) {
  TestServer server;
  const std::string project = makeProject(server.service());
  const std::string head = server.service().head(project, "main").toString();
  // Qt turns missing keys into empty values, so a reply without an error message gives an empty
  // string. The check without a query relies on this to show that the download was accepted.
  const auto messageOf = [&](const std::string& query) {
    const auto reply = server.client().Get(bundlePath(project) + query);
    return jsonOf(reply->body)["error"].toObject()["message"].toString().toStdString();
  };
  EXPECT_EQ(messageOf("?base="), "base must be a revision UUIDv7");
  EXPECT_EQ(messageOf("?base=" + head + "&other=1"), "unknown revision-bundle query parameter");
  // The repeated value is the same valid head, so it is the repetition itself that is refused.
  EXPECT_EQ(messageOf("?base=" + head + "&base=" + head), "query parameter given more than once");
  EXPECT_EQ(messageOf("").size(), 0u);
  // A well-formed name with no such branch gives 404, unlike the malformed ".." in the upload
  // cases, which gives 400.
  EXPECT_EQ(server.client().Get(bundlePath(project, "nowhere"))->status, 404);
}

}  // namespace
}  // namespace velto::zofta::http::test
