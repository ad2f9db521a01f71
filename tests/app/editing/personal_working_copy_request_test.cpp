// The working-copy client's request core and draft reader: identity pinning before every request,
// bounded retries, error texts, send-once POSTs and the strict parse of a draft object.

#include "editing_test_support.h"
#include "fault_proxy.h"
#include "personal_working_copy_support.h"
#include "working_copy_test_support.h"

#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/edit_frame_format.h>
#include <velto/model/uuid.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace velto::app::test {
namespace {

using map::test::Reply;
using Completion = std::tuple<QJsonObject, QString>;

Completion send(PersonalWorkingCopyClient& client, const PersonalRepositoryTarget& target,
                const QByteArray& method, const QString& path, int retries = 0,
                PersonalWorkingCopyClient::Uncertainty uncertain = {}) {
  return await<const QJsonObject&, const QString&>([&](auto done) {
    client.request(target, method, path, {{QStringLiteral("k"), 1}}, done, retries, uncertain);
  });
}

TEST(WorkingCopyRequestTest, TargetAndProfileRefusalsCompleteBeforeReturning) {
  PersonalWorkingCopyClient client;
  PersonalRepositoryTarget none;
  PersonalRepositoryTarget badEndpoint;
  badEndpoint.kind = PersonalRepositoryTarget::Remote;
  badEndpoint.profile = {QStringLiteral("ftp://127.0.0.1/"), ZoftaIdentity::newUuidV7()};
  const struct {
    PersonalRepositoryTarget target;
    QString error;
  } cases[] = {
      {none, QStringLiteral("Select a personal database in Projects first.")},
      {badEndpoint, QStringLiteral("Use an HTTP(S) ZOFTA root without credentials, query or fragment.")},
  };
  for (const auto& c : cases) {
    std::optional<QString> error;
    client.request(c.target, "GET", QStringLiteral("/working-copies"), {},
                   [&](const QJsonObject&, const QString& e) { error = e; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, c.error);
  }
}

TEST(WorkingCopyRequestTest, AnIdentityMismatchKeepsTheRequestFromTheDatabase) {
  const QString fingerprintMissing = ModelCodecCompatibility::error({});
  QJsonObject otherCodec{{QStringLiteral("modelCodecFingerprint"), QString(64, QLatin1Char('0'))}};
  const QString fingerprintDiffers = ModelCodecCompatibility::error(otherCodec);
  const QString mismatch = QStringLiteral("Configured repository UUID or private role does not match.");
  ScriptedDatabase database;
  const QString id = database.repositoryId();
  QJsonObject wrongCodec{{QStringLiteral("repositoryId"), id},
                         {QStringLiteral("role"), QStringLiteral("private")},
                         {QStringLiteral("modelCodecFingerprint"), QString(64, QLatin1Char('0'))}};
  const struct {
    Reply tracking;
    QString error;
  } cases[] = {
      {{200, trackingReply(id.toUpper()), "application/json"}, mismatch},
      {{200, trackingReply(ZoftaIdentity::newUuidV7()), "application/json"}, mismatch},
      {{200, trackingReply(id, QStringLiteral("shared")), "application/json"}, mismatch},
      {{200, trackingReply(id, QStringLiteral("private"), false), "application/json"}, fingerprintMissing},
      {jsonReply(wrongCodec), fingerprintDiffers},
      {{200, "not json", "text/plain"}, fingerprintMissing},
      {{404, {}, {}}, QStringLiteral("Personal ZOFTA identity lookup failed.")},
  };
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("GET", "/zofta/v1/repository/tracking", {c.tracking});
    auto uncertain = std::make_shared<bool>(false);
    const auto [reply, error] =
        send(client, database.target(), "POST", QStringLiteral("/working-copies"), 0, uncertain);
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(*uncertain);
  }
  EXPECT_EQ(database.count("POST", "/zofta/v1/working-copies"), 0);
}

TEST(WorkingCopyRequestTest, TransientFailuresAreRetriedWithTheIdentityCheckAndMarkTheOutcomeUnknown) {
  ScriptedDatabase database;
  database.script("POST", "/zofta/v1/working-copies", {errorReply(503, "busy", "database busy")});
  PersonalWorkingCopyClient client;
  auto uncertain = std::make_shared<bool>(false);
  const auto [reply, error] =
      send(client, database.target(), "POST", QStringLiteral("/working-copies"), 2, uncertain);
  EXPECT_EQ(error, QStringLiteral("database busy (busy)"));
  EXPECT_TRUE(*uncertain);
  EXPECT_EQ(database.count("POST", "/zofta/v1/working-copies"), 3);
  EXPECT_EQ(database.count("GET", "/zofta/v1/repository/tracking"), 3);

  // The identity check itself is asked again after a transient failure, whatever the request's
  // retries: nothing has been sent yet. One that keeps failing ends the request.
  const auto lookups = [&] { return database.count("GET", "/zofta/v1/repository/tracking"); };
  int before = lookups();
  database.script("GET", "/zofta/v1/repository/tracking", {{503, {}, {}}});
  *uncertain = false;
  EXPECT_EQ(std::get<1>(send(client, database.target(), "GET", QStringLiteral("/x"), 0, uncertain)),
            QStringLiteral("Personal ZOFTA identity lookup failed."));
  EXPECT_TRUE(*uncertain);
  EXPECT_EQ(lookups() - before, 1 + PersonalWorkingCopyClient::kIdentityRetries);
  EXPECT_EQ(database.count("GET", "/zofta/v1/x"), 0);
  before = lookups();
  database.script("GET", "/zofta/v1/repository/tracking",
                  {{503, {}, {}}, {200, trackingReply(database.repositoryId()), "application/json"}});
  EXPECT_NE(std::get<1>(send(client, database.target(), "GET", QStringLiteral("/x"), 0, uncertain)),
            QStringLiteral("Personal ZOFTA identity lookup failed."));
  EXPECT_EQ(lookups() - before, 2);
  EXPECT_EQ(database.count("GET", "/zofta/v1/x"), 1);
}

TEST(WorkingCopyRequestTest, RefusalsAndUnreadableRepliesGiveTheirTexts) {
  const struct {
    Reply reply;
    QString error;  // empty: the transport's own description, not empty
    bool uncertain;
  } cases[] = {
      {errorReply(409, "conflict", "draft generation changed"),
       QStringLiteral("draft generation changed (conflict)"), false},
      {errorReply(400, "", "bad input"), QStringLiteral("bad input"), false},
      {errorReply(409, "conflict", ""), QString(), false},
      {{404, "<html>", "text/html"}, QString(), false},
      {{200, "", "application/json"}, QStringLiteral("Invalid personal ZOFTA response."), true},
      {{200, "[1]", "application/json"}, QStringLiteral("Invalid personal ZOFTA response."), true},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    database.script("POST", "/zofta/v1/working-copies", {c.reply});
    auto uncertain = std::make_shared<bool>(false);
    const auto [reply, error] =
        send(client, database.target(), "POST", QStringLiteral("/working-copies"), 0, uncertain);
    if (c.error.isEmpty()) {
      EXPECT_FALSE(error.isEmpty());
      EXPECT_FALSE(error.contains(QLatin1String("(conflict)")));
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(*uncertain, c.uncertain) << c.reply.body;
  }
  database.script("POST", "/zofta/v1/working-copies", {jsonReply({{QStringLiteral("ok"), true}}, 201)});
  const auto [reply, error] = send(client, database.target(), "POST", QStringLiteral("/working-copies"));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(reply.value(QLatin1String("ok")), QJsonValue(true));
}

TEST(WorkingCopyRequestTest, TheApiRootIsAddedOnceWhateverTheEndpointEndsWith) {
  ScriptedDatabase database;
  database.script("GET", "/zofta/v1/working-copies", {jsonReply({})});
  PersonalWorkingCopyClient client;
  for (const char* suffix : {"", "/", "/zofta/v1", "/zofta/v1/"}) {
    PersonalRepositoryTarget target = database.target();
    target.profile.endpoint += QLatin1String(suffix);
    EXPECT_TRUE(std::get<1>(send(client, target, "GET", QStringLiteral("/working-copies?limit=1"))).isEmpty())
        << suffix;
  }
  EXPECT_EQ(database.count("GET", "/zofta/v1/working-copies"), 4);
  const auto requests = database.requests();
  EXPECT_EQ(requests.back().header("content-type"), "application/json");
}

// A database that answers the identity check and then cuts every POST's connection without a
// reply byte, counting the POSTs that arrived.
class CuttingDatabase {
public:
  explicit CuttingDatabase(QString repositoryId) : repositoryId_(std::move(repositoryId)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      }
    });
  }
  int port() const { return server_.serverPort(); }
  int posts = 0;

private:
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) {
      return;
    }
    if (buffer.startsWith("POST")) {
      ++posts;
      socket->abort();
      return;
    }
    const std::string body = trackingReply(repositoryId_);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(qsizetype(body.size())) + "\r\n\r\n" + QByteArray::fromStdString(body));
    socket->disconnectFromHost();
  }

  QString repositoryId_;
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> buffers_;
};

TEST(WorkingCopyRequestTest, APostWhoseConnectionIsCutIsSentOnceAndMarkedUncertain) {
  const QString repositoryId = ZoftaIdentity::newUuidV7();
  CuttingDatabase database(repositoryId);
  PersonalRepositoryTarget target;
  target.kind = PersonalRepositoryTarget::Local;
  target.profile = {QStringLiteral("http://127.0.0.1:%1").arg(database.port()), repositoryId};
  PersonalWorkingCopyClient client;
  auto uncertain = std::make_shared<bool>(false);
  const auto [reply, error] = send(client, target, "POST", QStringLiteral("/working-copies"), 0, uncertain);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(*uncertain);
  QTest::qWait(100);  // room for a resend that must not come
  EXPECT_EQ(database.posts, 1);
}

TEST(WorkingCopyRequestTest, ATunnelTargetFailsWithTheTunnelsTextAndSendsNothing) {
  ScriptedDatabase database;
  PersonalRepositoryTarget target = database.target();
  target.wireGuardProfileId = QStringLiteral("office");
  PersonalWorkingCopyClient client;
  EXPECT_FALSE(client.targetOpen(target));
  const auto [reply, error] = send(client, target, "POST", QStringLiteral("/working-copies"));
  EXPECT_TRUE(error.startsWith(QLatin1String("Personal ZOFTA WireGuard connection failed: ")))
      << error.toStdString();
  EXPECT_GT(error.size(), QStringLiteral("Personal ZOFTA WireGuard connection failed: ").size());
  EXPECT_TRUE(database.requests().empty());
}

TEST(WorkingCopyRequestTest, RepliesAreReadInEveryFramingHttpAllows) {
  ScriptedDatabase database;
  velto::test::FaultProxy proxy(portOf(database.target()));
  const PersonalRepositoryTarget target = through(database.target(), proxy.url());
  const struct {
    const char* name;
    std::string raw;
    bool ok;
    bool uncertain;
  } cases[] = {
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n2\r\n1}\r\n0\r\n\r\n",
       true, false},
      {"interim reply first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}", true, false},
      {"ended by the close", "HTTP/1.1 200 OK\r\n\r\n{\"a\":1}", true, false},
      {"cut inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 70\r\n\r\n{\"a\":", false, true},
      {"cut inside the head", "HTTP/1.1 200 OK\r\nContent-Le", false, true},
      {"no HTTP reply", "SMTP ready\r\n\r\n", false, true},
      {"unreadable success", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
       false, true},
      {"unreadable refusal",
       "HTTP/1.1 409 Conflict\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", false, false},
  };
  PersonalWorkingCopyClient client;
  for (const auto& c : cases) {
    velto::test::FaultRule rule = velto::test::FaultRule::answer("POST", "/zofta/v1/working-copies", 200, {});
    rule.rawReply = c.raw;
    proxy.setRules({rule});
    auto uncertain = std::make_shared<bool>(false);
    const auto [reply, error] = send(client, target, "POST", QStringLiteral("/working-copies"), 0, uncertain);
    EXPECT_EQ(error.isEmpty(), c.ok) << c.name << ": " << error.toStdString();
    if (c.ok) {
      EXPECT_EQ(reply.value(QLatin1String("a")), QJsonValue(1)) << c.name;
    }
    EXPECT_EQ(*uncertain, c.uncertain) << c.name;
  }
}

TEST(WorkingCopyRequestTest, ADatabaseThatStopsAnsweringTimesOutAsATransientFailure) {
  ScriptedDatabase database;
  velto::test::FaultProxy proxy(portOf(database.target()));
  proxy.setRules({velto::test::FaultRule::holdReply("POST", "/zofta/v1/working-copies")});
  PersonalWorkingCopyClient client;
  client.timeouts.requestMs = 150;
  auto uncertain = std::make_shared<bool>(false);
  const auto [reply, error] = send(client, through(database.target(), proxy.url()), "POST",
                                   QStringLiteral("/working-copies"), 2, uncertain);
  EXPECT_EQ(error, QStringLiteral("The personal ZOFTA request timed out."));
  EXPECT_TRUE(*uncertain);
  EXPECT_EQ(proxy.seenCount("POST", "/zofta/v1/working-copies"), 3);

  proxy.setRules({velto::test::FaultRule::holdReply("GET", "/zofta/v1/repository/tracking")});
  client.timeouts.identityMs = 150;
  *uncertain = false;
  EXPECT_EQ(std::get<1>(send(client, through(database.target(), proxy.url()), "POST",
                             QStringLiteral("/working-copies"), 0, uncertain)),
            QStringLiteral("Personal ZOFTA identity lookup failed."));
  EXPECT_TRUE(*uncertain);
}

TEST(WorkingCopyRequestTest, ADestroyedClientNeverCompletes) {
  ScriptedDatabase database;
  bool called = false;
  {
    PersonalWorkingCopyClient client;
    client.request(database.target(), "GET", QStringLiteral("/x"), {},
                   [&](const QJsonObject&, const QString&) { called = true; });
  }
  QTest::qWait(200);
  EXPECT_FALSE(called);
}

TEST(WorkingCopySupportTest, DecimalCountersAndModelKeyTexts) {
  using working_copy_detail::decimalValue;
  using working_copy_detail::modelKeyUuid;
  quint64 value = 0;
  EXPECT_TRUE(decimalValue(u"18446744073709551615", &value));
  EXPECT_EQ(value, std::numeric_limits<quint64>::max());
  EXPECT_TRUE(decimalValue(u"0", &value));
  for (const char16_t* bad : {u"18446744073709551616", u"+1", u" 1", u"", u"000000000000000000001", u"1a"}) {
    EXPECT_FALSE(decimalValue(bad, &value)) << QString::fromUtf16(bad).toStdString();
  }
  EXPECT_TRUE(modelKeyUuid(u"0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b"));  // version 4 is fine here
  for (const char16_t* bad :
       {u"00000000-0000-0000-0000-000000000000", u"0190A1B2-C3D4-4E5F-8A6B-7C8D9E0F1A2B",
        u"{0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b}", u"0190a1b2c3d44e5f8a6b7c8d9e0f1a2b"}) {
    EXPECT_FALSE(modelKeyUuid(bad)) << QString::fromUtf16(bad).toStdString();
  }
}

TEST(WorkingCopyRecordsTest, TheDraftReaderAcceptsOnlyCanonicalDrafts) {
  const QString id = ZoftaIdentity::newUuidV7();
  const QString key = QStringLiteral("0190a1b2-c3d4-4e5f-8a6b-7c8d9e0f1a2b");
  const QJsonObject record{{QStringLiteral("uuid"), key},
                           {QStringLiteral("kind"), 10},
                           {QStringLiteral("references"), QJsonArray{key}},
                           {QStringLiteral("payloadBase64"), QStringLiteral("AAEC")}};
  const auto with = [&](const QString& member, const QJsonValue& value) {
    QJsonObject draft = draftJson(id, QStringLiteral("4"));
    draft.insert(member, value);
    return draft;
  };
  const auto withRecord = [&](const QString& member, const QJsonValue& value) {
    QJsonObject changed = record;
    changed.insert(member, value);
    return with(QStringLiteral("changes"), QJsonArray{changed});
  };
  QJsonObject noBase = draftJson(id, QStringLiteral("4"));
  noBase.remove(QStringLiteral("baseRevision"));
  const QJsonObject deletion{{QStringLiteral("uuid"), key}, {QStringLiteral("delete"), true}};
  QJsonObject deletionWithKind = deletion;
  deletionWithKind.insert(QStringLiteral("kind"), 1);

  const struct {
    const char* name;
    QJsonObject draft;
    bool valid;
  } cases[] = {
      {"plain", draftJson(id, QStringLiteral("4")), true},
      {"no baseRevision", noBase, false},
      {"generation 0", with(QStringLiteral("generation"), QStringLiteral("0")), true},
      {"generation above 64 bits", with(QStringLiteral("generation"), QStringLiteral("99999999999999999999")),
       true},
      {"generation number", with(QStringLiteral("generation"), 4), false},
      {"generation signed", with(QStringLiteral("generation"), QStringLiteral("-4")), false},
      {"dirty number", with(QStringLiteral("dirty"), 1), false},
      {"session not v7", with(QStringLiteral("sessionId"), key), false},
      {"eventCount above 64 bits", with(QStringLiteral("eventCount"), QStringLiteral("99999999999999999999")),
       false},
      {"eventCount number", with(QStringLiteral("eventCount"), 0), false},
      {"eventCount without events", with(QStringLiteral("eventCount"), QStringLiteral("3")), true},
      {"record", with(QStringLiteral("changes"), QJsonArray{record}), true},
      {"deletion", with(QStringLiteral("changes"), QJsonArray{deletion}), true},
      {"deletion with kind", with(QStringLiteral("changes"), QJsonArray{deletionWithKind}), false},
      {"delete false", withRecord(QStringLiteral("delete"), false), false},
      {"repeated record", with(QStringLiteral("changes"), QJsonArray{record, deletion}), false},
      {"upper-case key", withRecord(QStringLiteral("uuid"), key.toUpper()), false},
      {"nil key", withRecord(QStringLiteral("uuid"), QStringLiteral("00000000-0000-0000-0000-000000000000")),
       false},
      {"kind 65535", withRecord(QStringLiteral("kind"), 65535), true},
      {"kind 65536", withRecord(QStringLiteral("kind"), 65536), false},
      {"kind 1.5", withRecord(QStringLiteral("kind"), 1.5), false},
      {"kind -1", withRecord(QStringLiteral("kind"), -1), false},
      {"empty payload", withRecord(QStringLiteral("payloadBase64"), QString()), true},
      {"unpadded", withRecord(QStringLiteral("payloadBase64"), QStringLiteral("AAE")), false},
      {"url alphabet", withRecord(QStringLiteral("payloadBase64"), QStringLiteral("-_8=")), false},
      {"line break", withRecord(QStringLiteral("payloadBase64"), QStringLiteral("AA\nEC")), false},
      {"stray bits", withRecord(QStringLiteral("payloadBase64"), QStringLiteral("AAF=")), false},
      {"reference not a key", withRecord(QStringLiteral("references"), QJsonArray{QStringLiteral("x")}),
       false},
      {"changes not array", with(QStringLiteral("changes"), QJsonObject{}), false},
  };
  for (const auto& c : cases) {
    PersonalWorkingCopyInfo draft;
    EXPECT_EQ(PersonalWorkingCopyClient::parseDraft(c.draft, draft), c.valid) << c.name;
  }

  PersonalWorkingCopyInfo parsed;
  ASSERT_TRUE(PersonalWorkingCopyClient::parseDraft(
      with(QStringLiteral("changes"),
           QJsonArray{record, QJsonObject{{QStringLiteral("uuid"), id}, {QStringLiteral("delete"), true}}}),
      parsed));
  ASSERT_EQ(parsed.changes.size(), 2);
  EXPECT_EQ(parsed.changes.at(0).payload, QByteArray("\x00\x01\x02", 3));
  EXPECT_EQ(parsed.changes.at(0).references, QStringList{key});
  EXPECT_TRUE(parsed.changes.at(1).deleted);
  EXPECT_TRUE(parsed.baseRevision.isEmpty());
}

}  // namespace
}  // namespace velto::app::test

namespace velto::app::test {
namespace {

TEST(WorkingCopyRecordsTest, SavedEventsMustBeTheFramesTheyName) {
  const QUuid transaction = model::createUuidV7();
  const QByteArray frame = velto::test::junctionCreationFrame(transaction);
  const QString id = transaction.toString(QUuid::WithoutBraces);
  const auto event = [&](const QString& eventId, const QByteArray& bytes) {
    return QJsonObject{{QStringLiteral("id"), eventId},
                       {QStringLiteral("payloadBase64"), QString::fromLatin1(bytes.toBase64())}};
  };
  const auto draft = [&](const QJsonArray& events, const QJsonValue& count) {
    QJsonObject object = draftJson(ZoftaIdentity::newUuidV7(), QStringLiteral("2"));
    object.insert(QStringLiteral("events"), events);
    if (!count.isUndefined()) {
      object.insert(QStringLiteral("eventCount"), count);
    }
    return object;
  };
  QJsonObject extra = event(id, frame);
  extra.insert(QStringLiteral("label"), QStringLiteral("x"));
  const struct {
    const char* name;
    QJsonObject draft;
    bool valid;
  } cases[] = {
      {"one event", draft({event(id, frame)}, QStringLiteral("1")), true},
      {"count differs", draft({event(id, frame)}, QStringLiteral("2")), false},
      {"another transaction's id", draft({event(ZoftaIdentity::newUuidV7(), frame)}, QJsonValue()), false},
      {"not a frame", draft({event(id, QByteArray(model::kEditFrameMagic) + "0000")}, QJsonValue()), false},
      {"repeated event", draft({event(id, frame), event(id, frame)}, QJsonValue()), false},
      {"third member", draft({extra}, QJsonValue()), false},
      {"10001 events", draft(QJsonArray::fromVariantList(QVariantList(10001, QVariant(0))), QJsonValue()),
       false},
  };
  for (const auto& c : cases) {
    PersonalWorkingCopyInfo parsed;
    EXPECT_EQ(PersonalWorkingCopyClient::parseDraft(c.draft, parsed), c.valid) << c.name;
    if (c.valid) {
      ASSERT_EQ(parsed.events.size(), 1);
      EXPECT_EQ(parsed.events.first().payload, frame);
    }
  }
}

TEST(WorkingCopyRecordsTest, CreatedAndReopenedDraftsAreCheckedAgainstTheRequest) {
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const QString project = ZoftaIdentity::newUuidV7();
  const QString branch = ZoftaIdentity::newUuidV7();
  // The database echoes the request's ids unless told to name another session.
  database.script("POST", "/zofta/v1/working-copies",
                  {jsonReply(draftJson(ZoftaIdentity::newUuidV7(), "1"))});
  const auto [created, createError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.create(database.target(), project, branch, QString(), done); });
  EXPECT_EQ(createError, QStringLiteral("Invalid created-draft response."));
  EXPECT_TRUE(created.id.isEmpty());
  const QJsonObject sent =
      QJsonDocument::fromJson(QByteArray::fromStdString(database.requests().back().body)).object();
  EXPECT_TRUE(sent.value(QLatin1String("baseRevision")).isNull());
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(sent.value(QLatin1String("sessionId")).toString()));

  const QString draft = ZoftaIdentity::newUuidV7();
  QJsonObject broken = draftJson(draft, QStringLiteral("1"));
  broken.insert(QStringLiteral("dirty"), QStringLiteral("yes"));
  database.script("GET", QStringLiteral("/zofta/v1/working-copies/%1").arg(draft).toStdString(),
                  {jsonReply(broken)});
  EXPECT_EQ(std::get<1>(await<const PersonalWorkingCopyInfo&, const QString&>(
                [&](auto done) { client.reopen(database.target(), draft, done); })),
            QStringLiteral("Invalid reopened-draft response."));
}

// Drafts of thousands of records come as megabytes of JSON, which are read on the thread pool:
// the same checks hold there, and the completion still comes on the client's thread.
TEST(WorkingCopyRecordsTest, LargeDraftsAreCheckedLikeSmallOnes) {
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const QString draft = ZoftaIdentity::newUuidV7();
  const std::string path = QStringLiteral("/zofta/v1/working-copies/%1").arg(draft).toStdString();
  QJsonArray changes;
  for (int i = 0; i < 600; ++i) {
    changes.append(
        QJsonObject{{QStringLiteral("uuid"), model::createUuidV7().toString(QUuid::WithoutBraces)},
                    {QStringLiteral("kind"), 10},
                    {QStringLiteral("references"), QJsonArray{}},
                    {QStringLiteral("payloadBase64"), QString::fromLatin1(QByteArray(600, 'x').toBase64())}});
  }
  QJsonObject large = draftJson(draft, QStringLiteral("3"));
  large.insert(QStringLiteral("changes"), changes);
  QJsonArray repeated = changes;
  repeated.append(changes.first());
  QJsonObject duplicate = large;
  duplicate.insert(QStringLiteral("changes"), repeated);
  const std::string unreadable = "{\"changes\": [" + std::string(300000, ' ');

  database.script("GET", path,
                  {jsonReply(large), jsonReply(duplicate), Reply{200, unreadable, "application/json"}});
  const QThread* gui = QThread::currentThread();
  const QThread* completedOn = nullptr;
  const auto [read, error] = await<const PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
    client.reopen(database.target(), draft, [&, done](const PersonalWorkingCopyInfo& info, const QString& e) {
      completedOn = QThread::currentThread();
      done(info, e);
    });
  });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(read.changes.size(), 600);
  EXPECT_EQ(read.changes.last().payload, QByteArray(600, 'x'));
  EXPECT_EQ(completedOn, gui);
  EXPECT_EQ(std::get<1>(await<const PersonalWorkingCopyInfo&, const QString&>(
                [&](auto done) { client.reopen(database.target(), draft, done); })),
            QStringLiteral("Invalid reopened-draft response."));
  EXPECT_EQ(std::get<1>(await<const PersonalWorkingCopyInfo&, const QString&>(
                [&](auto done) { client.reopen(database.target(), draft, done); })),
            QStringLiteral("Invalid personal ZOFTA response."));
}

}  // namespace
}  // namespace velto::app::test
