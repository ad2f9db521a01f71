// Private checkout: an unborn branch of another embedded database checked out into the personal
// one, and a committed branch's bundle carried between scripted databases with every check.

#include "working_copy_test_support.h"

#include <velto/app/projects_client/zofta_identity.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

namespace velto::app::test {
namespace {

using map::test::Reply;

// Runs one private checkout to its end and returns the single error text the client reports; an
// empty string means success. The project name is always "Zone", so a test that needs the branch's
// name has to get it from what the source answers.
QString checkout(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                 const QString& endpoint, const QString& sourceId, const QString& project,
                 const QString& branch, const QString& head) {
  return std::get<0>(await<const QString&>([&](auto done) {
    client.checkoutBranchPrivately(target, endpoint, sourceId, project, QStringLiteral("Zone"), branch, head,
                                   done);
  }));
}

// Both databases are real embedded ones. The project and branch exist only as unborn entries in
// the source, so there is no revision to carry, and the test checks what arrives under the same
// ids in the personal database.
TEST(WorkingCopyCheckoutTest, AnUnbornBranchOfAnotherDatabaseIsCheckedOutUnborn) {
  const EmbeddedDatabase& personal = embeddedDatabase();
  const PersonalRepositoryTarget& source = otherEmbeddedDatabase();
  PersonalWorkingCopyClient client;
  const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(
        source, "POST", QStringLiteral("/projects"),
        {{QStringLiteral("name"), QStringLiteral("shared zone")}, {QStringLiteral("unborn"), true}}, done);
  });
  ASSERT_TRUE(projectError.isEmpty()) << projectError.toStdString();
  const QString projectId = project.value(QLatin1String("id")).toString();
  // The caller picks the branch id and sends it in the request, so the later steps can use it
  // without reading it back from the reply.
  const QString branchId = ZoftaIdentity::newUuidV7();
  const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(source, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                   {{QStringLiteral("name"), QStringLiteral("plan b")},
                    {QStringLiteral("unborn"), true},
                    {QStringLiteral("id"), branchId}},
                   done);
  });
  ASSERT_TRUE(branchError.isEmpty()) << branchError.toStdString();

  // The empty last argument is the expected HEAD. It says the branch has no revision yet, which
  // has to agree with what the source holds.
  EXPECT_EQ(checkout(client, personal.target, source.profile.endpoint, source.profile.repositoryId, projectId,
                     branchId, QString()),
            QString());
  // Reading the branch from the personal database under the source's ids shows that the checkout
  // kept both identities. The error is checked as well, because an empty head counts as "unborn"
  // only if the lookup itself succeeded.
  const auto [head, headError] = await<const QString&, const QString&>(
      [&](auto done) { client.branchHead(personal.target, projectId, branchId, done); });
  EXPECT_TRUE(headError.isEmpty()) << headError.toStdString();
  EXPECT_TRUE(head.isEmpty());

  // A HEAD the source does not have is refused before anything reaches the personal database.
  EXPECT_EQ(checkout(client, personal.target, source.profile.endpoint, source.profile.repositoryId, projectId,
                     branchId, ZoftaIdentity::newUuidV7()),
            QStringLiteral("Source branch HEAD changed. Refresh Projects before checkout."));
}

// These refusals must come synchronously: no event loop runs between the call and the assertion,
// so a client that checked its arguments later would fail here.
TEST(WorkingCopyCheckoutTest, ArgumentsAndTheSourceEndpointAreCheckedFirst) {
  ScriptedDatabase personal;
  PersonalWorkingCopyClient client;
  const QString v7 = ZoftaIdentity::newUuidV7();
  const QString invalid = QStringLiteral(
      "Checkout requires two distinct ZOFTA repositories and valid project, branch and HEAD identities.");
  const QString endpoint = QStringLiteral("Source REST endpoint is not valid for checkout.");
  // Each row has one thing wrong. The first two have an acceptable endpoint but a bad source id:
  // the personal database's own id, which is not distinct, and "x", which is no UUID. The others
  // have a valid id and an endpoint with user info, a query, a fragment or a scheme other than
  // HTTP.
  const struct {
    QString endpoint;
    QString source;
    QString error;
  } cases[] = {
      {QStringLiteral("http://127.0.0.1:1"), personal.repositoryId(), invalid},
      {QStringLiteral("http://127.0.0.1:1"), QStringLiteral("x"), invalid},
      {QStringLiteral("http://user@127.0.0.1:1"), v7, endpoint},
      {QStringLiteral("http://127.0.0.1:1/?q=1"), v7, endpoint},
      {QStringLiteral("http://127.0.0.1:1/#f"), v7, endpoint},
      {QStringLiteral("ftp://127.0.0.1:1"), v7, endpoint},
  };
  for (const auto& c : cases) {
    // The optional separates a callback that did not run from one that ran with an empty error,
    // which would mean success.
    std::optional<QString> error;
    client.checkoutBranchPrivately(personal.target(), c.endpoint, c.source, v7, QStringLiteral("Zone"), v7,
                                   QString(), [&](const QString& e) { error = e; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, c.error);
  }
  // Checked after all the rows, so no refused call may have sent even a harmless read to the
  // personal database.
  EXPECT_TRUE(personal.requests().empty());
}

// Builds a bundle header followed by filler: 8 bytes of magic, then the project, branch and
// revision ids at 16 bytes each, 56 bytes in all, padded with 'b' to the given size. A size below
// 56 would cut into the ids. The same arguments give the same bytes, so a test can rebuild a
// bundle to compare it.
QByteArray bundle(const QString& project, const QString& branch, const QString& revision,
                  qsizetype size = 128, const QByteArray& magic = "VELREV23") {
  QByteArray bytes = magic;
  bytes += QUuid(project).toRfc4122();
  bytes += QUuid(branch).toRfc4122();
  bytes += QUuid(revision).toRfc4122();
  bytes.resize(size, 'b');
  return bytes;
}

// The scripted source supplies its repository, the branch and the bundle; the scripted personal
// database takes the project and the bundle and is then asked for the branch. The scripts set
// before the loop serve every row, so a row differs only in its download.
TEST(WorkingCopyCheckoutTest, ACommittedBranchTravelsAsItsCheckedBundle) {
  const QString project = ZoftaIdentity::newUuidV7();
  const QString branchId = ZoftaIdentity::newUuidV7();
  const QString head = ZoftaIdentity::newUuidV7();
  const std::string mediaType = "application/vnd.velto.revision-bundle-v2";
  ScriptedDatabase source;
  ScriptedDatabase personal;
  source.script("GET", "/zofta/v1/repository",
                {{200, trackingReply(source.repositoryId()), "application/json"}});
  const std::string branchPath =
      QStringLiteral("/zofta/v1/projects/%1/branch-ids/%2").arg(project, branchId).toStdString();
  // The branch is looked up by id, and its name comes only from this reply. The bundle path below
  // is built with that name, so a checkout that used another name would miss the script. The space
  // and the non-ASCII letter also make the name pass through URL encoding.
  source.script("GET", branchPath,
                {jsonReply({{QStringLiteral("branchId"), branchId},
                            {QStringLiteral("branch"), QStringLiteral("Straße 1")},
                            {QStringLiteral("revision"), head},
                            {QStringLiteral("originBranchId"), QJsonValue(QJsonValue::Null)},
                            {QStringLiteral("forkRevisionId"), QJsonValue(QJsonValue::Null)}})});
  const std::string bundlePath =
      QStringLiteral("/zofta/v1/projects/%1/branches/Straße 1/bundle").arg(project).toStdString();
  personal.script("POST", "/zofta/v1/projects/clone-target", {jsonReply({})});
  personal.script("POST", bundlePath, {jsonReply({}, 201)});
  // Read after the upload: the branch must come back with the selected id and revision before the
  // checkout counts as done.
  personal.script("GET", branchPath,
                  {jsonReply({{QStringLiteral("branchId"), branchId}, {QStringLiteral("revision"), head}})});
  const QString headerMismatch = QStringLiteral(
      "Exported bundle is not the selected branch at the selected revision. Refresh Projects before "
      "checkout.");
  // An empty error marks a download that must be accepted. VELREV23 at 128 bytes and VELREV21 at
  // 96 pass, while VELREV22 is refused. At 95 bytes the magic and all three ids are still
  // complete, since they end at byte 56, so the length alone causes that refusal. The revision and
  // branch rows swap in another valid id.
  const struct {
    const char* name;
    Reply download;
    QString error;  // or its start
  } cases[] = {
      {"bundle", {200, bundle(project, branchId, head).toStdString(), mediaType}, QString()},
      {"older magic",
       {200, bundle(project, branchId, head, 96, "VELREV21").toStdString(), mediaType},
       QString()},
      {"95 bytes", {200, bundle(project, branchId, head, 95).toStdString(), mediaType}, headerMismatch},
      {"other magic",
       {200, bundle(project, branchId, head, 128, "VELREV22").toStdString(), mediaType},
       headerMismatch},
      {"other revision", {200, bundle(project, branchId, branchId).toStdString(), mediaType}, headerMismatch},
      {"other branch", {200, bundle(project, head, head).toStdString(), mediaType}, headerMismatch},
      {"not a bundle",
       {200, bundle(project, branchId, head).toStdString(), "application/octet-stream"},
       QStringLiteral("Revision bundle download failed or exceeded 64 MiB: ")},
      {"empty", {200, "", mediaType}, QStringLiteral("Revision bundle download failed or exceeded 64 MiB: ")},
  };
  PersonalWorkingCopyClient client;
  // The personal database keeps its requests across the rows, so this running total is compared
  // with a running count.
  int uploads = 0;
  for (const auto& c : cases) {
    source.script("GET", bundlePath, {c.download});
    const QString error = checkout(client, personal.target(), source.target().profile.endpoint,
                                   source.repositoryId(), project, branchId, head);
    // An expected text ending in ": " is only a beginning; what follows depends on how the
    // download failed and is not compared.
    if (c.error.endsWith(QLatin1String(": "))) {
      EXPECT_TRUE(error.startsWith(c.error)) << c.name << ": " << error.toStdString();
    } else {
      EXPECT_EQ(error, c.error) << c.name;
    }
    // Grows only for accepted rows: it reaches 2 after the first two and stays there, so any
    // refused bundle that was uploaded all the same would show at its own row.
    uploads += c.error.isEmpty() ? 1 : 0;
    EXPECT_EQ(personal.count("POST", bundlePath), uploads) << c.name;
  }
  // The search stops at the first upload, which belongs to the "bundle" row, so the body is
  // compared with the 128-byte form and not with the 96-byte one sent after it.
  const auto sent = personal.requests();
  const auto upload =
      std::find_if(sent.begin(), sent.end(), [&](const auto& r) { return r.path == bundlePath; });
  ASSERT_NE(upload, sent.end());
  EXPECT_EQ(upload->header("content-type"), mediaType);
  EXPECT_EQ(upload->body, bundle(project, branchId, head).toStdString());

  // The personal database keeps another HEAD after the import.
  source.script("GET", bundlePath, {{200, bundle(project, branchId, head).toStdString(), mediaType}});
  // The project id serves as the wrong revision: it is a well-formed id, so only the comparison
  // with the selected HEAD can fail.
  personal.script(
      "GET", branchPath,
      {jsonReply({{QStringLiteral("branchId"), branchId}, {QStringLiteral("revision"), project}})});
  EXPECT_EQ(
      checkout(client, personal.target(), source.target().profile.endpoint, source.repositoryId(), project,
               branchId, head),
      QStringLiteral("Imported branch differs from the selected branch or revision. Refresh Projects before "
                     "creating a draft."));
  // The personal database still reports the wrong revision from the step above. Getting the
  // compatibility error instead shows that the source's repository reply is judged before the
  // imported branch is read back.
  source.script(
      "GET", "/zofta/v1/repository",
      {{200, trackingReply(source.repositoryId(), QStringLiteral("private"), false), "application/json"}});
  EXPECT_EQ(checkout(client, personal.target(), source.target().profile.endpoint, source.repositoryId(),
                     project, branchId, head),
            ModelCodecCompatibility::error({}));
}

// A source database whose bundle announces more than 64 MiB and then sends only a little of it.
class OversizedSource {
public:
  // Listens on a free local port and answers from the test's own event loop, so it makes progress
  // only while the test processes events. The inner loop drains all waiting connections, because
  // one signal may stand for several.
  OversizedSource(QString repositoryId, QJsonObject branch)
      : repositoryId_(std::move(repositoryId)), branch_(std::move(branch)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      }
    });
  }
  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
  // The second word of the request line is the path: "GET /a/bundle HTTP/1.1" gives "/a/bundle".
  // Its ending alone selects the answer.
  void answer(QTcpSocket* socket) {
    const QByteArray head = socket->readAll();
    const QByteArray target = head.split(' ').value(1);
    if (target.endsWith("/bundle")) {
      // The announced length is 64 * 1024 * 1024 + 1 = 67108865, one byte over the limit, while
      // 4096 bytes are sent. The connection stays open, so the client gets neither a complete body
      // nor a disconnect to end the download.
      socket->write(
          "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.velto.revision-bundle-v2\r\n"
          "Content-Length: 67108865\r\n\r\n" +
          QByteArray(4096, 'b'));
      return;  // the rest never comes
    }
    // Any path that ends in neither "/bundle" nor "/repository" gets the branch object, which
    // covers the lookup by branch id.
    const QJsonObject object =
        target.endsWith("/repository")
            ? QJsonDocument::fromJson(QByteArray::fromStdString(trackingReply(repositoryId_))).object()
            : branch_;
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
  }

  QString repositoryId_;
  QJsonObject branch_;
  // Declared last and so destroyed first, together with the sockets it owns, while the strings and
  // objects their handlers read still exist.
  QTcpServer server_;
};

TEST(WorkingCopyCheckoutTest, ABundleAnnouncedOverTheLimitIsAbandonedAndNothingIsUploaded) {
  const QString project = ZoftaIdentity::newUuidV7();
  const QString branchId = ZoftaIdentity::newUuidV7();
  const QString head = ZoftaIdentity::newUuidV7();
  const QString sourceId = ZoftaIdentity::newUuidV7();
  OversizedSource source(sourceId, {{QStringLiteral("branchId"), branchId},
                                    {QStringLiteral("branch"), QStringLiteral("main")},
                                    {QStringLiteral("revision"), head}});
  ScriptedDatabase personal;
  // The personal side would accept the project, so the download is the one step that can stop this
  // checkout.
  personal.script("POST", "/zofta/v1/projects/clone-target", {jsonReply({})});
  PersonalWorkingCopyClient client;
  const QString error =
      checkout(client, personal.target(), source.endpoint(), sourceId, project, branchId, head);
  EXPECT_TRUE(error.startsWith(QLatin1String("Revision bundle download failed or exceeded 64 MiB: ")))
      << error.toStdString();
  // The path uses "main", the name the source reported, which is where an upload would have gone.
  EXPECT_EQ(
      personal.count("POST",
                     QStringLiteral("/zofta/v1/projects/%1/branches/main/bundle").arg(project).toStdString()),
      0);
}

}  // namespace
}  // namespace velto::app::test
