// Many clients at once on many drafts: each answer is a success, a conflict or a "busy" refusal
// that says when to retry, and each draft's journal ends exactly as its writer was told. And what
// the server logs of failed draft requests: never a body, a session id or a fencing token.

#include "network_draft_support.h"

#include <velto/store/local_commit.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <thread>

namespace velto::zofta::http::test {
namespace {

bool allowed(const Answer& answer) {
  return answer.status == 200 || answer.status == 409 || (answer.status == 503 && answer.retryAfter == "1");
}

struct DraftWriter {
  Writer writer;
  ModelKey key{};
  QByteArray current;
  std::vector<std::string> answered;
  std::vector<std::string> commits;
};

TEST(DraftConcurrencyTest, SixteenWritersAndSixteenReadersGetOnlyAllowedAnswers) {
  DraftServer db;
  constexpr int kDrafts = 16;
  std::vector<ModelChange> entities;
  std::vector<DraftWriter> writers(kDrafts);
  for (int i = 0; i < kDrafts; ++i) {
    writers[std::size_t(i)].key = hydraulic::keyFromUuid(QUuid::fromString(QString::fromStdString(newId())));
    writers[std::size_t(i)].current = QByteArray("entity ") + QByteArray::number(i);
    entities.push_back({writers[std::size_t(i)].key,
                        ModelRecord{3, {}, hydraulic::bytesFromQByteArray(writers[std::size_t(i)].current)}});
  }
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "entities"};
  db.head = db.server.service().commitModel(db.projectId, "main", entities, metadata, db.head);
  for (DraftWriter& w : writers) {
    w.writer = db.openWriter(120);
  }
  const int writes = 24 * velto::test::testRounds(1);
  const int reads = 60 * velto::test::testRounds(1);
  std::vector<std::thread> clients;
  for (DraftWriter& w : writers) {
    clients.emplace_back([&db, &w, writes] {
      for (int n = 1; n <= writes; ++n) {
        Answer answer;
        std::string eventId;
        if (n % 8 == 0) {
          const std::string operation = newId();
          QJsonObject body = w.writer.fenced();
          body.insert("operationId", QString::fromStdString(operation));
          body.insert("draftId", QString::fromStdString(w.writer.draft));
          body.insert("expectedHead",
                      QString::fromStdString(getJson(db.server, "/zofta/v1/working-copies/" + w.writer.draft)
                                                 .body.value("baseRevision")
                                                 .toString()
                                                 .toStdString()));
          body.insert("author", author());
          body.insert("message", "concurrent");
          answer = postJson(db.server, "/zofta/v1/local-commits", body);
          if (answer.status == 200) {
            w.commits.push_back(operation);
          }
        } else {
          const QByteArray next = QByteArray::number(n) + "/" + w.current.left(40);
          answer = postJson(db.server, "/zofta/v1/working-copies/" + w.writer.draft + "/save-events",
                            entityEditBody(w.writer, w.key, w.current, next, &eventId));
          if (answer.status == 200) {
            w.answered.push_back(eventId);
            w.current = next;
            w.writer.generation += 1;
          }
        }
        EXPECT_TRUE(allowed(answer)) << answer.status << " " << answer.text;
        const Answer draft = getJson(db.server, "/zofta/v1/working-copies/" + w.writer.draft);
        if (draft.status == 200) {
          w.writer.generation = draft.body.value("generation").toString().toULongLong();
        }
      }
    });
  }
  for (int r = 0; r < kDrafts; ++r) {
    clients.emplace_back([&db, &writers, r, reads] {
      std::mt19937 random{std::uint32_t(r)};
      for (int n = 0; n < reads; ++n) {
        const Answer answer =
            n % 3 == 0 ? getJson(db.server, "/zofta/v1/working-copies?limit=5&projectId=" + db.projectId)
                       : getJson(db.server, "/zofta/v1/working-copies/" +
                                                writers[random() % writers.size()].writer.draft);
        EXPECT_TRUE(answer.status == 200 || (answer.status == 503 && answer.retryAfter == "1"))
            << answer.status << " " << answer.text;
      }
    });
  }
  for (std::thread& client : clients) {
    client.join();
  }
  ProjectService& service = db.server.service();
  for (const DraftWriter& w : writers) {
    std::vector<std::string> journalled;
    for (const std::string& operation : w.commits) {
      for (const WorkingCopyEvent& event : service.localCommitActionHistory(operation).actions) {
        journalled.push_back(event.eventId);
      }
    }
    for (const WorkingCopyEvent& event : service.workingCopy(w.writer.draft, true).events) {
      journalled.push_back(event.eventId);
    }
    EXPECT_EQ(journalled, w.answered) << w.writer.draft;
  }
  EXPECT_EQ(
      service.history(db.projectId, "main", 1000, std::nullopt).size(),
      2 + std::accumulate(writers.begin(), writers.end(), std::size_t(0),
                          [](std::size_t sum, const DraftWriter& w) { return sum + w.commits.size(); }));
}

// Standard error, sent to a file while it lives.
class CapturedStderr {
public:
  CapturedStderr() : dir_(velto::test::makeScratchDir("velto-http-log")), path_(dir_ / "stderr") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  ~CapturedStderr() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  void restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
  }
  velto::test::ScratchDir dir_;
  std::filesystem::path path_;
  int saved_ = -1;
};

TEST(DraftLogTest, FailedDraftRequestsLogNeitherBodiesNorSessionsNorTokens) {
  DraftServer db;
  Writer writer = db.openWriter();
  const std::string marker = "body-marker-7f3a";
  ASSERT_EQ(db.save(writer, {recordJson(keyOf(1), 3, marker)}).status, 200);
  // Damage the saved change set, so that reading the draft fails inside the store.
  for (const auto& entry : std::filesystem::directory_iterator(db.draftDirectory(writer.draft))) {
    if (entry.path().filename().string().starts_with("candidate-")) {
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << marker;
    }
  }
  std::string log;
  {
    CapturedStderr captured;
    Writer stale = writer;
    stale.token = newId();
    std::string eventId;
    const std::vector<Answer> answers = {
        db.save(writer, {recordJson(keyOf(2), 3, marker)}),
        db.save(stale, {recordJson(keyOf(2), 3, marker)}),
        postJson(db.server, "/zofta/v1/working-copies/" + writer.draft + "/save-events",
                 entityEditBody(writer, keyOf(1), QByteArray::fromStdString(marker), "after", &eventId)),
        getJson(db.server, "/zofta/v1/working-copies/" + writer.draft),
        postText(db.server, "/zofta/v1/working-copies/" + writer.draft + "/save",
                 "{\"sessionId\":\"" + writer.session + "\",\"fencingToken\":\"" + writer.token + "\",\"" +
                     marker),
    };
    for (const Answer& answer : answers) {
      EXPECT_NE(answer.status, 200) << answer.text;
      EXPECT_EQ(answer.text.find(writer.token), std::string::npos);
    }
    log = captured.text();
  }
  EXPECT_NE(log.find("VELTO database request failed"), std::string::npos) << log;
  for (const std::string& secret : {writer.session, writer.token, marker}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
  }
}

}  // namespace
}  // namespace velto::zofta::http::test

namespace velto::zofta::http::test {
namespace {

using namespace std::chrono_literals;

// Strangers on loopback holding connections open: each sends a byte of a never-ending head now
// and then, and opens a new connection whenever the server drops one.
class SlowStrangers {
public:
  SlowStrangers(int port, int count) : port_(port), sockets_(static_cast<std::size_t>(count), -1) {
    thread_ = std::thread([this] { run(); });
  }
  ~SlowStrangers() {
    running_ = false;
    thread_.join();
    for (int sock : sockets_) {
      if (sock >= 0) {
        ::close(sock);
      }
    }
  }
  int reconnects() const { return reconnects_.load(); }

private:
  void run() {
    const std::string head = "GET /zofta/v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    std::vector<std::size_t> sent(sockets_.size(), 0);
    for (std::uint64_t tick = 0; running_; ++tick) {
      for (std::size_t i = 0; i < sockets_.size() && running_; ++i) {
        int& sock = sockets_[i];
        char byte = 0;
        if (sock >= 0 && ::recv(sock, &byte, 1, MSG_DONTWAIT) == 0) {
          ::close(sock);
          sock = -1;
        }
        if (sock < 0) {
          sock = connectTo("127.0.0.1", port_);
          sent[i] = 0;
          ++reconnects_;
        }
        // One byte every 500 ms, the connections staggered over the ticks.
        if (sock >= 0 && (tick + i) % 10 == 0) {
          const char next = sent[i] < head.size() ? head[sent[i]] : 'a';
          if (::send(sock, &next, 1, MSG_NOSIGNAL) != 1) {
            ::close(sock);
            sock = -1;
          } else {
            ++sent[i];
          }
        }
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  int port_;
  std::vector<int> sockets_;
  std::atomic<bool> running_{true};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

TEST(DraftConcurrencyTest, SlowConnectionsNeverStallTheApplicationsOwnRequests) {
  DraftServer db;
  // The strangers' heads never time out while the test runs: a request stuck behind them would
  // go unanswered (the client gives up after 30 s) instead of being served once one of them is
  // dropped.
  db.server.server().setHeadDeadlineForTesting(std::chrono::hours(1));
  Writer writer = db.openWriter();
  SlowStrangers strangers(db.server.port(), 400);
  std::this_thread::sleep_for(500ms);  // let them take what they can
  const int rounds = 5 * velto::test::testRounds(1);
  for (int round = 1; round <= rounds; ++round) {
    const Answer saved = db.save(writer, {recordJson(keyOf(1), 3, "round " + std::to_string(round))});
    ASSERT_EQ(saved.status, 200) << saved.text;
    const Answer read = getJson(db.server, "/zofta/v1/working-copies/" + writer.draft);
    ASSERT_EQ(read.status, 200) << read.text;
    EXPECT_EQ(read.body.value("generation"), QJsonValue(QString::number(writer.generation)));
  }
  // The server bounded the strangers: it dropped the connections beyond its slow slots, which
  // come back again and again.
  for (int tick = 0; tick < 600 && strangers.reconnects() <= 400; ++tick) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(strangers.reconnects(), 400);
}

}  // namespace
}  // namespace velto::zofta::http::test
