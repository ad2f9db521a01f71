#pragma once

// The revision network summary and the one-network read of an immutable revision, as the
// Projects page's network block uses them. Serves `ProjectsWidget::refreshNetworkSummary`,
// `refreshCommittedNetworkSummary` and `displayNetworkSummary` (the summary is checked member by
// member by `interpretNetworkSummary`), `fetchInspectedNetwork` (`validateNetworkRead`) and the
// export of a revision (`exportSelectedRevision…`, through the same read).
//
// Remote reads go through the source's own `ZoftaConnection` (so a database behind a tunnel is
// reached only through it) with a transfer time-out; only local databases use a plain network
// access manager. Every reply is untrusted: identifiers must be canonical UUIDv7 texts and a
// network image is taken only when its base64 text and the decoded network re-encode to exactly
// what was received.

#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velto::app {

class ZoftaConnection;

// A status text of the network block: the source text, translated in the context
// "ProjectsWidget" when shown, and its arguments.
struct NetworkStatusMessage {
  QString source;
  QStringList arguments;
  bool operator==(const NetworkStatusMessage&) const = default;
  QString translated() const;
};

// What the block shows for one summary reply, and the identities the open, import and export
// commands act on afterwards.
struct NetworkSummaryView {
  int networkState = -1;  // -1 refused, else the number of networks
  bool fromDraft = false;
  QString draftId;
  QString draftGeneration;
  QString networkId;  // only with exactly one network
  // The HEAD's draft holds only the first network as an open wrote it, still empty and with no
  // edit saved: as good as no network, so an import may replace it.
  bool onlyEmptyFirstNetwork = false;
  QString revisionId;  // committed summaries: the revision the reply names
  bool showCounts = false;
  QJsonObject counts;  // the six kinds' sums
  qint64 entityTotal = 0;
  NetworkStatusMessage status;
  NetworkStatusMessage detail;
};

// `displayNetworkSummary`: `writableHead` is the selection kind 4.
NetworkSummaryView interpretNetworkSummary(const QJsonObject& summary, bool fromDraft, bool writableHead);

// The outcome of a network read: the network, or the warning box's title and text.
struct NetworkReadResult {
  std::optional<model::NetworkHydraulic> network;
  QString title;
  QString text;
};

// Steps 5 to 8 of `fetchInspectedNetwork`: `transportError` is the reply's error (empty when none).
NetworkReadResult validateNetworkRead(const QByteArray& body, const QString& transportError,
                                      const QString& networkId, const QString& revisionId);

// The API base of a database profile ("…/zofta/v1"), empty when it names no reachable database.
QString databaseApiBase(const ProjectServerProfile* profile);

// A branch name as one path segment: every UTF-8 byte but letters, digits and "-._~" escaped.
QString encodeBranchSegment(const QString& branchName);

QUrl committedSummaryUrl(const QString& apiBase, const QString& projectId, const QString& branchName,
                         const QString& revisionId);
QUrl revisionNetworkUrl(const QString& apiBase, const QString& projectId, const QString& branchName,
                        const QString& networkId, const QString& revisionId);

// One GET of the network block. With a connection the request goes through it (opened first when
// needed); without one through `localManager`. `done(body, error)` runs once unless `context` goes
// first; the reply is aborted when no data moves for `transferTimeoutMs`.
struct NetworkReadTransport {
  ZoftaConnection* connection = nullptr;          // remote databases
  QNetworkAccessManager* localManager = nullptr;  // local databases only
  int transferTimeoutMs = 12000;
};
void sendNetworkRead(const NetworkReadTransport& transport, const QUrl& url, QObject* context,
                     std::function<void(const QByteArray& body, const QString& error)> done);

// The summary generation a read started with and the page's current one: a read whose generation
// has moved on by the time its reply arrives reports nothing, so a late reply for an earlier
// selection never touches the block of the new one.
struct NetworkSummaryTicket {
  int generation = 0;
  std::function<int()> current;
  bool stale() const { return current && current() != generation; }
};

// The committed summary, read and checked: `done` receives the view to show, with the status
// "Committed network summary unavailable: %1" on a transport error or an invalid document.
void readCommittedNetworkSummary(const NetworkReadTransport& transport, const QUrl& url, bool writableHead,
                                 const NetworkSummaryTicket& ticket, QObject* context,
                                 std::function<void(const NetworkSummaryView&)> done);

// The writable HEAD's summary from its saved private draft in the personal database: with no
// draft an unborn HEAD shows zero counts and a born one falls back to the committed summary
// (`committedFallback`); with two the user is told to choose. `show` and `committedFallback`
// are never called once the ticket is stale.
struct HeadSummaryRequest {
  PersonalRepositoryTarget target;
  QString projectId;
  QString branchId;
  bool branchUnborn = false;
};
void summarizeHeadDraft(QObject* page, const HeadSummaryRequest& request, const NetworkSummaryTicket& ticket,
                        std::function<void(const NetworkSummaryView&)> show,
                        std::function<void()> committedFallback);

// The revision's one network, read and validated.
void readRevisionNetwork(const NetworkReadTransport& transport, const QUrl& url, const QString& networkId,
                         const QString& revisionId, const NetworkSummaryTicket& ticket, QObject* context,
                         std::function<void(const NetworkReadResult&)> done);

}  // namespace velto::app
