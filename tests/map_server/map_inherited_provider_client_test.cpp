/*
 * Checks how the map provider catalog is read and changed over HTTP: first the parser on
 * hand-written JSON, then the client against a scripted server, and last the client against the
 * loopback API with a backend in memory. A client gets its server through setServer(), loads the
 * catalog with refresh() and reports through catalogChanged or errorOccurred; an update is checked
 * against the loaded catalog, sent as a PUT and followed by a new refresh. ScriptedCatalogServer
 * hands out its replies in the order requests arrive, so a script has to list the replies to those
 * follow-up refreshes too.
 */
#include <velto/map_server/map_inherited_provider_client.h>
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "local_http_server.h"
#include "provider_catalog_api_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

namespace {

using namespace velto::map_server;
using velto::map::MapProviderRouteEntry;
using velto::map::MapServerRestConfiguration;
using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;
using velto::map_server::test::FakeCatalogBackend;
using velto::map_server::test::kApiInheritedId;
using velto::map_server::test::kApiLocalId;
using velto::map_server::test::spinUntil;

// A local provider that may go direct and an inherited one that may not. Tests name them by
// kApiLocalId and kApiInheritedId, so these ids have to stay equal to those constants.
const QByteArray kClientLocal = R"({"id":"0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"L","origin":"local",)"
                                R"("upstreams":["A"],"direct_fetch_allowed":true})";
const QByteArray kClientInherited =
    R"({"id":"2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"I","origin":"inherited",)"
    R"("url":"u","upstreams":["A","B"],"minimum_zoom":3,"maximum_zoom":10})";

QByteArray clientBody(const QByteArray& elements) {
  return R"({"providers":[)" + elements + "]}";
}

QString parseError(const QByteArray& body) {
  QString error;
  return parseMapAvailableProviders(body, &error) ? QStringLiteral("accepted") : error;
}

TEST(MapAvailableProviderAnswer, RefusesAMalformedAnswerAsAWhole) {
  const QByteArray id = R"("id":"2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b")";
  // 257 entries, one over the limit of 256. The entries hold no comma themselves, so cutting after
  // the first comma in the rows below drops exactly one entry and leaves an accepted 256. Their
  // origin is neither local nor inherited, and such entries are skipped without a look at id or
  // name.
  QByteArray many;
  for (int i = 0; i < 257; ++i) {
    many += (i == 0 ? "" : ",") + QByteArray(R"({"origin":"x"})");
  }
  struct Row {
    QByteArray body;
    const char* error;
  };
  // One bad entry refuses the whole answer. Direct acquisition passes with origin local and
  // direct_fetch_allowed true together; an inherited provider is refused even with the permission.
  // The mode may be absent but not empty, and its spelling is case-sensitive. An inherited id may
  // appear once, while a repeated local entry is accepted. Origin Local with a capital is no known
  // origin, so its numeric id does not matter.
  const QList<Row> rows = {
      {"not json", "Invalid MAP available-provider response"},
      {"[]", "Invalid MAP available-provider response"},
      {R"({"providers":{}})", "Invalid MAP available-provider response"},
      {R"({"other":[]})", "Invalid MAP available-provider response"},
      {clientBody(many), "MAP available-provider catalog is too large"},
      {clientBody(many.mid(many.indexOf(',') + 1)), "accepted"},
      {clientBody("1"), "Invalid MAP provider entry"},
      {clientBody(R"({"origin":"x"},[])"), "Invalid MAP provider entry"},
      {clientBody("{" + id + R"(,"name":"n","origin":"local","acquisition_mode":"Direct"})"),
       "Invalid MAP provider acquisition mode"},
      {clientBody("{" + id + R"(,"name":"n","origin":"local","acquisition_mode":""})"),
       "Invalid MAP provider acquisition mode"},
      {clientBody("{" + id + R"(,"name":"n","origin":"inherited","acquisition_mode":"direct"})"),
       "MAP advertises forbidden direct acquisition"},
      {clientBody(
           "{" + id +
           R"(,"name":"n","origin":"inherited","acquisition_mode":"direct","direct_fetch_allowed":true})"),
       "MAP advertises forbidden direct acquisition"},
      {clientBody("{" + id + R"(,"name":"n","origin":"local","acquisition_mode":"direct"})"),
       "MAP advertises forbidden direct acquisition"},
      {clientBody("{" + id +
                  R"(,"name":"n","origin":"local","acquisition_mode":"direct","direct_fetch_allowed":true})"),
       "accepted"},
      {clientBody(R"({"id":"x","name":"n","origin":"local"})"), "Invalid MAP routing provider entry"},
      {clientBody(R"({"id":"00000000-0000-0000-0000-000000000000","name":"n","origin":"local"})"),
       "Invalid MAP routing provider entry"},
      {clientBody("{" + id + R"(,"name":"","origin":"inherited"})"), "Invalid MAP routing provider entry"},
      {clientBody("{" + id + R"(,"origin":"local"})"), "Invalid MAP routing provider entry"},
      {clientBody(kClientInherited + "," + kClientInherited), "Invalid inherited MAP provider identity"},
      {clientBody(kClientLocal + "," + kClientLocal), "accepted"},
      {clientBody(R"({"origin":"Local","id":1},{"id":2},)" + kClientLocal), "accepted"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body.left(200).toStdString());
    EXPECT_EQ(parseError(row.body), QString::fromUtf8(row.error));
  }
}

TEST(MapAvailableProviderAnswer, FillsRoutesInheritedEntriesAndCountsWithTheirDefaults) {
  QString error;
  // Wrong types fall back to defaults instead of refusing the answer: minimum_zoom 2.5 becomes 0,
  // enabled "no" becomes true, direct_fetch_allowed "yes" becomes false, and the number 3 among
  // upstream names is dropped.
  const auto answer = parseMapAvailableProviders(
      clientBody(
          R"({"id":"2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"I","origin":"inherited",)"
          R"("upstreams":["A","B","A",3],"minimum_zoom":2.5,"enabled":"no"},)"
          R"({"id":"3b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"J","origin":"inherited",)"
          R"("upstreams":["A","B"],"selected_upstreams":["C","B","B"],"enabled":false,"maximum_zoom":12},)"
          R"({"id":"0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"L","origin":"local","upstreams":[3]},)"
          R"({"id":"1b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","name":"M","origin":"local","upstreams":[],)"
          R"("acquisition_mode":"cascade","direct_fetch_allowed":"yes"},)"
          R"({"origin":"elsewhere"})"),
      &error);
  ASSERT_TRUE(answer.has_value()) << error.toStdString();
  const QString i = QStringLiteral("2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  const QString j = QStringLiteral("3b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  const QString l = QStringLiteral("0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  const QString m = QStringLiteral("1b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
  const QList<MapProviderRouteEntry> routes = {
      {i, "I", {"A", "B"}, {"A", "B"}, true, "cascade", false},
      {j, "J", {"A", "B"}, {"B"}, true, "cascade", false},
      {l, "L", {}, {}, false, "automatic", false},
      {m, "M", {}, {}, false, "cascade", false},
  };
  EXPECT_EQ(answer->routes, routes);
  // Unlike the routes, these entries keep the repeated A. Missing zooms become 0 and 19. The two
  // local providers are left out here and show up in the counts.
  const QList<MapInheritedProviderEntry> providers = {
      {i, "I", "", {"A", "B", "A"}, 0, 19, true},
      {j, "J", "", {"A", "B"}, 0, 12, false},
  };
  EXPECT_EQ(answer->providers, providers);
  EXPECT_EQ(answer->localProviderCount, 2);
  EXPECT_EQ(answer->localUpstreamProviderCount, 1) << "a non-empty array counts whatever it holds";
}

// A scripted server: each answer is taken from the script in order, the last one repeating.
class ScriptedCatalogServer {
public:
  struct Step {
    Reply reply;
    int delayMs = 0;
    // When valid, the reply waits for it instead of the delay (a broken promise releases it too).
    std::shared_future<void> gate = {};
  };
  // The index stops at the last step: with two steps, the third request gets index 1 again. An
  // empty script gives index -1, for which value() returns a default Step.
  explicit ScriptedCatalogServer(QList<Step> script)
      : script_(std::move(script)), server_([this](const RecordedRequest&) {
          Step step;
          {
            // Locked just while the step is picked. Requests can be handled at the same time, and
            // holding the lock through the wait would keep a gated first reply from letting the
            // second one pass.
            std::lock_guard lock(mutex_);
            step = script_.value(std::min<qsizetype>(next_++, script_.size() - 1));
          }
          if (step.gate.valid())
            step.gate.wait_for(std::chrono::seconds(30));
          else
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
          ++answered_;
          return step.reply;
        }) {}
  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // Replies the handler has given back to the server to send.
  int answered() const { return answered_.load(); }

private:
  std::mutex mutex_;
  QList<Step> script_;
  qsizetype next_ = 0;
  std::atomic<int> answered_{0};
  // Has to stay the last member: its handler uses the mutex, script and counters, so it must start
  // after them and be destroyed before them.
  LocalHttpServer server_;
};

Reply jsonReply(const QByteArray& body, int status = 200) {
  return Reply{status, body.toStdString(), "application/json"};
}

MapServerRestConfiguration scriptedServer(const QString& url, QByteArray key = "read",
                                          QByteArray admin = "admin") {
  return MapServerRestConfiguration{url, std::move(key), std::move(admin), {}};
}

TEST(MapInheritedProviderClient, AsksOnePathWithItsReadKeyAndKeepsTheLastStateOnFailures) {
  // The text around the padding, {"providers":[],"pad":" and "}, is 23 + 2 = 25 bytes. Padding of
  // limit - 25 + 1 thus makes a body one byte over the limit, refused in spite of its status 200,
  // and the last step's body is exactly the limit. Were the 302 followed, the second request would
  // use up that last step and the refresh would succeed.
  ScriptedCatalogServer server(
      {{jsonReply(clientBody(kClientInherited))},
       {jsonReply("{}", 500)},
       {jsonReply(clientBody("1"))},
       {jsonReply(R"({"providers":[],"pad":")" + QByteArray(kMapAvailableProviderBodyLimit - 25 + 1, 'x') +
                  R"("})")},
       {Reply{302, "", "", {{"Location", "/elsewhere"}}}},
       {jsonReply(R"({"providers":[],"pad":")" + QByteArray(kMapAvailableProviderBodyLimit - 25, 'x') +
                  R"("})")}});
  MapInheritedProviderClient client;
  QSignalSpy changed(&client, &MapInheritedProviderClient::catalogChanged);
  QSignalSpy errors(&client, &MapInheritedProviderClient::errorOccurred);
  client.refresh();
  EXPECT_TRUE(server.requests().empty()) << "no base URL, nothing sent";
  // Blanks and trailing slashes around the base URL must be stripped, or the path seen by the
  // server below would not match. setServer itself emits catalogChanged once, so the first answer
  // brings the count to 2.
  client.setServer(scriptedServer("  " + server.url() + "///  "));
  EXPECT_EQ(changed.count(), 1);

  client.refresh();
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 2; }));
  ASSERT_EQ(client.providers().size(), 1);
  EXPECT_TRUE(client.isLoaded());
  const std::vector<RecordedRequest> sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].path, "/map/v1/providers/available");
  EXPECT_EQ(sent[0].header("x-api-key"), "read");
  EXPECT_EQ(sent[0].header("accept"), "application/json");

  const QStringList expectedErrors = {
      QStringLiteral("MAP available providers unavailable: "),
      QStringLiteral("Invalid MAP provider entry"),
      QStringLiteral("(HTTP 200)"),
      QStringLiteral("(HTTP 302)"),
  };
  // Error i belongs to script step i + 1, as step 0 was the successful load. Each failure is
  // awaited before the next refresh, because a new refresh makes the client ignore the earlier
  // answer.
  for (int i = 0; i < expectedErrors.size(); ++i) {
    client.refresh();
    ASSERT_TRUE(spinUntil([&] { return errors.count() == i + 1; })) << i;
    EXPECT_TRUE(errors.at(i).at(0).toString().contains(expectedErrors[i]))
        << errors.at(i).at(0).toString().toStdString();
    EXPECT_EQ(client.providers().size(), 1) << "the last accepted answer stays";
  }
  EXPECT_TRUE(errors.at(0).at(0).toString().endsWith(QStringLiteral("(HTTP 500)")));
  client.refresh();
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 3; })) << "exactly the limit is accepted";
  EXPECT_TRUE(client.providers().isEmpty());
  EXPECT_TRUE(client.isLoaded());

  MapInheritedProviderClient keyless;
  keyless.setServer(scriptedServer(server.url(), "", ""));
  QSignalSpy keylessChanged(&keyless, &MapInheritedProviderClient::catalogChanged);
  keyless.refresh();
  ASSERT_TRUE(spinUntil([&] { return keylessChanged.count() == 1; }));
  EXPECT_FALSE(server.requests().back().has("x-api-key"));
}

TEST(MapInheritedProviderClient, UsesOnlyTheAnswerToItsLatestRequest) {
  // The first answer is held until the second has been taken, so that it arrives last whatever
  // the machine's load.
  std::promise<void> releaseFirst;
  ScriptedCatalogServer server(
      {{jsonReply(clientBody(kClientInherited)), 0, releaseFirst.get_future().share()},
       {jsonReply(clientBody(kClientLocal))}});
  bool released = false;
  const auto release = [&] {
    if (!released) {
      released = true;
      releaseFirst.set_value();
    }
  };
  // An ASSERT that fails returns early. The guard is destroyed before the server, so the held
  // reply is let go first and the server's shutdown need not wait for the gate to time out.
  const auto releasedAtTheEnd = qScopeGuard([&] { release(); });
  MapInheritedProviderClient client;
  client.setServer(scriptedServer(server.url()));
  QSignalSpy changed(&client, &MapInheritedProviderClient::catalogChanged);
  client.refresh();
  // The first request has to have reached the server before the second is sent, or the two could
  // swap their script steps.
  ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
  client.refresh();
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
  release();
  ASSERT_TRUE(spinUntil([&] { return server.answered() == 2; }));
  spinUntil([] { return false; }, 300);
  EXPECT_EQ(changed.count(), 1) << "the slow first answer arrived last and was ignored";
  EXPECT_EQ(client.localProviderCount(), 1);
  EXPECT_TRUE(client.providers().isEmpty());

  // Setting the server drops the loaded catalog even though the URL is the same as before.
  client.refresh();
  client.setServer(scriptedServer(server.url()));
  spinUntil([] { return false; }, 300);
  EXPECT_FALSE(client.isLoaded()) << "an answer for the previous server is ignored";
  EXPECT_TRUE(client.routes().isEmpty());

  // A client destroyed with a request outstanding reports nothing.
  ScriptedCatalogServer slow({{jsonReply(clientBody(kClientLocal)), 300}});
  // On the heap so it can be deleted midway. The wait for the request to reach the server comes
  // before the delete, and the final wait of 500 ms outlasts the reply's delay of 300.
  auto* doomed = new MapInheritedProviderClient;
  doomed->setServer(scriptedServer(slow.url()));
  int reported = 0;
  QObject observer;
  QObject::connect(doomed, &MapInheritedProviderClient::catalogChanged, &observer, [&] { ++reported; });
  QObject::connect(doomed, &MapInheritedProviderClient::errorOccurred, &observer, [&] { ++reported; });
  doomed->refresh();
  spinUntil([&] { return slow.requests().size() == 1; });
  delete doomed;
  spinUntil([] { return false; }, 500);
  EXPECT_EQ(reported, 0);
}

TEST(MapInheritedProviderClient, SendsOneUpdateAtATimeOnlyWhenItsChecksPass) {
  // The steps alternate between catalog reads and update replies, since a refresh follows an
  // update even when it failed: GET, PUT 204, GET, PUT 409, GET.
  ScriptedCatalogServer server({{jsonReply(clientBody(kClientLocal + "," + kClientInherited))},
                                {Reply{204, "", ""}, 200},
                                {jsonReply(clientBody(kClientLocal + "," + kClientInherited))},
                                {jsonReply(QByteArray(300, 'e'), 409)},
                                {jsonReply(clientBody(kClientLocal + "," + kClientInherited))}});
  MapInheritedProviderClient client;
  client.setServer(scriptedServer(server.url()));
  QSignalSpy changed(&client, &MapInheritedProviderClient::catalogChanged);
  QSignalSpy finished(&client, &MapInheritedProviderClient::updateFinished);
  client.refresh();
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));

  // Refused before anything is sent.
  EXPECT_FALSE(client.setEnabled(kApiLocalId, false)) << "not an inherited provider";
  EXPECT_FALSE(client.setEnabled(QStringLiteral("not-a-uuid"), false));
  // Direct is refused for an inherited provider, Cascade for its capital letter, the route A, A
  // for the repeat and C for not being among the provider's upstreams. The request count of 1 is
  // still the first refresh.
  EXPECT_FALSE(client.setAcquisitionMode(kApiInheritedId, QStringLiteral("direct")));
  EXPECT_FALSE(client.setAcquisitionMode(kApiLocalId, QStringLiteral("Cascade")));
  EXPECT_FALSE(client.setUpstreamRoute(kApiInheritedId, {QStringLiteral("A"), QStringLiteral("A")}));
  EXPECT_FALSE(client.setUpstreamRoute(kApiInheritedId, {QStringLiteral("C")}));
  EXPECT_EQ(server.requests().size(), 1u);

  ASSERT_TRUE(client.setUpstreamRoute(kApiInheritedId, {QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_TRUE(client.isUpdating());
  EXPECT_FALSE(client.setEnabled(kApiInheritedId, false)) << "one update at a time";
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
  EXPECT_FALSE(client.isUpdating());
  EXPECT_FALSE(finished.at(0).at(0).toBool()) << "204 is not 200";
  EXPECT_EQ(finished.at(0).at(1).toString(),
            QStringLiteral("MAP upstream route update failed: HTTP 204 \u2014 "));
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 2; })) << "a refresh follows the update";
  std::vector<RecordedRequest> sent = server.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].method, "PUT");
  EXPECT_EQ(sent[1].path, "/map/v1/providers/upstreams");
  EXPECT_EQ(sent[1].header("x-api-key"), "admin");
  EXPECT_EQ(sent[1].header("content-type"), "application/json");
  EXPECT_EQ(sent[1].body, R"({"id":"2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","upstreams":["B","A"]})");
  EXPECT_EQ(sent[2].path, "/map/v1/providers/available");

  // An empty route passes the checks and goes out as an empty array. The 300-byte error body is
  // cut to 256 characters in the message.
  ASSERT_TRUE(client.setUpstreamRoute(kApiInheritedId, {}));
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 2; }));
  EXPECT_EQ(finished.at(1).at(1).toString(),
            QStringLiteral("MAP upstream route update failed: HTTP 409 \u2014 ") + QString(256, u'e'));
  EXPECT_EQ(server.requests()[3].body, R"({"id":"2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b","upstreams":[]})");

  // This client loads the same catalog with the inherited provider in it, so the refusal can have
  // no other cause than the empty administrator key.
  MapInheritedProviderClient readOnly;
  readOnly.setServer(scriptedServer(server.url(), "read", ""));
  QSignalSpy readOnlyChanged(&readOnly, &MapInheritedProviderClient::catalogChanged);
  readOnly.refresh();
  ASSERT_TRUE(spinUntil([&] { return readOnlyChanged.count() == 1 && readOnly.isLoaded(); }));
  EXPECT_FALSE(readOnly.setEnabled(kApiInheritedId, false)) << "no administrator key";
}

// The client against the loopback API itself, over a backend in memory.
TEST(MapInheritedProviderClient, ReadsAndChangesTheLoopbackApi) {
  // Every category, Qt's network ones too: the key must reach no log line on any of these roads.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
  // Filter rules are global to the process, so they are cleared again even when an ASSERT leaves
  // the test early.
  const auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
  velto::test::LogCapture log;
  FakeCatalogBackend backend;
  backend.availableBody = clientBody(kClientLocal + "," + kClientInherited);
  ProviderCatalogLoopbackApi api(backend);
  ASSERT_TRUE(api.listen());
  MapInheritedProviderClient client;
  client.setServer(api.catalogServer());
  QSignalSpy changed(&client, &MapInheritedProviderClient::catalogChanged);
  QSignalSpy finished(&client, &MapInheritedProviderClient::updateFinished);
  client.refresh();
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
  ASSERT_EQ(client.providers().size(), 1);
  EXPECT_EQ(client.providers()[0].id, kApiInheritedId);
  EXPECT_EQ(client.routes().size(), 2);

  ASSERT_TRUE(client.setEnabled(kApiInheritedId, false));
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  EXPECT_TRUE(finished.at(0).at(1).toString().isEmpty());
  EXPECT_EQ(backend.disabled, QSet<QString>{kApiInheritedId});
  ASSERT_TRUE(spinUntil([&] { return changed.count() == 2; }));

  // The backend's save error comes back as HTTP 409, and the client quotes the JSON body in its
  // message. Direct mode gets past the client's own check because the local entry carries
  // direct_fetch_allowed true.
  backend.saveError = QStringLiteral("MAP configuration revision conflict");
  ASSERT_TRUE(client.setAcquisitionMode(kApiLocalId, QStringLiteral("direct")));
  ASSERT_TRUE(spinUntil([&] { return finished.count() == 2; }));
  EXPECT_EQ(finished.at(1).at(1).toString(),
            QStringLiteral("MAP provider acquisition change failed: HTTP 409 \u2014 "
                           R"({"error":"MAP configuration revision conflict"})"));

  MapInheritedProviderClient wrongKey;
  velto::map::MapServerRestConfiguration refused = api.catalogServer();
  refused.apiKey += 'x';
  wrongKey.setServer(refused);
  QSignalSpy refusedErrors(&wrongKey, &MapInheritedProviderClient::errorOccurred);
  wrongKey.refresh();
  ASSERT_TRUE(spinUntil([&] { return refusedErrors.count() == 1; }));
  EXPECT_TRUE(refusedErrors.at(0).at(0).toString().endsWith(QStringLiteral("(HTTP 403)")));
  // Searched last, after the read, both updates and the refused request have had their chance to
  // log.
  for (const auto& line : log.lines()) {
    EXPECT_FALSE(line.second.contains(QString::fromLatin1(api.catalogServer().apiKey)))
        << line.second.toStdString();
  }
}

}  // namespace
