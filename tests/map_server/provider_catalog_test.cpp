// The provider catalogue against upstream map servers on 127.0.0.1: the merge of local and
// inherited providers, the legacy route after a 404, the size limit, answers that arrive after a
// new configuration, the copies on disk that stand in while every upstream is down, and secrets
// kept out of the log.

#include <velto/map_server/provider_catalog.h>
#include <velto/map_server/settings_repository.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "local_http_server.h"
#include "map_settings_test_support.h"
#include "qt_printers.h"
#include "socks5_test_proxy.h"

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

// The first four digits, 0f8f here and 7c9e for the next id, are what catalogSummary() prints, so
// the expected lines in the tables can be read back to these two providers. They must stay
// different.
const QString catalogIdA = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString catalogIdB = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
// The id given to the catalogue under test as its own. It is expected in the visited header of its
// requests and at the head of each published via list, and an offer that already carries it must
// be dropped.
const QByteArray catalogOwnInstance = "11111111-2222-4333-8444-555555555555";

// Pads the number to twelve decimal digits, so 7 gives 00000000-0000-4000-8000-000000000007.
// Different numbers give different ids, none of them equal to the catalogue's own.
QString catalogViaId(int i) {
  return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// One upstream map server whose answer the test sets (and may hold back) while it runs.
class CatalogTestUpstream {
public:
  // The handler copies the answer function under the lock and then lets go of it before sleeping
  // and calling. A delayed request therefore does not block a test that sets the next answer, and
  // it still replies with the function that was in place when it arrived. If no answer was set,
  // the reply is 404.
  CatalogTestUpstream()
      : server_([this](const RecordedRequest& request) {
          std::function<Reply(const RecordedRequest&)> answer;
          {
            std::lock_guard lock(mutex_);
            answer = answer_;
          }
          if (delayMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
          }
          return answer ? answer(request) : Reply{404, "", ""};
        }) {}

  // Takes effect for requests whose handler has not yet copied the function; a request already
  // waiting out its delay keeps the old one.
  void answer(std::function<Reply(const RecordedRequest&)> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  // Gives the same body whatever path is asked for. A test that must tell the current route from
  // the legacy one sets its own function with answer().
  void serve(const std::string& body) {
    answer([body](const RecordedRequest&) { return Reply{200, body, "application/json"}; });
  }
  // Atomic, so it can be set without the mutex while a handler reads it.
  void delay(int ms) { delayMs_ = ms; }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.port())); }
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // Compares the whole path, so requests for /map/v1/providers are not counted among those for
  // /map/v1/providers/available. The count covers the server's whole life, so later waits in a
  // test must ask for a growing total.
  std::size_t count(const std::string& path) const {
    std::size_t n = 0;
    for (const RecordedRequest& request : server_.requests()) {
      n += request.path == path ? 1 : 0;
    }
    return n;
  }

private:
  std::mutex mutex_;
  std::function<Reply(const RecordedRequest&)> answer_;
  std::atomic<int> delayMs_{0};
  // Must stay the last member: the handler uses the mutex, the answer and the delay, so they have
  // to exist before the server can take a request and outlive it when the object is destroyed.
  LocalHttpServer server_;
};

// Fields not set here keep the defaults of MapProvider, among them enabled, remote fetch on and
// zoom 0 to 19, as the published body tested further down shows.
MapProvider catalogProvider(const QString& id, const QString& url,
                            const QString& name = QStringLiteral("P")) {
  MapProvider provider;
  provider.id = id;
  provider.name = name;
  provider.url = url;
  return provider;
}

// An upstream's available-providers body: the providers, with optional "via" lists by id.
std::string catalogBody(const QList<MapProvider>& providers, const QHash<QString, QStringList>& via = {}) {
  // Each provider is encoded on its own with the production encoder and its single entry is lifted
  // out, so the field names cannot drift from the real format. What an upstream adds to an entry
  // is then put in by hand.
  QJsonArray array;
  for (const MapProvider& provider : providers) {
    QJsonObject object = QJsonDocument::fromJson(encodeProviderCatalog({provider}))
                             .object()
                             .value(QLatin1String("providers"))
                             .toArray()
                             .first()
                             .toObject();
    // Local from the upstream's point of view. The catalogue that receives the entry must still
    // list it as inherited.
    object.insert(QStringLiteral("origin"), QStringLiteral("local"));
    // Without an entry in the hash the key is left out altogether, so the tables also cover a body
    // that has no via list.
    if (via.contains(provider.id)) {
      object.insert(QStringLiteral("via"), QJsonArray::fromStringList(via.value(provider.id)));
    }
    array.append(object);
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("providers"), array}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

// No tunnel profile and no proxy are set, so the upstream is asked directly; the tunnel test adds
// those itself.
MapCascadeUpstream catalogUpstreamRecord(const QString& name, const QUrl& url, const QByteArray& key = {}) {
  MapCascadeUpstream upstream;
  upstream.name = name;
  upstream.url = url;
  upstream.apiKey = key;
  return upstream;
}

// One entry in a line: id's first four digits, origin, offering and selected upstreams, mode,
// direct fetch, enabled.
QString catalogSummary(const AvailableMapProvider& entry) {
  // For example, 7c9e inherited [u0,u1] [u1,u0] cascade nodirect on: offered by both upstreams,
  // asked in the order u1, u0. The first list shows who offers the provider and the second what
  // the stored route leaves of it. Origin 0 means local.
  return QStringLiteral("%1 %2 [%3] [%4] %5 %6 %7")
      .arg(entry.provider.id.left(4),
           entry.origin == 0 ? QStringLiteral("local") : QStringLiteral("inherited"),
           entry.upstreams.join(','), entry.selectedUpstreams.join(','),
           mapProviderAcquisitionModeText(entry.acquisitionMode),
           entry.directFetchAllowed ? QStringLiteral("direct") : QStringLiteral("nodirect"),
           entry.provider.enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

// Runs the event loop while it waits, which the catalogue needs to send requests and take in
// answers. It looks for at least this many, so exact totals are checked separately, after a pause
// in which a surplus request could still arrive.
bool waitForCatalogRequests(const CatalogTestUpstream& upstream, const std::string& path, std::size_t count) {
  return QTest::qWaitFor([&] { return upstream.count(path) >= count; }, 5000);
}

// One row of the merge table. The set function runs after configure() and before refresh(), so
// overrides are in place when the upstreams answer. The last list leaves out local providers and
// disabled inherited ones, though both still appear in the expected summaries.
struct CatalogMergeCase {
  const char* name;
  QList<MapProvider> local;
  QList<QList<MapProvider>> upstreams;        // catalogue of upstream "u0", "u1", ...
  QHash<QString, QStringList> via;            // by provider id, in every upstream's body
  std::function<void(ProviderCatalog&)> set;  // disabled set, routes, modes
  bool allowDirectFetch;
  QStringList expected;
  QStringList inherited;  // "id4:upstreams" of inheritedUpstreams
};

// Runs each row through real HTTP answers and checks four views of the result: the available list,
// the inherited upstreams, the copies on disk and the published body.
TEST(ProviderCatalogTest, MergeTable) {
  const QString urlA = QStringLiteral("https://a.example/{z}/{x}/{y}.png");
  const QString urlB = QStringLiteral("https://b.example/{z}/{x}/{y}.png");
  MapProvider off = catalogProvider(catalogIdB, urlB);
  off.enabled = false;
  MapProvider noRemote = catalogProvider(catalogIdB, urlB);
  noRemote.remoteFetchEnabled = false;
  // Coverage is given to an inherited provider so that the check of the published body has
  // something to find missing.
  MapProvider withCoverage = catalogProvider(catalogIdB, urlB);
  withCoverage.coverage = QStringLiteral("europe");
  // Seven ids are the most an offer may carry. This server puts its own id in front when it
  // publishes, so seven received ids go out as eight, a list that the row for eight shows being
  // refused.
  QStringList sevenVia;
  for (int i = 0; i < 7; ++i) {
    sevenVia.append(catalogViaId(i));
  }
  QStringList eightVia = sevenVia + QStringList{catalogViaId(7)};
  const auto none = [](ProviderCatalog&) {};
  // When two upstreams offer the same id with different URLs, the first one's definition stands
  // and the second is not listed as a source. A local provider wins in the same way: an upstream
  // is listed beside it if the offers agree and left out if they differ. Upstream providers that
  // are disabled or closed to remote fetch are not offered, and neither are those whose via list
  // is too long or already names this server.
  const std::vector<CatalogMergeCase> cases = {
      {"no upstreams",
       {catalogProvider(catalogIdA, urlA)},
       {},
       {},
       none,
       true,
       {"0f8f local [] [] automatic direct on"},
       {}},
      {"no upstreams, direct fetch off",
       {catalogProvider(catalogIdA, urlA)},
       {},
       {},
       none,
       false,
       {"0f8f local [] [] automatic nodirect on"},
       {}},
      {"one inherited",
       {},
       {{withCoverage}},
       {},
       none,
       true,
       {"7c9e inherited [u0] [u0] cascade nodirect on"},
       {"7c9e:u0"}},
      {"disabled upstream provider", {}, {{off}}, {}, none, true, {}, {}},
      {"no remote fetch upstream provider", {}, {{noRemote}}, {}, none, true, {}, {}},
      {"seven via ids",
       {},
       {{catalogProvider(catalogIdB, urlB)}},
       {{catalogIdB, sevenVia}},
       none,
       true,
       {"7c9e inherited [u0] [u0] cascade nodirect on"},
       {"7c9e:u0"}},
      {"eight via ids",
       {},
       {{catalogProvider(catalogIdB, urlB)}},
       {{catalogIdB, eightVia}},
       none,
       true,
       {},
       {}},
      {"own instance in via",
       {},
       {{catalogProvider(catalogIdB, urlB)}},
       {{catalogIdB, {QString::fromLatin1(catalogOwnInstance)}}},
       none,
       true,
       {},
       {}},
      {"two upstreams, same URL",
       {},
       {{catalogProvider(catalogIdB, urlB)}, {catalogProvider(catalogIdB, urlB)}},
       {},
       none,
       true,
       {"7c9e inherited [u0,u1] [u0,u1] cascade nodirect on"},
       {"7c9e:u0,u1"}},
      {"two upstreams, different URLs",
       {},
       {{catalogProvider(catalogIdB, urlB)}, {catalogProvider(catalogIdB, urlA)}},
       {},
       none,
       true,
       {"7c9e inherited [u0] [u0] cascade nodirect on"},
       {"7c9e:u0"}},
      {"local offered upstream too",
       {catalogProvider(catalogIdB, urlB)},
       {{catalogProvider(catalogIdB, urlB)}},
       {},
       none,
       true,
       {"7c9e local [u0] [u0] automatic direct on"},
       {}},
      {"local differing from upstream",
       {catalogProvider(catalogIdB, urlA)},
       {{catalogProvider(catalogIdB, urlB)}},
       {},
       none,
       true,
       {"7c9e local [] [] automatic direct on"},
       {}},
      {"disabled inherited",
       {},
       {{catalogProvider(catalogIdB, urlB)}},
       {},
       [](ProviderCatalog& c) { c.setDisabledInheritedProviders({catalogIdB}); },
       true,
       {"7c9e inherited [u0] [u0] cascade nodirect off"},
       {}},
      {"explicit direct",
       {catalogProvider(catalogIdA, urlA)},
       {{catalogProvider(catalogIdB, urlB)}},
       {},
       [](ProviderCatalog& c) {
         // Direct is asked for on both providers but holds for the local one alone. An inherited
         // provider does not allow direct fetch, so it stays at cascade.
         c.setAcquisitionModes({{catalogIdA, MapProviderAcquisitionMode::Direct},
                                {catalogIdB, MapProviderAcquisitionMode::Direct}});
       },
       true,
       {"0f8f local [] [] direct direct on", "7c9e inherited [u0] [u0] cascade nodirect on"},
       {"7c9e:u0"}},
      {"explicit direct without direct fetch",
       {catalogProvider(catalogIdA, urlA)},
       {},
       {},
       [](ProviderCatalog& c) {
         // With direct fetch switched off for the whole cascade, an explicit direct turns into
         // cascade. Compare the row without a stored mode, where the provider stays automatic and
         // merely loses direct fetch.
         c.setAcquisitionModes({{catalogIdA, MapProviderAcquisitionMode::Direct}});
       },
       false,
       {"0f8f local [] [] cascade nodirect on"},
       {}},
      {"explicit automatic on inherited",
       {},
       {{catalogProvider(catalogIdB, urlB)}},
       {},
       [](ProviderCatalog& c) {
         // Automatic is kept as a stored choice here; without the entry the provider would show
         // cascade, as in the other inherited rows.
         c.setAcquisitionModes({{catalogIdB, MapProviderAcquisitionMode::Automatic}});
       },
       true,
       {"7c9e inherited [u0] [u0] automatic nodirect on"},
       {"7c9e:u0"}},
      {"route naming others only",
       {},
       {{catalogProvider(catalogIdB, urlB)}, {catalogProvider(catalogIdB, urlB)}},
       {},
       [](ProviderCatalog& c) {
         // A route whose names are all unknown selects nothing; it does not fall back to every
         // upstream. The offering list and the inherited upstreams are unchanged by it.
         c.setUpstreamRoutes({{catalogIdB, {"elsewhere"}}});
       },
       true,
       {"7c9e inherited [u0,u1] [] cascade nodirect on"},
       {"7c9e:u0,u1"}},
      {"route in its own order",
       {},
       {{catalogProvider(catalogIdB, urlB)}, {catalogProvider(catalogIdB, urlB)}},
       {},
       [](ProviderCatalog& c) {
         // The unknown x is skipped and the remaining names keep the order of the route, giving
         // u1, u0, while the offering list keeps the order of the configuration.
         c.setUpstreamRoutes({{catalogIdB, {"u1", "x", "u0"}}});
       },
       true,
       {"7c9e inherited [u0,u1] [u1,u0] cascade nodirect on"},
       {"7c9e:u0,u1"}},
      {"local before inherited, upstream order kept",
       {catalogProvider(catalogIdB, urlB)},
       {{catalogProvider(catalogIdA, urlA)}},
       {},
       none,
       true,
       {"7c9e local [] [] automatic direct on", "0f8f inherited [u0] [u0] cascade nodirect on"},
       {"0f8f:u0"}},
  };
  // The servers are shared by all rows and get a new body for each. Two are enough because no row
  // has more than two upstreams; a row with fewer does not put the other one in its configuration.
  std::vector<std::unique_ptr<CatalogTestUpstream>> servers;
  for (int i = 0; i < 2; ++i) {
    servers.push_back(std::make_unique<CatalogTestUpstream>());
  }
  for (const CatalogMergeCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new folder for each row. Otherwise copies from an earlier row would be loaded by
    // configure() and would also satisfy the wait for files below too early.
    QTemporaryDir cache;
    MapCascadeConfig cascade;
    cascade.allowDirectFetch = row.allowDirectFetch;
    for (qsizetype i = 0; i < row.upstreams.size(); ++i) {
      servers[std::size_t(i)]->serve(catalogBody(row.upstreams[i], row.via));
      cascade.upstreams.append(
          catalogUpstreamRecord(QStringLiteral("u%1").arg(i), servers[std::size_t(i)]->url()));
    }
    ProviderCatalog catalog(cache.path());
    catalog.setInstanceId(catalogOwnInstance);
    catalog.configure(row.local, cascade);
    row.set(catalog);
    catalog.refresh();
    // Each accepted answer writes its upstream's copy and rebuilds in one step.
    const QDir copies(cache.path() + QStringLiteral("/provider-catalogs"));
    // Counting files works for rows that end with an empty list, where waiting for a provider to
    // appear would run into the time limit. With no upstreams the expected count is 0 and the wait
    // ends at once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return copies.entryList(QDir::Files).size() == row.upstreams.size(); }, 5000));
    QStringList summaries;
    for (const AvailableMapProvider& entry : catalog.available()) {
      summaries.append(catalogSummary(entry));
    }
    EXPECT_EQ(summaries, row.expected);
    QStringList inherited;
    // The names are sorted before the comparison so that it does not depend on the order of the
    // container. The keys need no sorting, as no row expects more than one inherited provider.
    const auto upstreams = catalog.inheritedUpstreams();
    for (auto it = upstreams.begin(); it != upstreams.end(); ++it) {
      QStringList names(it.value().begin(), it.value().end());
      names.sort();
      inherited.append(it.key().left(4) + QLatin1Char(':') + names.join(','));
    }
    EXPECT_EQ(inherited, row.inherited);
    // The published body: sorted keys, "via" led by this server's id, coverage dropped.
    const QJsonArray published = QJsonDocument::fromJson(catalog.encodedAvailable())
                                     .object()
                                     .value(QLatin1String("providers"))
                                     .toArray();
    // Fatal on purpose: the loop below reads available() at the same index as the published array,
    // so the two must have the same length.
    ASSERT_EQ(published.size(), row.expected.size());
    for (qsizetype i = 0; i < published.size(); ++i) {
      const QJsonArray via = published[i].toObject().value(QLatin1String("via")).toArray();
      ASSERT_FALSE(via.isEmpty());
      EXPECT_EQ(via.first().toString(), QString::fromLatin1(catalogOwnInstance));
      // Taking off this server's own id must leave as many ids as the entry received: none
      // received gives a list of one, seven received give a list of eight.
      EXPECT_EQ(via.size() - 1, catalog.available()[i].via.size());
      if (catalog.available()[i].origin == 1) {
        EXPECT_TRUE(published[i].toObject().value(QLatin1String("coverage")).toString().isEmpty());
      }
    }
  }
}

// Fixes the exact bytes of the published body and the moments at which catalogChanged is sent: for
// changed bytes, not for every call of a setter.
TEST(ProviderCatalogTest, PublishedBodyIsCompactWithSortedKeys) {
  QTemporaryDir cache;
  ProviderCatalog catalog(cache.path());
  // Connected before the first configure(), so the signal for the first body is counted as number
  // 1.
  QSignalSpy changed(&catalog, &ProviderCatalog::catalogChanged);
  MapProvider provider = catalogProvider(catalogIdA, QStringLiteral("https://a.example/{z}/{x}/{y}.png"));
  catalog.configure({provider}, MapCascadeConfig());
  EXPECT_EQ(changed.count(), 1);
  // No instance id has been set at this point, so via is an empty list. The literal pins key
  // order, spacing and the default values together; a new field in the entry has to be added here
  // at its sorted place.
  EXPECT_EQ(catalog.encodedAvailable(),
            QByteArray("{\"providers\":[{\"acquisition_mode\":\"automatic\",\"allow_lossy_transfer\":true,"
                       "\"coverage\":\"\",\"direct_fetch_allowed\":true,\"enabled\":true,\"id\":\"" +
                       catalogIdA.toLatin1() +
                       "\",\"maximum_zoom\":19,\"minimum_zoom\":0,\"name\":\"P\",\"origin\":\"local\","
                       "\"remote_fetch_enabled\":true,\"selected_upstreams\":[],\"upstreams\":[],"
                       "\"url\":\"https://a.example/{z}/{x}/{y}.png\",\"via\":[]}]}"));
  // The same values again rebuild nothing and signal nothing; a rebuild with equal bytes is silent.
  catalog.setDisabledInheritedProviders({});
  catalog.setUpstreamRoutes({});
  catalog.setAcquisitionModes({});
  catalog.setLocalProviders({provider});
  EXPECT_EQ(changed.count(), 1);
  // The mode is part of the published entry, so this changes the bytes and must send exactly one
  // more signal.
  catalog.setAcquisitionModes({{catalogIdA, MapProviderAcquisitionMode::Cascade}});
  EXPECT_EQ(changed.count(), 2);
  catalog.setDisabledInheritedProviders({catalogIdA});  // not inherited: the bytes stay the same
  EXPECT_EQ(changed.count(), 2);

  // Awkward texts are written exactly as the JSON document model writes them.
  provider.name = QString::fromUtf8("q\"b\\s/\x01\x1f\t\n\r\b\f\x7f\xc3\xa9\xe6\x9d\xb1 \xf0\x9f\x97\xba");
  provider.coverage = QStringLiteral("europe");
  catalog.setInstanceId(catalogOwnInstance);
  // The second provider makes the writer join two entries, so the separator between them is
  // covered by the comparison below.
  catalog.setLocalProviders({provider, catalogProvider(catalogIdB, QStringLiteral("https://b/{z}/{x}/{y}"))});
  const QByteArray written = catalog.encodedAvailable();
  const QJsonDocument parsed = QJsonDocument::fromJson(written);
  ASSERT_TRUE(parsed.isObject()) << written.toStdString();
  // Parsing the body and writing it again with Qt must give the same bytes. This catches a
  // difference in escaping, key order or spacing, including escapes that are valid JSON but
  // spelled in another way.
  EXPECT_EQ(parsed.toJson(QJsonDocument::Compact), written);
  // Checked besides the bytes, because a character lost before writing would still leave a body
  // that parses and writes back unchanged.
  EXPECT_EQ(parsed.object()["providers"].toArray()[0].toObject()["name"].toString(), provider.name);
}

// One server plays several kinds of failure in turn, and the request totals tell which of them led
// to a second request.
TEST(ProviderCatalogTest, RequestHeadersAndLegacyRouteAfterA404) {
  CatalogTestUpstream upstream;
  // Knows the legacy route alone, as a server would that lacks the newer one.
  upstream.answer([](const RecordedRequest& request) {
    if (request.path == "/map/v1/providers") {
      return Reply{200, catalogBody({catalogProvider(catalogIdB, "https://b.example/{z}/{x}/{y}")}),
                   "application/json"};
    }
    return Reply{404, "", ""};
  });
  QTemporaryDir cache;
  ProviderCatalog catalog(cache.path());
  catalog.setInstanceId(catalogOwnInstance);
  MapCascadeConfig cascade;
  QUrl withPath = upstream.url();
  // The recorded paths below start at /map, so the path of a configured address is replaced and
  // not used as a prefix.
  withPath.setPath(QStringLiteral("/prefix/"));
  cascade.upstreams = {catalogUpstreamRecord(QStringLiteral("north"), withPath, "secret-key")};
  catalog.configure({}, cascade);
  // Attached after configure(), so the signal waited for belongs to the refresh.
  QSignalSpy changed(&catalog, &ProviderCatalog::catalogChanged);
  catalog.refresh();
  ASSERT_TRUE(changed.wait(5000));
  ASSERT_EQ(catalog.available().size(), 1);
  const std::vector<RecordedRequest> requests = upstream.requests();
  // Exactly two: the current route, answered with 404, and then the legacy route. The order is
  // checked because asking the legacy route first would succeed at once and hide the newer one.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/map/v1/providers/available");
  EXPECT_EQ(requests[1].path, "/map/v1/providers");
  // The second request is built separately from the first, so both must carry the key and the
  // visited header. The latter passes on this server's id.
  for (const RecordedRequest& request : requests) {
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), "secret-key");
    EXPECT_EQ(request.header("x-velto-cascade-visited"), catalogOwnInstance.toStdString());
  }

  // A 404 on the legacy route too ends the attempt; other failures are not retried.
  upstream.answer([](const RecordedRequest&) { return Reply{404, "", ""}; });
  catalog.refresh();
  // Totals run on from the first part: two requests there and two here make four. The pause that
  // follows gives a third attempt time to show up before the total is read.
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers", 2));
  QTest::qWait(200);
  EXPECT_EQ(upstream.requests().size(), 4u);
  upstream.answer([](const RecordedRequest&) { return Reply{500, "", ""}; });
  catalog.refresh();
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 3));
  QTest::qWait(200);
  // One more than before, not two: a 500 ends the attempt on the first route, so the legacy route
  // is tried after a 404 but not after this error.
  EXPECT_EQ(upstream.requests().size(), 5u);
  // Failures changed nothing: the last accepted catalogue stays.
  EXPECT_EQ(catalog.available().size(), 1);
  // Redirects are failures, not followed.
  upstream.answer([](const RecordedRequest& request) {
    return request.path == "/elsewhere" ? Reply{200, catalogBody({}), "application/json"}
                                        : Reply{302, "", "", {{"Location", "/elsewhere"}}};
  });
  catalog.refresh();
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 4));
  QTest::qWait(200);
  // Had the redirect been followed, the target would have answered with an empty but valid
  // catalogue, and the provider kept from the first refresh would be gone as well.
  EXPECT_EQ(upstream.count("/elsewhere"), 0u);
  EXPECT_EQ(catalog.available().size(), 1);
}

// The limit is 512 * 1024 = 524288 bytes, with that size itself still accepted. Both bodies hold
// the same valid catalogue and differ by a single padding byte, so the size alone decides.
TEST(ProviderCatalogTest, AcceptsAnAnswerOf524288BytesAndAbortsOneMore) {
  for (const qsizetype size : {qsizetype(524288), qsizetype(524289)}) {
    SCOPED_TRACE(size);
    std::string body = catalogBody({catalogProvider(catalogIdB, "https://b.example/{z}/{x}/{y}")});
    // Removes the closing brace so that a padding member can be added to the object; the brace is
    // put back at the end.
    body.pop_back();
    body += ",\"pad\":\"";
    // The 2 stands for the quote and brace still to come. If the text were 300 bytes long here,
    // 523986 letters would be added, and 300 + 523986 + 2 gives 524288.
    body += std::string(std::size_t(size) - body.size() - 2, 'x');
    body += "\"}";
    ASSERT_EQ(qsizetype(body.size()), size);
    CatalogTestUpstream upstream;
    upstream.serve(body);
    QTemporaryDir cache;
    ProviderCatalog catalog(cache.path());
    MapCascadeConfig cascade;
    cascade.upstreams = {catalogUpstreamRecord(QStringLiteral("north"), upstream.url())};
    catalog.configure({}, cascade);
    catalog.refresh();
    ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 1));
    // For the larger body this waits the full 1500 ms, since the absence of a provider can be
    // shown by waiting alone.
    const bool arrived = QTest::qWaitFor([&] { return !catalog.available().isEmpty(); }, 1500);
    EXPECT_EQ(arrived, size == 524288);
    // A refused answer must leave no copy either, or the next configure() would load what was
    // turned away here.
    EXPECT_EQ(QDir(cache.path() + "/provider-catalogs").entryList(QDir::Files).size(),
              size == 524288 ? 1 : 0);
  }
}

// An answer belongs to the configuration its request was sent under. After a newer configure() it
// must reach neither the list nor the disk, even if the settings are equal.
TEST(ProviderCatalogTest, AnswersAfterConfigureAreDropped) {
  CatalogTestUpstream upstream;
  upstream.serve(catalogBody({catalogProvider(catalogIdB, "https://b.example/{z}/{x}/{y}")}));
  upstream.delay(300);
  QTemporaryDir cache;
  ProviderCatalog catalog(cache.path());
  MapCascadeConfig cascade;
  cascade.upstreams = {catalogUpstreamRecord(QStringLiteral("north"), upstream.url())};
  catalog.configure({}, cascade);
  catalog.refresh();
  // The request has to be at the server before the second configure(); the 300 ms delay then holds
  // the answer back until after it.
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 1));
  catalog.configure({}, cascade);  // the same settings, a new generation
  // Well past the 300 ms delay, so the late answer has had time to arrive and be dropped.
  QTest::qWait(800);
  EXPECT_TRUE(catalog.available().isEmpty());
  // Not even the folder exists, so the late answer did not get as far as being written.
  EXPECT_FALSE(QFileInfo::exists(cache.path() + "/provider-catalogs"));
  // A request of the current generation is accepted.
  catalog.refresh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !catalog.available().isEmpty(); }, 3000));
}

// Works out the name of a copy independently of the catalogue: the SHA-256 of origin, zero byte
// and key, as 64 hex digits followed by .json. The origin keeps scheme, host and port.
QString expectedCatalogCopyName(const QUrl& url, const QByteArray& key) {
  QByteArray material =
      url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toUtf8();
  // The zero byte marks where the origin ends. Without it, port 80 with the key 12 and port 801
  // with the key 2 would give the same text and so share one copy.
  material.append('\0');
  material.append(key);
  return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex()) +
         ".json";
}

// Fills the copies from two live servers, lets the servers go and then starts a second catalogue
// on the same folder. The later steps change one part of an upstream at a time to show what ties
// it to its copy.
TEST(ProviderCatalogTest, CopiesRestoreInheritedProvidersWithEveryUpstreamDown) {
  QTemporaryDir cache;
  MapCascadeConfig cascade;
  // Kept outside the block because the server that knows its port is gone when the file names are
  // worked out.
  QUrl firstUrl;
  {
    CatalogTestUpstream first;
    CatalogTestUpstream second;
    first.serve(catalogBody({catalogProvider(catalogIdA, "https://a.example/{z}/{x}/{y}")}));
    second.serve(catalogBody({catalogProvider(catalogIdB, "https://b.example/{z}/{x}/{y}")},
                             {{catalogIdB, {catalogViaId(1)}}}));
    firstUrl = first.url();
    QUrl firstWithPath = first.url();
    // The expected name is made from the address without this path, so the match below also shows
    // that the path plays no part in the name.
    firstWithPath.setPath(QStringLiteral("/"));
    cascade.upstreams = {catalogUpstreamRecord(QStringLiteral("north"), firstWithPath, "key-one"),
                         catalogUpstreamRecord(QStringLiteral("south"), second.url())};
    ProviderCatalog catalog(cache.path());
    catalog.configure({}, cascade);
    catalog.refresh();
    // Both providers must be in before the block ends, as the servers and the first catalogue are
    // destroyed there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.available().size() == 2; }, 5000));
  }
  // The copies: named by origin and key, the user's alone.
  const QString folder = cache.path() + QStringLiteral("/provider-catalogs");
  QStringList names = QDir(folder).entryList(QDir::Files);
  names.sort();
  QStringList expected = {expectedCatalogCopyName(firstUrl, "key-one"),
                          expectedCatalogCopyName(cascade.upstreams[1].url, {})};
  expected.sort();
  EXPECT_EQ(names, expected);
  struct stat info {};
  ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0);
  // Masking with 0777 leaves the permission bits and removes the file type. The folder must be
  // open to its owner alone, and the files readable and writable by the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const QString& name : names) {
    ASSERT_EQ(::stat((folder + '/' + name).toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
  }

  // Both servers are gone: a new catalogue offers what they last answered, before and after a refresh.
  ProviderCatalog restored(cache.path());
  // The list is read before any refresh, so configure() by itself must load the copies.
  restored.configure({}, cascade);
  QStringList summaries;
  for (const AvailableMapProvider& entry : restored.available()) {
    summaries.append(catalogSummary(entry));
  }
  EXPECT_EQ(summaries, QStringList({"0f8f inherited [north] [north] cascade nodirect on",
                                    "7c9e inherited [south] [south] cascade nodirect on"}));
  // The via list has to survive the trip through the copy, since loop protection depends on it
  // just as much for a restored provider.
  EXPECT_EQ(restored.available()[1].via, QStringList{catalogViaId(1)});
  restored.refresh();
  QTest::qWait(300);
  // The failed refresh must not clear what the copies supplied; the pause lets both connection
  // attempts fail first.
  EXPECT_EQ(restored.available().size(), 2);

  // Another key (or origin) names another copy: none exists for it, and the old one stays.
  cascade.upstreams[0].apiKey = "key-two";
  restored.configure({}, cascade);
  // The provider from south is left. North finds no copy for its new key, and an answer obtained
  // with the old key is not offered under the new one.
  EXPECT_EQ(restored.available().size(), 1);
  EXPECT_TRUE(QFileInfo::exists(folder + '/' + expectedCatalogCopyName(firstUrl, "key-one")));
  cascade.upstreams[0].apiKey = "key-one";
  // The scheme is part of the origin, so https leads to another file name and again leaves south
  // alone, while the path changed further down leads back to the same file.
  cascade.upstreams[0].url.setScheme(QStringLiteral("https"));
  restored.configure({}, cascade);
  EXPECT_EQ(restored.available().size(), 1);
  cascade.upstreams[0].url.setScheme(QStringLiteral("http"));
  cascade.upstreams[0].url.setPath(QStringLiteral("/other/path"));  // the path is no part of the origin
  restored.configure({}, cascade);
  EXPECT_EQ(restored.available().size(), 2);
  cascade.upstreams[0].url.setPath(QStringLiteral("/"));
  // A damaged copy is skipped.
  cascade.upstreams[0].apiKey = "key-one";
  QFile damaged(folder + '/' + expectedCatalogCopyName(firstUrl, "key-one"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Valid JSON with the wrong shape: a number where the list of providers belongs. It checks that
  // the content is validated and not just parsed.
  damaged.write("{\"providers\":7}");
  damaged.close();
  restored.configure({}, cascade);
  // One damaged copy costs its own upstream and no more: the provider from south is still
  // restored.
  EXPECT_EQ(restored.available().size(), 1);
}

// An upstream behind a tunnel must not be asked over the ordinary network while the tunnel is
// down. Both records lead to the same server, so a single request there means that one of them was
// held back.
TEST(ProviderCatalogTest, TunnelUpstreamsAreAskedThroughTheirProxyOnly) {
  CatalogTestUpstream upstream;
  upstream.serve(catalogBody({catalogProvider(catalogIdB, "https://b.example/{z}/{x}/{y}")}));
  QTemporaryDir cache;
  ProviderCatalog catalog(cache.path());
  MapCascadeConfig cascade;
  MapCascadeUpstream tunnelled = catalogUpstreamRecord(QStringLiteral("tunnel"), upstream.url());
  // A profile id without a proxy stands for a tunnel that is not up. That combination is what
  // keeps the upstream from being asked.
  tunnelled.wireGuardProfileId = catalogIdA;
  cascade.upstreams = {tunnelled, catalogUpstreamRecord(QStringLiteral("direct"), upstream.url())};
  catalog.configure({}, cascade);
  catalog.refresh();
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 1));
  // Time for a wrongly sent second request to arrive before the count is read.
  QTest::qWait(200);
  // Only the direct upstream was asked; the tunnel is not up.
  EXPECT_EQ(upstream.count("/map/v1/providers/available"), 1u);

  // With its tunnel's proxy the upstream is asked through that proxy, by its own name.
  velto::network::test::Socks5TestProxy proxy("tunnel", "secret");
  // The proxy leads this name to the test server. Names under .invalid are reserved and do not
  // resolve, so an answer can be had only if the catalogue hands the name to the proxy instead of
  // looking it up. Port 80 is the http default, as the address names no port.
  proxy.route("peer.invalid:80", upstream.url().port());
  cascade.upstreams = {tunnelled};
  cascade.upstreams[0].url = QUrl(QStringLiteral("http://peer.invalid"));
  cascade.upstreams[0].proxy =
      QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(proxy.port()),
                    QStringLiteral("tunnel"), QStringLiteral("secret"));
  catalog.configure({}, cascade);
  catalog.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !catalog.available().isEmpty(); }, 5000));
  EXPECT_EQ(catalog.available().front().upstreams, QStringList{QStringLiteral("tunnel")});
  // One connection, recorded with the host name and not with an address.
  EXPECT_EQ(proxy.connects(), std::vector<std::string>{"peer.invalid:80"});

  // One network manager per proxy, reused by later fetches, released once no upstream uses it.
  const auto managers = [&] { return catalog.findChildren<QNetworkAccessManager*>().size(); };
  // Two managers exist although one upstream is configured. The count falls to 1 further down,
  // once that upstream has lost its proxy.
  EXPECT_EQ(managers(), 2);
  catalog.refresh();
  // Requests through the proxy reach the same server: one direct request at the start, one proxied
  // before this refresh and one from it make three.
  ASSERT_TRUE(waitForCatalogRequests(upstream, "/map/v1/providers/available", 3));
  EXPECT_EQ(managers(), 2);
  cascade.upstreams[0].proxy = QNetworkProxy();
  catalog.configure({}, cascade);
  // Objects released with deleteLater() live on until their deferred delete event is handled.
  // Sending those events here makes the manager count below exact without running the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(managers(), 1);
}

// Captures all Qt messages while the key passes through saving, a refused save and failing
// fetches, then searches them for the key.
TEST(ProviderCatalogTest, SecretsNeverReachTheLog) {
  // Static because a message handler is a plain function pointer: the lambda may not capture, so
  // it can reach a local variable only if that is static. It is emptied below because it would
  // keep its lines if the test ran again in the same process.
  static QStringList captured;
  captured.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { captured.append(message); });
  const QByteArray key = "upstream-secret-0123";
  {
    // The block ends before the old handler returns, so messages written while the repository, the
    // server and the catalogue are destroyed are captured too.
    test::MapSettingsScratch scratch;
    auto repository = scratch.open();
    MapCascadeConfig cascade;
    CatalogTestUpstream failing;
    failing.answer([](const RecordedRequest&) { return Reply{500, "boom", "text/plain"}; });
    // One upstream answers with an error and the other is an address where the connection is meant
    // to fail, so both kinds of failure are reported. The second key is the first with a letter
    // added, so one search finds either.
    cascade.upstreams = {
        catalogUpstreamRecord(QStringLiteral("north"), failing.url(), key),
        catalogUpstreamRecord(QStringLiteral("down"), QUrl("http://127.0.0.1:1"), key + "x")};
    QString revision;
    EXPECT_TRUE(repository->saveCascade(cascade, QString(), &revision, nullptr));
    MapCascadeConfig refused = cascade;
    refused.upstreams[0].url = QUrl(QStringLiteral("ftp://127.0.0.1"));
    QString error;
    // Uses the revision returned by the first save, so the refusal is due to the ftp address and
    // not to an outdated revision. The error text is shown to callers, so it is held to the same
    // rule as the log.
    EXPECT_FALSE(repository->saveCascade(refused, revision, nullptr, &error));
    EXPECT_FALSE(error.contains(QString::fromLatin1(key)));
    QTemporaryDir cache;
    ProviderCatalog catalog(cache.path());
    catalog.configure({}, cascade);
    catalog.refresh();
    ASSERT_TRUE(waitForCatalogRequests(failing, "/map/v1/providers/available", 1));
    // The wait above covers the request to the failing server; this pause lets its answer and the
    // other upstream's failed connection be handled while messages are still captured.
    QTest::qWait(300);
  }
  // Restored before the loop, so nothing is added to the list while it is being read.
  qInstallMessageHandler(previous);
  for (const QString& line : captured) {
    EXPECT_FALSE(line.contains(QString::fromLatin1(key))) << line.toStdString();
  }
}

}  // namespace
}  // namespace velto::map_server
