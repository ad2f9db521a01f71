/*
 * Reads network summaries and whole networks over HTTP and turns the replies into views or
 * validated models for display. summarizeHeadDraft looks for a private draft first and calls the
 * committed fallback when a branch with commits has none. Both kinds of summary pass through
 * interpretNetworkSummary, which refuses replies that contradict themselves. Tickets are checked
 * when a reply arrives, so an answer to an outdated selection is dropped without calling back.
 */
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/project_network_summary.h>
#include <velto/app/projects_client/zofta_connection.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/model/model_codec.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <array>

namespace velto::app {

namespace {

// These strings are both the keys read from the reply and the keys of the counts in the view, so a
// changed spelling affects the two sides at once.
constexpr std::array<const char*, 6> kCountKinds = {"junctions", "pipes", "reservoirs",
                                                    "tanks",     "pumps", "valves"};

// Keeps the untranslated source text and its arguments apart. The lookup happens in translated(),
// so a stored message can follow a later change of language.
NetworkStatusMessage message(const char* source, QStringList arguments = {}) {
  return {QString::fromUtf8(source), std::move(arguments)};
}

// Only the status is filled in; the network state, counts and ids keep their defaults, so a
// refused reply shows no numbers.
NetworkSummaryView refusedSummary(const char* source) {
  NetworkSummaryView view;
  view.status = message(source);
  return view;
}

QString summaryText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// Unlike a status message, this result holds finished text: the title is translated here and the
// text must already be.
NetworkReadResult readFailure(const char* title, QString text) {
  return {std::nullopt, summaryText(title), std::move(text)};
}

// Sums the entries into `view`; false when one entry is not a network with a UUIDv7 and counts.
bool addNetworkCounts(const QJsonArray& networks, NetworkSummaryView& view) {
  // The sums are kept aside and reach the view only after every entry has passed. The entity total
  // is added directly, so after a false result the caller has to drop the view.
  std::array<qint64, kCountKinds.size()> sums{};
  for (const QJsonValue& value : networks) {
    const QJsonObject entry = value.toObject();
    if (!value.isObject() || !entry.value(QLatin1String("counts")).isObject() ||
        !ZoftaIdentity::isUuidV7(entry.value(QLatin1String("id")).toString()))
      return false;
    // A missing count reads as 0 and does not refuse the entry. Two networks with 3 and 4 pipes
    // give 7 for pipes.
    view.entityTotal += entry.value(QLatin1String("entityCount")).toInteger(0);
    const QJsonObject counts = entry.value(QLatin1String("counts")).toObject();
    for (std::size_t k = 0; k < kCountKinds.size(); ++k)
      sums[k] += counts.value(QLatin1String(kCountKinds[k])).toInteger(0);
  }
  for (std::size_t k = 0; k < kCountKinds.size(); ++k)
    view.counts.insert(QLatin1String(kCountKinds[k]), sums[k]);
  view.showCounts = true;
  return true;
}

}  // namespace

// Arguments are filled in one after another, each taking the lowest placeholder left: Network: %1
// with the argument North becomes Network: North.
QString NetworkStatusMessage::translated() const {
  QString text = QCoreApplication::translate("ProjectsWidget", source.toUtf8().constData());
  for (const QString& argument : arguments)
    text = text.arg(argument);
  return text;
}

// Turns one summary reply into a view. A draft reply must also carry a valid draft id and a
// generation, while writableHead only changes the wording for committed summaries and has no
// effect when fromDraft is true.
NetworkSummaryView interpretNetworkSummary(const QJsonObject& summary, bool fromDraft, bool writableHead) {
  const QString scope = fromDraft ? QStringLiteral("working-copy") : QStringLiteral("committed");
  // The scope must match what was asked for, so committed contents cannot be shown as a draft or
  // the other way round.
  if (summary.value(QLatin1String("scope")).toString() != scope ||
      !summary.value(QLatin1String("networks")).isArray())
    return refusedSummary(QT_TRANSLATE_NOOP("ProjectsWidget", "Unexpected network summary response."));
  const QJsonArray networks = summary.value(QLatin1String("networks")).toArray();
  // A missing or fractional count reads as -1, so it never matches an array's size.
  if (summary.value(QLatin1String("networkCount")).toInteger(-1) != networks.size())
    return refusedSummary(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Network count does not match the saved summary."));

  NetworkSummaryView view;
  view.fromDraft = fromDraft;
  if (fromDraft) {
    view.draftId = summary.value(QLatin1String("draftId")).toString();
    view.draftGeneration = summary.value(QLatin1String("generation")).toString();
    if (!ZoftaIdentity::isUuidV7(view.draftId) || view.draftGeneration.isEmpty()) {
      view.status =
          message(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid saved draft identity or generation."));
      return view;
    }
  }
  // A fresh view is returned on failure, because the current one may already hold part of the
  // entity total.
  if (!addNetworkCounts(networks, view)) {
    NetworkSummaryView refused =
        refusedSummary(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid hydraulic network in summary response."));
    refused.fromDraft = fromDraft;
    return refused;
  }
  // Holds the number of networks, so 0 means a valid answer without any. An empty array also
  // passes the counting step and shows zeros for all six kinds.
  view.networkState = static_cast<int>(networks.size());
  if (!fromDraft)
    view.revisionId = summary.value(QLatin1String("revision")).toString();

  if (networks.isEmpty()) {
    if (fromDraft)
      view.status =
          message(QT_TRANSLATE_NOOP("ProjectsWidget", "No hydraulic network in this saved working copy."));
    else if (writableHead)
      view.status = message(QT_TRANSLATE_NOOP(
          "ProjectsWidget", "No committed hydraulic network. Private draft contents may differ."));
    else
      view.status =
          message(QT_TRANSLATE_NOOP("ProjectsWidget", "No hydraulic network in this committed revision."));
    return view;
  }
  if (networks.size() == 1) {
    const QJsonObject only = networks.first().toObject();
    view.networkId = only.value(QLatin1String("id")).toString();
    const QString title = only.value(QLatin1String("title")).toString().trimmed();
    // A file with an empty [TITLE] gives a network without a title: say so, not "Network:".
    view.status = title.isEmpty() ? message(QT_TRANSLATE_NOOP("ProjectsWidget", "Network without a title"))
                                  : message(QT_TRANSLATE_NOOP("ProjectsWidget", "Network: %1"), {title});
  } else {
    view.status = message(QT_TRANSLATE_NOOP("ProjectsWidget", "%1 hydraulic networks"),
                          {QString::number(networks.size())});
  }
  // This second line is added only when there is at least one network; the empty cases have
  // returned above with their own wording.
  if (fromDraft)
    view.detail = message(QT_TRANSLATE_NOOP("ProjectsWidget", "\nSaved private working copy · generation %1"),
                          {view.draftGeneration});
  else if (writableHead)
    view.detail =
        message(QT_TRANSLATE_NOOP("ProjectsWidget", "\nCommitted base only; no private draft was found."));
  return view;
}

// Accepts a network only if each layer agrees: transport, JSON, the ids in the reply, base64, and
// finally the decoded model. Each check relies on the ones before it, and the first that fails
// decides the message.
NetworkReadResult validateNetworkRead(const QByteArray& body, const QString& transportError,
                                      const QString& networkId, const QString& revisionId) {
  if (!transportError.isEmpty())
    return readFailure(QT_TRANSLATE_NOOP("ProjectsWidget", "Network read failed"), transportError);
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject())
    return readFailure(QT_TRANSLATE_NOOP("ProjectsWidget", "Network read failed"),
                       summaryText(QT_TRANSLATE_NOOP("ProjectsWidget", "Invalid ZOFTA response")));
  const QJsonObject reply = document.object();
  // The ids are compared before the payload is decoded, so an answer for another network or
  // revision is reported as a mismatch and not as damaged data.
  if (reply.value(QLatin1String("uuid")).toString() != networkId ||
      reply.value(QLatin1String("revision")).toString() != revisionId)
    return readFailure(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Network identity mismatch"),
        summaryText(QT_TRANSLATE_NOOP("ProjectsWidget",
                                      "The ZOFTA reply did not match the selected revision and network.")));

  const QByteArray text = reply.value(QLatin1String("payloadBase64")).toString().toLatin1();
  const auto decoded = QByteArray::fromBase64Encoding(
      text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  // Encoding the bytes again refuses text that is not in canonical form. TR== would stand for the
  // byte M, whose canonical form is TQ==, so the comparison fails even if the decoder accepts the
  // spare bits.
  if (!decoded || decoded.decoded.toBase64() != text)
    return readFailure(QT_TRANSLATE_NOOP("ProjectsWidget", "Network validation failed"),
                       summaryText(QT_TRANSLATE_NOOP(
                           "ProjectsWidget", "The ZOFTA response contains invalid canonical base64.")));
  QString decodeError;
  std::optional<model::NetworkHydraulic> network =
      model::ModelCodec<model::NetworkHydraulic>::decode(decoded.decoded, &decodeError);
  if (!network)
    return readFailure(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Network validation failed"),
        summaryText(
            QT_TRANSLATE_NOOP("ProjectsWidget", "The selected revision network could not be decoded: %1"))
            .arg(decodeError));
  // The id inside the model must match too, and encoding the model again must give the same bytes,
  // which shows that decoding lost or changed nothing. QUuid writes lowercase, so networkId has to
  // be lowercase as well.
  if (network->uuid.toString(QUuid::WithoutBraces) != networkId ||
      model::ModelCodec<model::NetworkHydraulic>::encode(*network) != decoded.decoded)
    return readFailure(
        QT_TRANSLATE_NOOP("ProjectsWidget", "Network validation failed"),
        summaryText(
            QT_TRANSLATE_NOOP("ProjectsWidget", "The selected revision network could not be decoded: %1"))
            .arg(QString()));
  return {std::move(network), {}, {}};
}

// Gives the base address without a trailing slash, as the URL builders add their own. An empty
// result means that there is no profile, the connection type is neither remote nor local, or the
// endpoint is empty.
QString databaseApiBase(const ProjectServerProfile* profile) {
  if (!profile)
    return {};
  QString base;
  if (profile->connectionType == QLatin1String("remote"))
    base = profile->endpoint.trimmed();
  else if (profile->connectionType == QLatin1String("local"))
    base = map_server::embeddedZoftaEndpoint(profile->localPath, profile->personal, nullptr, nullptr);
  if (base.isEmpty())
    return {};
  // Slashes go first, or an endpoint ending in /zofta/v1/ would not be recognised and would get
  // the suffix twice.
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  if (!base.endsWith(QLatin1String("/zofta/v1")))
    base += QLatin1String("/zofta/v1");
  return base;
}

// Escapes the slash as well, so a branch name stays one path segment: feature/a b becomes
// feature%2Fa%20b.
QString encodeBranchSegment(const QString& branchName) {
  return QString::fromLatin1(QUrl::toPercentEncoding(branchName));
}

QUrl committedSummaryUrl(const QString& apiBase, const QString& projectId, const QString& branchName,
                         const QString& revisionId) {
  // Strict parsing takes the escaped segment as it stands and gives an invalid URL for malformed
  // input, where Qt's tolerant mode would try to repair it.
  QUrl url(apiBase + QLatin1String("/projects/") + projectId + QLatin1String("/branches/") +
               encodeBranchSegment(branchName) + QLatin1String("/networks/summary"),
           QUrl::StrictMode);
  // Without a revision the query is left out altogether, so no empty revision parameter is sent.
  if (!revisionId.isEmpty()) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("revision"), revisionId);
    url.setQuery(query);
  }
  return url;
}

QUrl revisionNetworkUrl(const QString& apiBase, const QString& projectId, const QString& branchName,
                        const QString& networkId, const QString& revisionId) {
  QUrl url(apiBase + QLatin1String("/projects/") + projectId + QLatin1String("/branches/") +
               encodeBranchSegment(branchName) + QLatin1String("/networks/") + networkId,
           QUrl::StrictMode);
  // The revision is always part of the query here, since validateNetworkRead compares the reply
  // with that same revision.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("revision"), revisionId);
  url.setQuery(query);
  return url;
}

// Sends one GET, through the verified connection if there is one and otherwise through the local
// manager. With neither, done runs before this function returns, so callers must be ready for an
// immediate answer.
void sendNetworkRead(const NetworkReadTransport& transport, const QUrl& url, QObject* context,
                     std::function<void(const QByteArray& body, const QString& error)> done) {
  QNetworkRequest request(url);
  request.setTransferTimeout(transport.transferTimeoutMs);
  QPointer<QObject> guard(context);
  if (transport.connection) {
    // The guard drops the answer when the context object has been destroyed in the meantime.
    transport.connection->verify(request, [guard, done](const RepositoryProbeResult& result) {
      if (guard)
        done(result.body, result.succeeded ? QString() : result.errorString);
    });
    return;
  }
  if (!transport.localManager) {
    done({}, QCoreApplication::translate("ProjectsWidget", "No connection to the database is open."));
    return;
  }
  QNetworkReply* reply = transport.localManager->get(request);
  // Passing context makes Qt disconnect the handler when that object is destroyed, which does the
  // work of the guard above.
  QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
    const QByteArray body = reply->readAll();
    const QString error = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    // The reply is released only after its body and error have been copied out, and by deferred
    // deletion because its own signal is being handled.
    reply->deleteLater();
    done(body, error);
  });
}

void readCommittedNetworkSummary(const NetworkReadTransport& transport, const QUrl& url, bool writableHead,
                                 const NetworkSummaryTicket& ticket, QObject* context,
                                 std::function<void(const NetworkSummaryView&)> done) {
  sendNetworkRead(
      transport, url, context, [writableHead, ticket, done](const QByteArray& body, const QString& error) {
        // A stale ticket means that done is never called, so a caller must not rely on it to end a
        // waiting state.
        if (ticket.stale())
          return;
        if (!error.isEmpty()) {
          NetworkSummaryView view;
          view.status = message(
              QT_TRANSLATE_NOOP("ProjectsWidget", "Committed network summary unavailable: %1"), {error});
          done(view);
          return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (!document.isObject()) {
          NetworkSummaryView view;
          view.status =
              message(QT_TRANSLATE_NOOP("ProjectsWidget", "Committed network summary unavailable: %1"),
                      {QCoreApplication::translate("ProjectsWidget", "Invalid response")});
          done(view);
          return;
        }
        done(interpretNetworkSummary(document.object(), false, writableHead));
      });
}

void readRevisionNetwork(const NetworkReadTransport& transport, const QUrl& url, const QString& networkId,
                         const QString& revisionId, const NetworkSummaryTicket& ticket, QObject* context,
                         std::function<void(const NetworkReadResult&)> done) {
  sendNetworkRead(transport, url, context,
                  [networkId, revisionId, ticket, done](const QByteArray& body, const QString& error) {
                    if (ticket.stale())
                      return;
                    // Transport errors are passed on as well, so validateNetworkRead produces
                    // every failure text for this read.
                    done(validateNetworkRead(body, error, networkId, revisionId));
                  });
}

// Ends in one call of show or committedFallback, or in neither once the ticket is stale. The
// client has to outlive two requests, so each path calls finish itself when it no longer needs it.
void summarizeHeadDraft(QObject* page, const HeadSummaryRequest& request, const NetworkSummaryTicket& ticket,
                        std::function<void(const NetworkSummaryView&)> show,
                        std::function<void()> committedFallback) {
  QPointer<PersonalWorkingCopyClient> client = new PersonalWorkingCopyClient(page);
  const auto finish = [client] {
    if (client)
      client->deleteLater();
  };
  client->list(
      request.target, request.projectId,
      [client, finish, request, ticket, show, committedFallback](const QList<PersonalWorkingCopyInfo>& drafts,
                                                                 const QString& error) {
        // Staleness is tested again after the second request, as the selection can change during
        // either one.
        if (ticket.stale())
          return finish();
        if (!error.isEmpty()) {
          finish();
          NetworkSummaryView view;
          view.status =
              message(QT_TRANSLATE_NOOP("ProjectsWidget", "Unable to read saved personal working copies: %1"),
                      {error});
          return show(view);
        }
        QStringList matches;
        bool untouchedUnborn = false;  // of the last match: no revision under it, no edit saved in it
        for (const PersonalWorkingCopyInfo& draft : drafts)
          if (draft.projectId == request.projectId && draft.branchId == request.branchId) {
            matches.append(draft.id);
            // The value of the last match is enough, because more than one match is refused before
            // it is used. The event count is a string, so it is compared with the text 0.
            untouchedUnborn = request.branchUnborn && draft.baseRevision.isEmpty() &&
                              draft.eventCount == QLatin1String("0");
          }
        if (matches.size() > 1) {
          finish();
          return show(refusedSummary(
              QT_TRANSLATE_NOOP("ProjectsWidget",
                                "Multiple private working copies exist for this HEAD. Open the network to "
                                "inspect and choose a draft; their contents may differ.")));
        }
        if (matches.isEmpty()) {
          finish();
          // Only a branch with commits has something to fall back on; an unborn one is shown
          // directly as holding zero networks.
          if (!request.branchUnborn)
            return committedFallback();
          NetworkSummaryView view;
          view.networkState = 0;
          view.showCounts = true;
          view.status =
              message(QT_TRANSLATE_NOOP("ProjectsWidget", "No hydraulic network in this unborn HEAD."));
          return show(view);
        }
        client->summarizeDraftNetworks(
            request.target, matches.last(),
            [finish, ticket, show, untouchedUnborn](const QJsonObject& summary, const QString& summaryError) {
              // The client is released before the ticket is tested, so a dropped answer does not
              // leave it behind.
              finish();
              if (ticket.stale())
                return;
              if (!summaryError.isEmpty()) {
                NetworkSummaryView view;
                view.status =
                    message(QT_TRANSLATE_NOOP("ProjectsWidget", "Saved working-copy summary unavailable: %1"),
                            {summaryError});
                return show(view);
              }
              NetworkSummaryView view = interpretNetworkSummary(summary, true, true);
              // All four conditions are needed: a new draft on an unborn branch with one network
              // and no entities qualifies, but a single entity or saved event rules it out.
              // Testing showCounts keeps a refused summary, which has no counts, from passing as
              // empty.
              view.onlyEmptyFirstNetwork =
                  untouchedUnborn && view.networkState == 1 && view.showCounts && view.entityTotal == 0;
              show(view);
            });
      });
}

}  // namespace velto::app
