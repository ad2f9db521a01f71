#pragma once

// Drafts over HTTP: a private database with one project, JSON requests with their replies, and
// the writer a test drives a draft with.

#include "http_test_support.h"

#include <velto/store/history_types.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velto::zofta::http::test {

struct Answer {
  int status = 0;  // 0: no reply
  QJsonObject body;
  std::string retryAfter;
  std::string text;
};

Answer getJson(const TestServer& server, const std::string& path);
Answer postJson(const TestServer& server, const std::string& path, const QJsonObject& body);
Answer postText(const TestServer& server, const std::string& path, const std::string& body);

std::string newId();
// The error message of a refusal, or "" for anything else.
std::string messageOf(const Answer& answer);

// Clocks a test moves by hand.
struct HandClock {
  std::atomic<std::uint64_t> wallMs{1'800'000'000'000};
  std::atomic<std::int64_t> steadyNs{1'000'000'000};

  LeaseClock leaseClock();
  void advance(std::chrono::milliseconds step);
};

// The holder of one draft's writer lease.
struct Writer {
  std::string draft;
  std::string session;
  std::string token;
  std::uint64_t generation = 0;

  QJsonObject fenced() const;  // sessionId, fencingToken, expectedGeneration
};

// A private database whose project's branch "main" has one revision (or none).
struct DraftServer {
  explicit DraftServer(LeaseClock clock = {}, bool born = true);

  std::filesystem::path draftDirectory(const std::string& draft) const;
  // A new draft of "main" at its head, created over HTTP; its reply.
  QJsonObject createDraft(const std::string& session, const std::optional<std::string>& id = std::nullopt);
  // A new draft with a lease of `seconds` for a fresh session.
  Writer openWriter(int seconds = 60);
  std::string lease(const std::string& draft, const std::string& session, int seconds = 60);
  // A plain save of `changes`; advances the writer's generation on success.
  Answer save(Writer& writer, const QJsonArray& changes);

  TestServer server;
  std::string projectId;
  std::string branchId;
  std::optional<RevisionId> head;
};

// Stands for a member left out.
inline constexpr const char* kAbsent = "<absent>";
// `body` with `key` set to `value`, or removed when `value` is `kAbsent`.
QJsonObject withMember(QJsonObject body, const char* key, const QJsonValue& value);

// A request that must be refused with its status and message.
struct Refusal {
  const char* name;
  QJsonObject body;
  int status;
  const char* message;
};
void expectRefusals(const TestServer& server, const std::string& path, const std::vector<Refusal>& refusals);

QJsonObject recordJson(const ModelKey& key, std::uint16_t kind, const std::string& payload);
ModelKey keyOf(std::uint8_t first, std::uint8_t last = 1);

}  // namespace velto::zofta::http::test
