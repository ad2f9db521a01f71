// The revision network summary and network read: untrusted summary replies and network images as
// tables, the reads through a connection against a scripted server (path encoding, a silent
// server's time-out, late replies), with Net1 read by the INP importer as the network.

#include "scripted_http_server.h"

#include <velto/app/projects/project_network_summary.h>
#include <velto/app/projects_client/zofta_connection.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/simulation/epanet_runner.h>

#include <test_paths.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace velto::app {
namespace {

using test::json;
using test::ScriptedHttpServer;
using test::ScriptedReply;
using test::ScriptedRequest;
using test::spinUntil;

// Checks the readers at two levels: hand-built JSON goes straight into interpretNetworkSummary and
// validateNetworkRead, and similar replies then travel from a scripted server through a
// ZoftaConnection. One imported network, net1(), supplies the valid image and the id that replies
// must name, so expectations use net1Id() and not a constant. Over the connection, results come
// through callbacks, and the tests run the event loop with spinUntil before they look at them. A
// ticket and a context object decide whether a late reply is still reported.
constexpr const char* kRevision = "01890a5d-ac96-774b-bcce-b302099a8001";
constexpr const char* kSummaryDraft = "01890a5d-ac96-774b-bcce-b302099a8002";
constexpr const char* kOther = "01890a5d-ac96-774b-bcce-b302099a8003";

// The static local imports the file once per process. That matters because the uuid is made at run
// time: a second import would give another id and other image bytes than the replies already
// built.
const model::NetworkHydraulic& net1() {
  static const model::NetworkHydraulic network = [] {
    const auto path = velto::test::sharedNetwork("Net1.inp");
    simulation::EpanetResultImport result =
        simulation::EpanetRunner().importInp(QString::fromStdString(path.string()));
    EXPECT_TRUE(result.status.success) << result.status.message.toStdString();
    // Summary entries whose id is not a UUIDv7 are refused, so the network gets one before any
    // reply names it.
    result.network.uuid = QUuid(ZoftaIdentity::newUuidV7());
    return result.network;
  }();
  return network;
}

// QUuid writes braces by default, while the replies and paths here carry the bare id.
QString net1Id() {
  return net1().uuid.toString(QUuid::WithoutBraces);
}

// The entity count is passed separately and not added up from the counts, so a test may let them
// differ, such as 9 junctions among 13 entities.
QJsonObject networkEntry(const QString& id, const QJsonObject& counts, int entities,
                         const QString& title = {}) {
  return {{"id", id}, {"title", title}, {"entityCount", entities}, {"counts", counts}};
}

// An Undefined count means "use the real number of networks", while Null is inserted as it is. A
// test can thus claim 2 networks over an array of one.
QJsonObject summary(const QString& scope, const QJsonArray& networks,
                    QJsonValue count = QJsonValue::Undefined) {
  QJsonObject object{{"scope", scope}, {"networks", networks}, {"revision", kRevision}};
  object.insert("networkCount", count.isUndefined() ? QJsonValue(networks.size()) : count);
  return object;
}

// The generation is a string, not a number. The revision put in by summary() stays in the object,
// so a draft reply carries both identities.
QJsonObject draftSummary(const QJsonArray& networks) {
  QJsonObject object = summary("working-copy", networks);
  object.insert("draftId", kSummaryDraft);
  object.insert("generation", "4");
  return object;
}

TEST(NetworkSummary, UntrustedSummariesAreRefusedWithTheirStatus) {
  const QJsonObject counts{{"junctions", 9}};
  const QJsonArray one{networkEntry(net1Id(), counts, 13)};
  QJsonObject noGeneration = draftSummary(one);
  noGeneration.remove("generation");
  QJsonObject badDraft = draftSummary(one);
  // The upper-case id is a valid UUID but not in canonical form, which is enough for refusal.
  badDraft.insert("draftId", QString(kSummaryDraft).toUpper());
  const struct {
    const char* name;
    QJsonObject reply;
    bool fromDraft;
    const char* status;
  } cases[] = {
      {"foreign scope", summary("working-copy", one), false, "Unexpected network summary response."},
      {"draft read as committed", summary("committed", one), true, "Unexpected network summary response."},
      {"networks not an array", QJsonObject{{"scope", "committed"}, {"networks", 1}, {"networkCount", 1}},
       false, "Unexpected network summary response."},
      {"count missing", summary("committed", {}, QJsonValue::Null), false,
       "Network count does not match the saved summary."},
      {"count too high", summary("committed", one, 2), false,
       "Network count does not match the saved summary."},
      {"fractional count", summary("committed", one, 1.5), false,
       "Network count does not match the saved summary."},
      {"draft without generation", noGeneration, true, "Invalid saved draft identity or generation."},
      {"draft id not canonical", badDraft, true, "Invalid saved draft identity or generation."},
      {"one entry id not a UUIDv7",
       summary("committed", {networkEntry(net1Id(), counts, 1), networkEntry("net-2", counts, 1)}), false,
       "Invalid hydraulic network in summary response."},
      {"entry counts not an object", summary("committed", {QJsonObject{{"id", net1Id()}, {"counts", 3}}}),
       false, "Invalid hydraulic network in summary response."},
      {"entry not an object", summary("committed", {QJsonValue(7)}), false,
       "Invalid hydraulic network in summary response."},
  };
  for (const auto& c : cases) {
    QJsonObject reply = c.reply;
    // summary() always writes a networkCount, so the key has to be taken out here. The row is
    // found by its name: after a rename it would test a null count instead.
    if (QString(c.name) == "count missing")
      reply.remove("networkCount");
    const NetworkSummaryView view = interpretNetworkSummary(reply, c.fromDraft, false);
    // A refused reply has state -1, apart from 0 for a valid reply without networks. The empty
    // network id leaves nothing to open or export.
    EXPECT_EQ(view.networkState, -1) << c.name;
    EXPECT_EQ(view.status.source, c.status) << c.name;
    EXPECT_TRUE(view.networkId.isEmpty()) << c.name;
  }
}

TEST(NetworkSummary, CountsAreAddedKindByKindAndTheStatusNamesWhatWasSummarized) {
  // The two entries overlap only in junctions: 9 + 2 gives 11, while 12 pipes and 1 tank come from
  // one entry each. The entity total is 21 + 3 = 24.
  const QJsonArray two{networkEntry(net1Id(), {{"junctions", 9}, {"pipes", 12}}, 21),
                       networkEntry(kOther, {{"junctions", 2}, {"tanks", 1}}, 3)};
  NetworkSummaryView view = interpretNetworkSummary(summary("committed", two), false, false);
  EXPECT_EQ(view.networkState, 2);
  // Kinds that no entry mentions are still present as zero, so the result has all six keys
  // whatever the reply left out.
  EXPECT_EQ(
      view.counts,
      (QJsonObject{
          {"junctions", 11}, {"pipes", 12}, {"reservoirs", 0}, {"tanks", 1}, {"pumps", 0}, {"valves", 0}}));
  EXPECT_EQ(view.entityTotal, 24);
  EXPECT_EQ(view.status, (NetworkStatusMessage{"%1 hydraulic networks", {"2"}}));
  EXPECT_TRUE(view.networkId.isEmpty());  // only a single network can be opened or exported
  EXPECT_EQ(view.revisionId, kRevision);

  // The spaces around the title must not reach the status, which expects the trimmed text.
  const QJsonArray one{networkEntry(net1Id(), {{"junctions", 9}}, 13, "  Net1 title ")};
  view = interpretNetworkSummary(summary("committed", one), false, true);
  EXPECT_EQ(view.networkId, net1Id());
  EXPECT_EQ(view.status, (NetworkStatusMessage{"Network: %1", {"Net1 title"}}));
  EXPECT_EQ(view.detail.source, "\nCommitted base only; no private draft was found.");
  // A network whose file had an empty title is named as such, not as "Network:" with nothing.
  const QJsonArray untitled{networkEntry(net1Id(), {{"junctions", 9}}, 13, "   ")};
  EXPECT_EQ(interpretNetworkSummary(summary("committed", untitled), false, true).status,
            (NetworkStatusMessage{"Network without a title", {}}));

  // The reply still contains a revision, yet the view leaves revisionId empty: a draft is
  // identified by its id and generation.
  view = interpretNetworkSummary(draftSummary(one), true, true);
  EXPECT_EQ(view.networkState, 1);
  EXPECT_EQ(view.draftId, kSummaryDraft);
  EXPECT_EQ(view.draftGeneration, "4");
  EXPECT_TRUE(view.revisionId.isEmpty());
  EXPECT_EQ(view.detail, (NetworkStatusMessage{"\nSaved private working copy · generation %1", {"4"}}));

  // Both flags choose the wording. A draft speaks of the saved working copy, a committed HEAD
  // warns that a private draft may differ, and an older revision does neither.
  const struct {
    QJsonObject reply;
    bool fromDraft;
    bool head;
    const char* status;
  } empties[] = {
      {draftSummary({}), true, true, "No hydraulic network in this saved working copy."},
      {summary("committed", {}), false, true,
       "No committed hydraulic network. Private draft contents may differ."},
      {summary("committed", {}), false, false, "No hydraulic network in this committed revision."}};
  for (const auto& e : empties) {
    view = interpretNetworkSummary(e.reply, e.fromDraft, e.head);
    EXPECT_EQ(view.networkState, 0) << e.status;
    EXPECT_EQ(view.status.source, e.status);
    EXPECT_EQ(view.entityTotal, 0);
    // No networks is a valid answer, so its zeros are shown.
    EXPECT_TRUE(view.showCounts);
  }
}

// The payload text is inserted without any check, so that the tests can pass damaged base64 in an
// otherwise correct reply.
QByteArray networkReply(const QString& uuid, const QString& revision, const QByteArray& base64) {
  return QJsonDocument(
             QJsonObject{{"uuid", uuid}, {"revision", revision}, {"payloadBase64", QString(base64)}})
      .toJson();
}

// An image with a NaN where a number was, which no encoder writes.
QByteArray imageWithNaN() {
  model::NetworkHydraulic network = net1();
  // An unusual value makes the eight bytes of this field easy to find, since the search takes the
  // first match in the whole image.
  const double marker = 1234.5678125;
  network.options_hydraulic.accuracy = marker;
  QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(network);
  // The encoder's byte order is not assumed: the first round looks for the host's order, the
  // second for the reversed one.
  for (bool bigEndian : {false, true}) {
    QByteArray bytes(reinterpret_cast<const char*>(&marker), sizeof marker);
    if (bigEndian)
      std::reverse(bytes.begin(), bytes.end());
    const qsizetype at = image.indexOf(bytes);
    if (at < 0)
      continue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QByteArray replacement(reinterpret_cast<const char*>(&nan), sizeof nan);
    if (bigEndian)
      std::reverse(replacement.begin(), replacement.end());
    // Both numbers take eight bytes, so everything after the field keeps its offset and only the
    // value is wrong.
    image.replace(at, replacement.size(), replacement);
    return image;
  }
  ADD_FAILURE() << "the marker was not found in the image";
  return image;
}

TEST(NetworkRead, OnlyTheCanonicalImageOfExactlyTheSelectedNetworkIsTaken) {
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(net1());
  const QByteArray base64 = image.toBase64();
  ASSERT_TRUE(base64.endsWith('='));  // so that the unpadded case below differs
  // Same content under another uuid: the image itself decodes, and the reply around it names the
  // expected network, so only a check of the uuid inside the image can refuse it.
  model::NetworkHydraulic otherUuid = net1();
  otherUuid.uuid = QUuid(QString(kOther));
  QByteArray foreign = base64;
  // The minus sign belongs to the URL-safe base64 alphabet, not the standard one. Qt's lenient
  // decoding skips such characters, and line breaks too, so a strict check is needed to notice
  // them.
  foreign[10] = '-';
  const struct {
    const char* name;
    QByteArray body;
    QString transportError;
    const char* title;
    QString text;
  } cases[] = {
      {"transport error", {}, "Connection refused", "Network read failed", "Connection refused"},
      {"not an object", "[1]", {}, "Network read failed", "Invalid ZOFTA response"},
      {"uuid mismatch",
       networkReply(kOther, kRevision, base64),
       {},
       "Network identity mismatch",
       "The ZOFTA reply did not match the selected revision and network."},
      {"revision mismatch",
       networkReply(net1Id(), kOther, base64),
       {},
       "Network identity mismatch",
       "The ZOFTA reply did not match the selected revision and network."},
      {"unpadded base64",
       networkReply(net1Id(), kRevision, QByteArray(base64).replace("=", "")),
       {},
       "Network validation failed",
       "The ZOFTA response contains invalid canonical base64."},
      {"foreign character",
       networkReply(net1Id(), kRevision, foreign),
       {},
       "Network validation failed",
       "The ZOFTA response contains invalid canonical base64."},
      {"line breaks",
       networkReply(net1Id(), kRevision, base64.left(8) + "\n" + base64.mid(8)),
       {},
       "Network validation failed",
       "The ZOFTA response contains invalid canonical base64."},
      {"image of another network",
       networkReply(net1Id(), kRevision,
                    model::ModelCodec<model::NetworkHydraulic>::encode(otherUuid).toBase64()),
       {},
       "Network validation failed",
       "The selected revision network could not be decoded: "},
  };
  for (const auto& c : cases) {
    // The rows also fix the order of the checks: a transport error is reported before the body is
    // looked at, and a reply for another id ends as an identity mismatch before its payload
    // matters.
    const NetworkReadResult result = validateNetworkRead(c.body, c.transportError, net1Id(), kRevision);
    EXPECT_FALSE(result.network) << c.name;
    EXPECT_EQ(result.title, c.title) << c.name;
    EXPECT_EQ(result.text, c.text) << c.name;
  }

  // Images the decoder itself refuses name the decoder's error.
  for (const QByteArray& bad : {QByteArray("not an image"), imageWithNaN(), image.left(image.size() - 3)}) {
    // The envelope and the base64 are correct for all three images (arbitrary text, a NaN, three
    // bytes cut off), so the refusal can come only from decoding.
    const NetworkReadResult undecodable =
        validateNetworkRead(networkReply(net1Id(), kRevision, bad.toBase64()), {}, net1Id(), kRevision);
    EXPECT_FALSE(undecodable.network);
    EXPECT_EQ(undecodable.title, "Network validation failed");
    EXPECT_TRUE(undecodable.text.startsWith("The selected revision network could not be decoded: "));
    // Text must follow the prefix, unlike the image of another network above, where the message
    // ends at the colon.
    EXPECT_GT(undecodable.text.size(),
              QString("The selected revision network could not be decoded: ").size());
  }

  const NetworkReadResult good =
      validateNetworkRead(networkReply(net1Id(), kRevision, base64), {}, net1Id(), kRevision);
  ASSERT_TRUE(good.network);
  // Encoding the result again and comparing bytes covers every encoded field, not just the few a
  // test would list.
  EXPECT_EQ(model::ModelCodec<model::NetworkHydraulic>::encode(*good.network), image);
  EXPECT_EQ(good.network->nodes_junctions.size(), net1().nodes_junctions.size());
}

TEST(NetworkSummary, ApiBaseAndPathsCarryTheBranchNameEscapedAndTheIdsAsTheyAre) {
  ProjectServerProfile remote;
  // Outer spaces and all trailing slashes go before the API path is added. The next endpoint
  // already ends in that path, which must not be added twice.
  remote.endpoint = "  http://db.example:8080/// ";
  EXPECT_EQ(databaseApiBase(&remote), "http://db.example:8080/zofta/v1");
  remote.endpoint = "http://db.example/zofta/v1/";
  EXPECT_EQ(databaseApiBase(&remote), "http://db.example/zofta/v1");
  remote.connectionType = "tunnel";
  EXPECT_TRUE(databaseApiBase(&remote).isEmpty());
  EXPECT_TRUE(databaseApiBase(nullptr).isEmpty());

  // The slash in the branch name has to become %2F, or it would split the path into another
  // segment. The umlaut becomes its two UTF-8 bytes, C3 A4, while the tilde may stand unescaped.
  const QUrl url =
      committedSummaryUrl("http://h/zofta/v1", kSummaryDraft, QString::fromUtf8("Main line/ä~x"), {});
  // FullyEncoded is needed for the comparison, because QUrl's default text form would show the
  // space decoded.
  EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            QString("http://h/zofta/v1/projects/%1/branches/Main%20line%2F%C3%A4~x/networks/summary")
                .arg(kSummaryDraft));
  EXPECT_EQ(revisionNetworkUrl("http://h/zofta/v1", kSummaryDraft, "b", kOther, kRevision).query(),
            QString("revision=%1").arg(kRevision));
}

// The reads against a scripted database, through a direct connection.
class NetworkReadOverConnection : public ::testing::Test {
protected:
  QString apiBase() const { return server.url() + "/zofta/v1"; }
  // Tests that expect an answer keep the long default; the one with a silent server passes a short
  // limit.
  NetworkReadTransport transport(int timeoutMs = 12000) { return {&connection, nullptr, timeoutMs}; }

  // The handler looks up script at each request, so a test can exchange the answers while the
  // server runs. It is declared before script and may therefore not call it during construction.
  ScriptedHttpServer server{[this](const ScriptedRequest& request) { return script(request); }};
  std::function<ScriptedReply(const ScriptedRequest&)> script = [](const ScriptedRequest&) {
    return json("{}");
  };
  // No base address is set here; the reads pass complete URLs built from apiBase().
  ZoftaConnection connection{QUrl(), QString()};
  QObject context;
};

TEST_F(NetworkReadOverConnection, ACommittedSummaryAndItsNetworkArriveValidated) {
  const QJsonArray one{networkEntry(net1Id(), {{"junctions", 9}}, 13, "Net1")};
  // One script serves both reads and tells them apart by the end of the path. It captures the
  // test's locals by reference, so they must live as long as requests can arrive.
  script = [&](const ScriptedRequest& request) {
    if (request.path().endsWith("/networks/summary"))
      return json(QJsonDocument(summary("committed", one)).toJson());
    return json(networkReply(net1Id(), kRevision,
                             model::ModelCodec<model::NetworkHydraulic>::encode(net1()).toBase64()));
  };
  std::optional<NetworkSummaryView> view;
  readCommittedNetworkSummary(transport(), committedSummaryUrl(apiBase(), kSummaryDraft, "main", kRevision),
                              false, {}, &context, [&](const NetworkSummaryView& v) { view = v; });
  // An assertion, not an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(spinUntil([&] { return view.has_value(); }));
  EXPECT_EQ(view->networkState, 1);
  EXPECT_EQ(view->networkId, net1Id());

  std::optional<NetworkReadResult> read;
  readRevisionNetwork(transport(), revisionNetworkUrl(apiBase(), kSummaryDraft, "main", net1Id(), kRevision),
                      net1Id(), kRevision, {}, &context, [&](const NetworkReadResult& r) { read = r; });
  ASSERT_TRUE(spinUntil([&] { return read.has_value(); }));
  ASSERT_TRUE(read->network) << read->text.toStdString();
  ASSERT_EQ(server.requests().size(), 2);
  // The second request is the network read: its ids stand in the path, and the revision travels as
  // the query.
  EXPECT_EQ(server.requests()[1].target,
            QString("/zofta/v1/projects/%1/branches/main/networks/%2?revision=%3")
                .arg(kSummaryDraft, net1Id(), kRevision)
                .toUtf8());
}

TEST_F(NetworkReadOverConnection, ASilentOrFailingServerEndsInTheTransportsError) {
  // The server takes the request but never answers, so only the reader's own time limit can end
  // the wait.
  script = [](const ScriptedRequest&) {
    ScriptedReply reply;
    reply.silent = true;
    return reply;
  };
  std::optional<NetworkSummaryView> view;
  readCommittedNetworkSummary(transport(200), committedSummaryUrl(apiBase(), kSummaryDraft, "main", {}), true,
                              {}, &context, [&](const NetworkSummaryView& v) { view = v; });
  // The wait of 10 seconds is far longer than the 200 ms limit, so a slow machine does not fail
  // the test.
  ASSERT_TRUE(spinUntil([&] { return view.has_value(); }, 10000));
  EXPECT_EQ(view->networkState, -1);
  EXPECT_EQ(view->status.source, "Committed network summary unavailable: %1");
  // The wording of a time-out belongs to the transport, so only its presence is checked.
  ASSERT_EQ(view->status.arguments.size(), 1);
  EXPECT_FALSE(view->status.arguments[0].isEmpty());

  script = [](const ScriptedRequest&) { return json("not json"); };
  // Without the reset the old view would end the next wait at once, and the checks would read the
  // previous result.
  view.reset();
  readCommittedNetworkSummary(transport(), committedSummaryUrl(apiBase(), kSummaryDraft, "main", {}), true,
                              {}, &context, [&](const NetworkSummaryView& v) { view = v; });
  ASSERT_TRUE(spinUntil([&] { return view.has_value(); }));
  EXPECT_EQ(view->status,
            (NetworkStatusMessage{"Committed network summary unavailable: %1", {"Invalid response"}}));

  // The error body is valid JSON, but status 404 has to end as a failed read and not as an
  // identity mismatch.
  script = [](const ScriptedRequest&) {
    return json(R"({"error":{"code":"not_found","message":"no"}})", 404);
  };
  std::optional<NetworkReadResult> read;
  readRevisionNetwork(transport(), revisionNetworkUrl(apiBase(), kSummaryDraft, "main", net1Id(), kRevision),
                      net1Id(), kRevision, {}, &context, [&](const NetworkReadResult& r) { read = r; });
  ASSERT_TRUE(spinUntil([&] { return read.has_value(); }));
  EXPECT_FALSE(read->network);
  EXPECT_EQ(read->title, "Network read failed");

  // No connection and no local manager: refused at once, never sent outside a connection.
  std::optional<QString> error;
  // There is no wait after this call: the refusal has to arrive before sendNetworkRead returns.
  sendNetworkRead({}, committedSummaryUrl(apiBase(), kSummaryDraft, "main", {}), &context,
                  [&](const QByteArray&, const QString& e) { error = e; });
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
}

TEST_F(NetworkReadOverConnection, ALateReplyForAnEarlierSelectionReportsNothing) {
  int generation = 1;
  script = [&](const ScriptedRequest& request) {
    // The branch name in the URL selects the answer: "slow" gets no networks (state 0), "fast"
    // gets one (state 1), so the reported state shows whose reply came through.
    const QJsonArray networks =
        request.target.contains("slow") ? QJsonArray{} : QJsonArray{networkEntry(net1Id(), {}, 1)};
    return json(QJsonDocument(summary("committed", networks)).toJson());
  };
  std::vector<int> reported;
  // The ticket holds the number of its own selection and a function that returns the current one.
  // When the reply arrives 1 is compared with 2, and the view is dropped.
  readCommittedNetworkSummary(transport(), committedSummaryUrl(apiBase(), kSummaryDraft, "slow", {}), false,
                              {1, [&] { return generation; }}, &context,
                              [&](const NetworkSummaryView& v) { reported.push_back(v.networkState); });
  generation = 2;  // the user selected another item before the reply came
  readCommittedNetworkSummary(transport(), committedSummaryUrl(apiBase(), kSummaryDraft, "fast", {}), false,
                              {2, [&] { return generation; }}, &context,
                              [&](const NetworkSummaryView& v) { reported.push_back(v.networkState); });
  // Both requests must have reached the server; otherwise a missing report could simply mean that
  // the first was never sent.
  ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 2 && !reported.empty(); }));
  // The condition is never true, so this just runs the event loop for 200 ms and gives the stale
  // reply time to arrive.
  spinUntil([] { return false; }, 200);
  EXPECT_EQ(reported, std::vector<int>{1});

  // A read whose page went first calls nothing.
  auto* page = new QObject;
  bool called = false;
  readRevisionNetwork(transport(), revisionNetworkUrl(apiBase(), kSummaryDraft, "main", net1Id(), kRevision),
                      net1Id(), kRevision, {}, page, [&](const NetworkReadResult&) { called = true; });
  // The event loop has not run since the read began, so the page is gone before any reply can be
  // delivered.
  delete page;
  // The third request shows that the read really went out, so the silence checked below comes from
  // the deleted context.
  ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 3; }));
  spinUntil([] { return false; }, 200);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velto::app
