#pragma once

// Changes a database's catalogue, one write at a time. Before each write a fresh identity check
// of the database (repository id, role, model codec) runs, and the write carries the verified
// repository id so that the database refuses it when the repository behind the endpoint changed
// in between. GUI thread only.

#include "velto/app/projects_client/project_server_profile.h"
#include "velto/app/projects_client/zofta_connection.h"
#include "velto/app/projects_client/zofta_request_timeouts.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto::app {

class ProjectSourceWriter : public QObject {
public:
  enum Operation : qint32 { Project = 0, Branch = 1, UnbornBranch = 2 };

  using ConnectionFactory = std::function<std::shared_ptr<ZoftaConnection>(const ProjectServerProfile&)>;
  // (result, error): success has an empty error, failure an empty result.
  using Completion = std::function<void(const QString& result, const QString& error)>;
  using ReplyHandler = std::function<void(QNetworkReply* reply)>;

  // Without a factory, remote databases are reached directly unless they name a WireGuard profile.
  explicit ProjectSourceWriter(QObject* parent = nullptr, ConnectionFactory connectionFactory = {});
  ~ProjectSourceWriter() override;

  ProjectSourceWriter(const ProjectSourceWriter&) = delete;
  ProjectSourceWriter& operator=(const ProjectSourceWriter&) = delete;

  bool isBusy() const { return busy; }
  void setTimeouts(const ZoftaRequestTimeouts& timeouts) { this->timeouts = timeouts; }

  // Creations; `done` receives the new project's or branch's id.
  void createProject(const ProjectServerProfile& profile, const QString& name, Completion done);
  void createBranch(const ProjectServerProfile& profile, const QString& projectId, const QString& name,
                    const QString& sourceBranchId, const QString& revisionId, Completion done);
  void createUnbornBranch(const ProjectServerProfile& profile, const QString& projectId, const QString& name,
                          const QStringList& tags, const QString& description, Completion done);

  // Conditional changes: each carries the value last seen, for the database to compare.
  void renameProject(const ProjectServerProfile& profile, const QString& projectId,
                     const QString& expectedName, const QString& newName, Completion done);
  void deleteBranch(const ProjectServerProfile& profile, const QString& projectId, const QString& branchId,
                    const QString& expectedHead, Completion done);
  void truncateBranch(const ProjectServerProfile& profile, const QString& projectId, const QString& branchId,
                      const QString& expectedHead, const QString& firstRemoved, Completion done);
  void updateBranchProperties(const ProjectServerProfile& profile, const QString& projectId,
                              const QString& branchId, const QString& expectedName, const QString& newName,
                              const QStringList& tags, const QString& description, Completion done);
  void updateRevisionMessage(const ProjectServerProfile& profile, const QString& projectId,
                             const QString& revisionId, const QString& expectedMessage,
                             const QString& newMessage, Completion done);

private:
  void start(const ProjectServerProfile& profile, Operation operation, const QString& projectId,
             const QString& name, const QString& sourceBranchId, const QString& revisionId,
             const QStringList& tags, const QString& description, Completion done);
  void destructiveWrite(const ProjectServerProfile& profile, const QString& path, const QJsonObject& body,
                        Completion done);
  void patchProperties(const ProjectServerProfile& profile, const QString& path, const QJsonObject& body,
                       const QString& identityKey, const QString& expectedIdentity, Completion done);
  // The admission steps the conditional writes share; false when `done` was called.
  bool admit(const ProjectServerProfile& profile, const Completion& done, QString* baseUrl,
             const std::function<QString()>& ownTests = {});
  void accept(Completion done);

  void sendPinned(const ProjectServerProfile& profile, const QString& baseUrl, const QByteArray& verb,
                  const QString& path, const QJsonObject& body, ReplyHandler onReply);
  void checkIdentity(QNetworkReply* reply, const ProjectServerProfile& profile, const QString& base,
                     const QByteArray& verb, const QString& path, const QJsonObject& body,
                     const ReplyHandler& onReply);
  void sendWrite(const ProjectServerProfile& profile, const QString& base, const QByteArray& verb,
                 const QString& path, const QJsonObject& body, const ReplyHandler& onReply);
  void watch(QNetworkReply* reply, int milliseconds);
  void release(QNetworkReply* reply);
  void finish(const QString& result, const QString& error);

  void handleCreation(QNetworkReply* reply, Operation operation, const QString& name, const QString& newId,
                      const QStringList& tags, const QString& description);
  void handleRename(QNetworkReply* reply, const QString& projectId, const QString& newName);
  void handleDestructive(QNetworkReply* reply);
  void handlePatch(QNetworkReply* reply, const QString& identityKey, const QString& expectedIdentity);

  ConnectionFactory connectionFactory;
  std::shared_ptr<ZoftaConnection> connection;
  QNetworkAccessManager* networkManager = nullptr;
  QPointer<QNetworkReply> activeReply;
  Completion pendingCallback;
  bool busy = false;
  ZoftaRequestTimeouts timeouts;
};

}  // namespace velto::app
