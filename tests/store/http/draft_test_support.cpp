/*
 * Sends JSON requests to a test server and turns its replies into plain Answer values that tests
 * can compare. The DraftServer constructor makes the project and looks up its branch before any
 * draft exists. From there the calls build on one another: createDraft gives the id that lease
 * needs, and lease gives the token that save sends through the Writer. The Writer carries the
 * shared state, as a successful save stores the generation that the next save sends as expected.
 */
#include "draft_test_support.h"

#include "model_change_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velto::zofta::http::test {
namespace {

// A request that got no response returns the default Answer, so the caller's status check fails on
// 0 instead of reading a missing response.
Answer answerOf(const httplib::Result& result) {
  Answer answer;
  if (!result) {
    return answer;
  }
  answer.status = result->status;
  answer.text = result->body;
  answer.body = jsonOf(result->body);
  answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

}  // namespace

Answer getJson(const TestServer& server, const std::string& path) {
  httplib::Client client = server.client();
  return answerOf(client.Get(path));
}

// The body goes out exactly as given, so a test can send text that is not JSON under a JSON
// content type.
Answer postText(const TestServer& server, const std::string& path, const std::string& body) {
  httplib::Client client = server.client();
  return answerOf(client.Post(path, body, "application/json"));
}

Answer postJson(const TestServer& server, const std::string& path, const QJsonObject& body) {
  return postText(server, path, compact(body));
}

std::string newId() {
  return UuidV7::generate().toString();
}

// A missing or mistyped member becomes an empty object or string at each step, so the chain needs
// no checks of its own.
std::string messageOf(const Answer& answer) {
  return answer.body.value("error").toObject().value("message").toString().toStdString();
}

// Both functions capture this, so the HandClock must outlive whatever holds the returned clock;
// declare it before the server.
LeaseClock HandClock::leaseClock() {
  return LeaseClock{
      [this] { return wallMs.load(); },
      [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steadyNs.load())); }};
}

// Both clocks move by the same step: 1500 ms adds 1500 to wallMs and 1500000000 to steadyNs. They
// are two separate atomic additions, so a concurrent reader can see one moved before the other.
void HandClock::advance(std::chrono::milliseconds step) {
  wallMs += static_cast<std::uint64_t>(step.count());
  steadyNs += std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
}

// The generation travels as decimal text, which keeps all 64 bits; a JSON number held as a double
// is exact only up to 2^53.
QJsonObject Writer::fenced() const {
  return QJsonObject{{"sessionId", QString::fromStdString(session)},
                     {"fencingToken", QString::fromStdString(token)},
                     {"expectedGeneration", QString::number(qulonglong(generation))}};
}

DraftServer::DraftServer(LeaseClock clock, bool born)
    : server({33554432, 100000, 8388608}, nullptr, 4, std::move(clock)) {
  ProjectService& service = server.service();
  service.configureRepositoryRole(RepositoryRole::Private);
  if (born) {
    projectId = makeProject(service);
    head = service.head(projectId, "main");
  } else {
    // head stays empty here, and createDraft then sends a null baseRevision.
    projectId = service.createUnbornProject("network").id;
  }
  branchId = service.branchId(projectId, "main")->toString();
}

std::filesystem::path DraftServer::draftDirectory(const std::string& draft) const {
  return server.root() / "db" / "working-copies" / draft;
}

QJsonObject DraftServer::createDraft(const std::string& session, const std::optional<std::string>& id) {
  QJsonObject body{
      {"projectId", QString::fromStdString(projectId)},
      {"branchId", QString::fromStdString(branchId)},
      {"baseRevision", head ? QJsonValue(QString::fromStdString(head->toString())) : QJsonValue()},
      {"sessionId", QString::fromStdString(session)}};
  if (id) {
    body.insert("id", QString::fromStdString(*id));
  }
  const Answer answer = postJson(server, "/zofta/v1/working-copies", body);
  // A non-fatal check, since a fatal one cannot be used in a function that returns a value; after
  // a refusal the caller gets the error body.
  EXPECT_EQ(answer.status, 201) << answer.text;
  return answer.body;
}

std::string DraftServer::lease(const std::string& draft, const std::string& session, int seconds) {
  const Answer answer = postJson(server, "/zofta/v1/working-copies/" + draft + "/lease",
                                 {{"sessionId", QString::fromStdString(session)}, {"seconds", seconds}});
  EXPECT_EQ(answer.status, 200) << answer.text;
  return answer.body.value("token").toString().toStdString();
}

Writer DraftServer::openWriter(int seconds) {
  Writer writer;
  writer.session = newId();
  writer.draft = createDraft(writer.session).value("id").toString().toStdString();
  writer.token = lease(writer.draft, writer.session, seconds);
  return writer;
}

Answer DraftServer::save(Writer& writer, const QJsonArray& changes) {
  QJsonObject body = writer.fenced();
  body.insert("changes", changes);
  const Answer answer = postJson(server, "/zofta/v1/working-copies/" + writer.draft + "/save", body);
  // A refused save leaves the generation alone, so the writer can try again with the same
  // expectation.
  if (answer.status == 200) {
    writer.generation = answer.body.value("generation").toString().toULongLong();
  }
  return answer;
}

QJsonObject withMember(QJsonObject body, const char* key, const QJsonValue& value) {
  // The marker is compared as a JSON string, so the text of kAbsent itself cannot be sent as a
  // value. body is a copy, and the caller's object stays as it was.
  if (value == QJsonValue(kAbsent)) {
    body.remove(key);
  } else {
    body.insert(key, value);
  }
  return body;
}

void expectRefusals(const TestServer& server, const std::string& path, const std::vector<Refusal>& refusals) {
  for (const Refusal& refusal : refusals) {
    const Answer answer = postJson(server, path, refusal.body);
    EXPECT_EQ(answer.status, refusal.status) << refusal.name << ": " << answer.text;
    EXPECT_EQ(messageOf(answer), refusal.message) << refusal.name;
  }
}

QJsonObject recordJson(const ModelKey& key, std::uint16_t kind, const std::string& payload) {
  return detail::modelChangeJson({key, ModelRecord{kind, {}, Bytes(payload.begin(), payload.end())}});
}

// The bytes between first and last stay zero: keyOf(2) gives 2, fourteen zeros, then the default
// 1.
ModelKey keyOf(std::uint8_t first, std::uint8_t last) {
  ModelKey key{};
  key[0] = first;
  key[15] = last;
  return key;
}

}  // namespace velto::zofta::http::test
