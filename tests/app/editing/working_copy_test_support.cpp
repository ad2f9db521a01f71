#include "working_copy_test_support.h"

#include "embedded_access.h"

#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace velto::app::test {

// EXPECT does not leave the caller, so after a timeout await goes on and hands back a tuple of
// default-constructed values.
void waitUntil(const std::function<bool()>& done) {
  EXPECT_TRUE(QTest::qWaitFor(done, 20000)) << "no completion within 20 s";
}

namespace {

PersonalRepositoryTarget startPrivateDatabase(const QString& directory) {
  velto::test::forwardEmbeddedCredentials();
  PersonalRepositoryTarget target;
  QString repositoryId;
  QString error;
  // The call fills repositoryId or error through its pointers; an empty endpoint is what counts as
  // failure here, and the target is then still returned with that empty endpoint.
  const QString endpoint = map_server::embeddedZoftaEndpoint(directory, true, &repositoryId, &error);
  EXPECT_FALSE(endpoint.isEmpty()) << error.toStdString();
  target.kind = PersonalRepositoryTarget::Local;
  target.localPath = directory;
  target.profile = {endpoint, repositoryId};
  return target;
}

}  // namespace

EmbeddedDatabase startEmbeddedDatabase(const QString& directory) {
  EmbeddedDatabase database;
  database.target = startPrivateDatabase(directory);

  PersonalWorkingCopyClient client;
  // The template arguments are the completion's parameter types. await stores decayed copies of
  // them, so project and projectError stay valid after the callback's own references are gone.
  const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(
        database.target, "POST", QStringLiteral("/projects"),
        {{QStringLiteral("name"), QStringLiteral("client tests")}, {QStringLiteral("unborn"), true}}, done);
  });
  EXPECT_TRUE(projectError.isEmpty()) << projectError.toStdString();
  database.projectId = project.value(QLatin1String("id")).toString();
  // The id is chosen here and sent with the request, so the reply can be checked against it below.
  database.branchId = ZoftaIdentity::newUuidV7();
  const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(database.target, "POST", QStringLiteral("/projects/%1/branches").arg(database.projectId),
                   {{QStringLiteral("name"), QStringLiteral("work")},
                    {QStringLiteral("unborn"), true},
                    {QStringLiteral("id"), database.branchId}},
                   done);
  });
  EXPECT_TRUE(branchError.isEmpty()) << branchError.toStdString();
  EXPECT_EQ(branch.value(QLatin1String("branchId")).toString(), database.branchId);
  return database;
}

// Function-local statics start the database on the first call and share it with every later
// caller, so what one test stores there is still present for the next. The directory is declared
// first because its path is needed to start the database.
const EmbeddedDatabase& embeddedDatabase() {
  static QTemporaryDir directory;
  static const EmbeddedDatabase database = startEmbeddedDatabase(directory.path());
  return database;
}

const PersonalRepositoryTarget& otherEmbeddedDatabase() {
  static QTemporaryDir directory;
  static const PersonalRepositoryTarget target = startPrivateDatabase(directory.path());
  return target;
}

// The target is taken by value, so the caller's copy keeps its endpoint. Kind, local path and
// repository id stay as they were, and only the address differs.
PersonalRepositoryTarget through(PersonalRepositoryTarget target, const std::string& endpoint) {
  target.profile.endpoint = QString::fromStdString(endpoint);
  return target;
}

// QUrl gives -1 when the endpoint names no port.
int portOf(const PersonalRepositoryTarget& target) {
  return QUrl(target.profile.endpoint).port();
}

// Returns the id generated here, not one read from the reply, so the caller gets an id even when
// the request failed and the failure was recorded.
QString unbornBranch(PersonalWorkingCopyClient& client, const QString& name,
                     const EmbeddedDatabase& database) {
  const QString branchId = ZoftaIdentity::newUuidV7();
  const auto [branch, error] = await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(
        database.target, "POST", QStringLiteral("/projects/%1/branches").arg(database.projectId),
        {{QStringLiteral("name"), name}, {QStringLiteral("unborn"), true}, {QStringLiteral("id"), branchId}},
        done);
  });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return branchId;
}

LeasedDraft leasedDraft(PersonalWorkingCopyClient& client, const QString& branchId,
                        const EmbeddedDatabase& database) {
  const auto [draft, createError] = await<const PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
    // An empty branchId, the default argument, selects the branch made together with the database.
    client.create(database.target, database.projectId, branchId.isEmpty() ? database.branchId : branchId,
                  QString(), done);
  });
  EXPECT_TRUE(createError.isEmpty()) << createError.toStdString();
  LeasedDraft leased{draft.id, draft.sessionId, {}, {}, {}};
  const auto [lease, leaseError] =
      await<const PersonalWorkingCopyLease&, const QString&>([&, &draft = draft](auto done) {
        // The init-capture gives the structured binding a name of its own, since C++17 does not
        // let a lambda capture a structured binding directly.
        client.acquireLease(database.target, draft.id, draft.sessionId, 90, done);
      });
  EXPECT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  leased.token = lease.token;
  leased.network.uuid = model::createUuidV7();
  const auto [initialized, initError] =
      await<const PersonalWorkingCopyInfo&, const QString&>([&, &draft = draft, &lease = lease](auto done) {
        // Initialising needs the session, the token and the generation handed out with the lease,
        // so it cannot come before acquireLease.
        client.initializeEmptyNetwork(database.target, draft.id, leased.session, leased.token,
                                      lease.generation, leased.network.uuid.toString(QUuid::WithoutBraces),
                                      QStringLiteral("zone"), done);
      });
  EXPECT_TRUE(initError.isEmpty()) << initError.toStdString();
  // The generation kept is the one from the initialise reply, not the lease's earlier one, so the
  // caller's next request starts from the state after initialisation.
  leased.generation = initialized.generation;
  const auto [network, generation, loadError] =
      await<const model::NetworkHydraulic&, const QString&, const QString&>([&, &draft = draft](auto done) {
        // Until here leased.network holds just a uuid. Loading it back replaces it with the
        // network as the database stored it, which tests can then edit and compare.
        client.loadDraftNetwork(database.target, draft.id, leased.network.uuid.toString(QUuid::WithoutBraces),
                                done);
      });
  EXPECT_TRUE(loadError.isEmpty()) << loadError.toStdString();
  leased.network = network;
  return leased;
}

model::NetworkHydraulic savedDraftNetwork(PersonalWorkingCopyClient& client,
                                          const PersonalRepositoryTarget& target, const QString& draftId,
                                          const QString& networkId) {
  const auto [network, generation, error] =
      await<const model::NetworkHydraulic&, const QString&, const QString&>(
          [&](auto done) { client.loadDraftNetwork(target, draftId, networkId, done); });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return network;
}

QList<QByteArray> savedDraftFrames(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                                   const QString& draftId) {
  // Reopening asks the database for the draft again, so the frames come from its saved events and
  // not from anything the test still holds.
  const auto [saved, error] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.reopen(target, draftId, done); });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  QList<QByteArray> frames;
  for (const PersonalWorkingCopyEvent& event : saved.events) {
    frames.append(event.payload);
  }
  return frames;
}

// The network is changed by the call, so frames must be prepared in the order they were made: the
// second is worked out against a network that already contains the first.
PreparedFrame prepared(model::NetworkHydraulic& network, const QByteArray& frame) {
  PreparedFrame result{frame, {}, {}};
  QString error;
  EXPECT_TRUE(HydraulicDraftEventAdapter::prepareWithMembership(frame, network, result.changes,
                                                                result.membership, &error))
      << error.toStdString();
  return result;
}

// Needs a frame that decodes, because the decoded transaction is dereferenced directly.
QString transactionText(const QByteArray& frame) {
  return model::ModelEditTransactionCodec::decode(frame)->transactionUuid.toString(QUuid::WithoutBraces);
}

// Without the fingerprint the key is absent altogether, not present with an empty value.
std::string trackingReply(const QString& repositoryId, const QString& role, bool withFingerprint) {
  QJsonObject object{{QStringLiteral("repositoryId"), repositoryId}, {QStringLiteral("role"), role}};
  if (withFingerprint) {
    object.insert(QStringLiteral("modelCodecFingerprint"), ModelCodecCompatibility::fingerprint());
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

map::test::Reply jsonReply(const QJsonObject& object, int status) {
  return {status, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json"};
}

// For example, errorReply(409, "conflict", "taken") gives status 409 with the body
// {"error":{"code":"conflict","message":"taken"}}.
map::test::Reply errorReply(int status, const QString& code, const QString& message) {
  return jsonReply({{QStringLiteral("error"),
                     QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}},
                   status);
}

// The handler captures this and reads the mutex and the reply maps. server_ is declared last in
// the class, so it is built after them and destroyed before them; moving it up would let the
// handler outlive the state it uses.
ScriptedDatabase::ScriptedDatabase()
    : repositoryId_(ZoftaIdentity::newUuidV7()),
      server_(std::make_unique<map::test::LocalHttpServer>(
          [this](const map::test::RecordedRequest& request) { return answer(request); })) {}

PersonalRepositoryTarget ScriptedDatabase::target() const {
  PersonalRepositoryTarget target;
  target.kind = PersonalRepositoryTarget::Remote;
  target.profile = {QStringLiteral("http://127.0.0.1:%1").arg(server_->port()), repositoryId_};
  return target;
}

// Replaces any earlier script for the same method and path, including replies not yet used. An
// empty list acts like no script, and the request falls through to the later rules in answer. The
// lock is the one answer holds while it picks a reply.
void ScriptedDatabase::script(const std::string& method, const std::string& path,
                              std::vector<map::test::Reply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[{method, path}] = std::move(replies);
}

void ScriptedDatabase::scriptPrefix(const std::string& method, const std::string& prefix,
                                    std::vector<map::test::Reply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixReplies_[{method, prefix}] = std::move(replies);
}

// Compares the whole path, so requests answered through a prefix script are counted under their
// own full path, not under the prefix.
int ScriptedDatabase::count(const std::string& method, const std::string& path) const {
  int n = 0;
  for (const map::test::RecordedRequest& request : server_->requests()) {
    n += request.method == method && request.path == path ? 1 : 0;
  }
  return n;
}

namespace {

// The next of the scripted replies; the last keeps answering.
map::test::Reply nextReply(std::vector<map::test::Reply>& replies) {
  // The list must not be empty, which both callers check first. With replies 503 and 200, the
  // first call returns 503 and removes it; the second and later calls return 200. The reply is
  // copied before the erase, which would otherwise destroy it.
  const map::test::Reply reply = replies.front();
  if (replies.size() > 1) {
    replies.erase(replies.begin());
  }
  return reply;
}

}  // namespace

// Tries the exact script, then the prefixes, then the built-in identity reply, then 404. Because
// scripts come first, a test can override the identity check by scripting its path.
map::test::Reply ScriptedDatabase::answer(const map::test::RecordedRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = replies_.find({request.method, request.path});
  if (found != replies_.end() && !found->second.empty()) {
    return nextReply(found->second);
  }
  // Prefixes are tried in map order, not longest first. With "/a" and "/a/b" scripted for one
  // method, a request for "/a/b/c" is answered by "/a", and since nextReply never empties a list,
  // "/a/b" gets no turn.
  for (auto& [key, replies] : prefixReplies_) {
    if (key.first == request.method && request.path.rfind(key.second, 0) == 0 && !replies.empty()) {
      return nextReply(replies);
    }
  }
  if (request.path == "/zofta/v1/repository/tracking") {
    return {200, trackingReply(repositoryId_), "application/json"};
  }
  return {404, {}, {}};
}

// Project and branch ids are new on each call, so two objects for the same draft id differ in
// them. A test that needs a stable session must pass sessionId, as an empty one is also replaced
// by a new id.
QJsonObject draftJson(const QString& id, const QString& generation, const QString& sessionId) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("projectId"), ZoftaIdentity::newUuidV7()},
          {QStringLiteral("branchId"), ZoftaIdentity::newUuidV7()},
          {QStringLiteral("baseRevision"), QJsonValue(QJsonValue::Null)},
          {QStringLiteral("sessionId"), sessionId.isEmpty() ? ZoftaIdentity::newUuidV7() : sessionId},
          {QStringLiteral("generation"), generation},
          {QStringLiteral("dirty"), true}};
}

}  // namespace velto::app::test
