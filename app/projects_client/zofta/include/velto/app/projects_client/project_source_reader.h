#pragma once

// Reads one database's whole catalogue over its JSON HTTP API (repository identity, project
// list, every project's revision graph page by page) into one validated snapshot. GET only, one
// request at a time, GUI thread. Every reply is checked before the next request; any violation
// ends the load with one message and an empty snapshot.

#include "velto/app/projects_client/project_server_profile.h"
#include "velto/app/projects_client/source_snapshot.h"
#include "velto/app/projects_client/zofta_request_timeouts.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace velto::app {

class ProjectSourceReader : public QObject {
public:
  using RequestSender = std::function<QNetworkReply*(const QNetworkRequest&)>;
  using Completion = std::function<void(const SourceSnapshot& snapshot, const QString& error)>;

  // Without a sender the reader sends through a network manager of its own.
  explicit ProjectSourceReader(QObject* parent = nullptr, RequestSender requestSender = {});
  ~ProjectSourceReader() override;

  ProjectSourceReader(const ProjectSourceReader&) = delete;
  ProjectSourceReader& operator=(const ProjectSourceReader&) = delete;

  // Abandons any load in progress, then reads the profile's database. `done` is called exactly
  // once unless the load is cancelled or replaced first; it may be called before load returns.
  void load(const ProjectServerProfile& profile, Completion done);
  // Abandons the load in progress without calling its completion.
  void cancel();
  bool isLoading() const { return static_cast<bool>(pendingCallback); }

  void setTimeouts(const ZoftaRequestTimeouts& timeouts) { this->timeouts = timeouts; }

  // Checks the reply body of the current stage and merges what it accepts; false with the
  // message otherwise. Public so that the document rules can be driven without a network.
  bool processRestDocument(const QByteArray& body, QString* message);
  // Stage 0 repository, 1 project list, 2 revision graphs.
  qint32 currentStage() const { return stage; }
  const QList<SourceProject>& readProjects() const { return projects; }

private:
  void nextRestRequest(quint64 forGeneration);
  void handleReply(QNetworkReply* reply, quint64 forGeneration);
  void complete(quint64 forGeneration, const QString& error);
  QString requestPath() const;
  void resetLoadState();

  bool processRepository(const QJsonObject& document, QString* message);
  bool processProjectList(const QJsonObject& document, QString* message);
  bool processGraphPage(const QJsonObject& document, QString* message);

  RequestSender requestSender;
  std::unique_ptr<QNetworkAccessManager> networkManager;
  QPointer<QNetworkReply> activeReply;
  Completion pendingCallback;
  ProjectServerProfile profile;
  QString repositoryId;
  QList<SourceProject> projects;
  qint32 stage = 0;
  qint32 projectIndex = 0;
  qint32 branchTotal = 0;
  qint32 revisionTotal = 0;
  QString cursor;
  QSet<QString> seenCursors;
  QHash<QString, qint32> revisionIndex;
  quint64 generation = 0;
  ZoftaRequestTimeouts timeouts;
};

// The structural check of one project's complete graph: canonical identities, unique branch
// names and ids, HEADs, forks and parents that name revisions of the project with their record
// hashes, forks among their HEAD's ancestors, and no cycle.
bool validateCompleteGraph(const SourceProject& project);

}  // namespace velto::app
