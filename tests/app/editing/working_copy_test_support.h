#pragma once

// What the working-copy client tests share: the real embedded database on 127.0.0.1 with a
// project and a branch, a scripted database that answers canned replies (its identity check
// included), and a wait for one completion on the event loop.

#include <velto/app/editing/personal_working_copy_client.h>

#include "local_http_server.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace velto::app::test {

// Runs the event loop until `done` holds; fails the test after 20 s.
void waitUntil(const std::function<bool()>& done);

// Calls `start` with a completion that stores its arguments, and waits for it.
template <typename... Args, typename Start>
std::tuple<std::decay_t<Args>...> await(Start start) {
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  start([&result](Args... args) { result.emplace(args...); });
  waitUntil([&] { return result.has_value(); });
  return result ? *result : std::tuple<std::decay_t<Args>...>();
}

// One private database, started once per test program, with a project and a branch of its own.
struct EmbeddedDatabase {
  PersonalRepositoryTarget target;
  QString projectId;
  QString branchId;
};
const EmbeddedDatabase& embeddedDatabase();
// A private database of its own in `directory`, with one project and its unborn branch "work".
EmbeddedDatabase startEmbeddedDatabase(const QString& directory);
// Another private database of its own, with nothing in it.
const PersonalRepositoryTarget& otherEmbeddedDatabase();
// The same database reached through `endpoint` instead (a proxy in front of it).
PersonalRepositoryTarget through(PersonalRepositoryTarget target, const std::string& endpoint);
int portOf(const PersonalRepositoryTarget& target);

// A new draft of the embedded database's branch under a live lease of 90 s, its first network
// initialised.
struct LeasedDraft {
  QString id;
  QString session;
  QString token;
  QString generation;
  model::NetworkHydraulic network;  // as the draft holds it
};
LeasedDraft leasedDraft(PersonalWorkingCopyClient& client, const QString& branchId = QString(),
                        const EmbeddedDatabase& database = embeddedDatabase());
// The draft's network and its saved journal's frames (oldest first) as the database keeps them.
model::NetworkHydraulic savedDraftNetwork(PersonalWorkingCopyClient& client,
                                          const PersonalRepositoryTarget& target, const QString& draftId,
                                          const QString& networkId);
QList<QByteArray> savedDraftFrames(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                                   const QString& draftId);
// A new branch without commits in the embedded database's project, named `name`; its id.
QString unbornBranch(PersonalWorkingCopyClient& client, const QString& name,
                     const EmbeddedDatabase& database = embeddedDatabase());

// The record changes and membership of a frame on a network, which then takes it.
struct PreparedFrame {
  QByteArray frame;
  QList<PersonalWorkingCopyChange> changes;
  QList<HydraulicDraftMembershipEdit> membership;
};
PreparedFrame prepared(model::NetworkHydraulic& network, const QByteArray& frame);
// The frame's transaction UUID as text.
QString transactionText(const QByteArray& frame);

// The tracking reply of a private database with the given identity and our fingerprint.
std::string trackingReply(const QString& repositoryId, const QString& role = QStringLiteral("private"),
                          bool withFingerprint = true);

// A database whose replies the test chooses per method and path (path without the query); the
// identity check is answered for `repositoryId` unless the test scripts it. Unscripted paths
// answer 404 without a body.
class ScriptedDatabase {
public:
  ScriptedDatabase();

  PersonalRepositoryTarget target() const;
  const QString& repositoryId() const { return repositoryId_; }
  // Replies are used in order; the last one keeps answering.
  void script(const std::string& method, const std::string& path, std::vector<map::test::Reply> replies);
  // The same for every path that starts with `prefix` and has no script of its own.
  void scriptPrefix(const std::string& method, const std::string& prefix,
                    std::vector<map::test::Reply> replies);
  int count(const std::string& method, const std::string& path) const;
  std::vector<map::test::RecordedRequest> requests() const { return server_->requests(); }

private:
  map::test::Reply answer(const map::test::RecordedRequest& request);

  QString repositoryId_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<map::test::Reply>> replies_;
  std::map<std::pair<std::string, std::string>, std::vector<map::test::Reply>> prefixReplies_;
  std::unique_ptr<map::test::LocalHttpServer> server_;
};

map::test::Reply jsonReply(const QJsonObject& object, int status = 200);
map::test::Reply errorReply(int status, const QString& code, const QString& message);

// A valid draft object as the database writes it.
QJsonObject draftJson(const QString& id, const QString& generation, const QString& sessionId = {});

}  // namespace velto::app::test
