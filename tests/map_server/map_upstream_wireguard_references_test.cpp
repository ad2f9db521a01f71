// The stored cascade upstreams that name a WireGuard profile, read from a scratch settings store:
// stored order with repeats, only tunnelled upstreams, URLs fully encoded, and the failures that
// leave the list empty.

#include <velto/map_server/map_upstream_wireguard_references.h>
#include <velto/map_server/settings_repository.h>

#include <QUrl>

#include <gtest/gtest.h>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::map_server {
namespace {

using test::MapSettingsScratch;

// Checks the list of tunnelled upstreams that readMapUpstreamWireGuardReferences builds from the
// stored cascade. The first test saves a cascade into a new scratch store for each case, reads it
// back and compares the result as joined strings. The second makes the read fail in two ways and
// looks at the emptied list and the error text. Lists passed in start with a stale entry, so a
// call that leaves old content in place is noticed.
const QString referencesOffice = QStringLiteral("6f1d1c1e-0a7b-4c2e-9a55-3f0d9b7c8e11");
const QString referencesHome = QStringLiteral("0b9c5e3a-52d1-4f6e-8b0a-1c2d3e4f5a6b");

// A null profileId makes a direct upstream, which the list leaves out; either of the two ids above
// makes a tunnelled one.
MapCascadeUpstream referencesUpstream(const char* name, const QString& url, const QString& profileId) {
  MapCascadeUpstream upstream;
  upstream.name = QString::fromLatin1(name);
  upstream.url = QUrl(url);
  upstream.wireGuardProfileId = profileId;
  return upstream;
}

TEST(MapUpstreamWireGuardReferencesTest, ListsTunnelledUpstreamsInStoredOrder) {
  struct ReferencesCase {
    const char* name;
    QList<MapCascadeUpstream> upstreams;
    QStringList expected;  // name|url|profile
  };
  // In the third case b, direct, a and home are stored, and b, a and home come back: b stays ahead
  // of a, so nothing is sorted, and the office profile appears twice, so repeats are kept.
  const std::vector<ReferencesCase> cases = {
      {"nothing stored", {}, {}},
      {"direct upstreams only",
       {referencesUpstream("north", "http://127.0.0.1:8101", QString()),
        referencesUpstream("south", "https://maps.example:8443", QString())},
       {}},
      {"two upstreams of one profile around a direct one",
       {referencesUpstream("b", "https://b.example:8443", referencesOffice),
        referencesUpstream("direct", "http://127.0.0.1:8101", QString()),
        referencesUpstream("a", "https://a.example", referencesOffice),
        referencesUpstream("home", "http://10.0.0.7:8080", referencesHome)},
       {"b|https://b.example:8443|" + referencesOffice, "a|https://a.example|" + referencesOffice,
        "home|http://10.0.0.7:8080|" + referencesHome}},
      {"a host with non-ASCII letters",
       {referencesUpstream("far", QString::fromUtf8("https://k\u00e4rnten.example"), referencesHome)},
       {"far|https://xn--krnten-bua.example|" + referencesHome}},
  };
  for (const ReferencesCase& c : cases) {
    SCOPED_TRACE(c.name);
    MapSettingsScratch scratch;
    // With no upstreams nothing is saved, so that case reads a store without a cascade and still
    // expects success with an empty list.
    if (!c.upstreams.isEmpty()) {
      MapCascadeConfig cascade;
      cascade.upstreams = c.upstreams;
      QString error;
      ASSERT_TRUE(scratch.open()->saveCascade(cascade, QString(), nullptr, &error)) << error.toStdString();
    }
    QList<MapUpstreamWireGuardReference> references{{"stale", "http://stale", referencesHome}};
    // Success must leave the caller's error text alone, which an initially empty string could not
    // show.
    QString error = QStringLiteral("untouched");
    ASSERT_TRUE(readMapUpstreamWireGuardReferences(&references, &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    QStringList listed;
    for (const MapUpstreamWireGuardReference& reference : references) {
      listed << reference.name + '|' + reference.url + '|' + reference.profileId;
    }
    EXPECT_EQ(listed, c.expected);
  }
}

TEST(MapUpstreamWireGuardReferencesTest, AnUnreadableCascadeOrStoreGivesNoListAndTheReason) {
  QList<MapUpstreamWireGuardReference> references{{"stale", "http://stale", referencesHome}};
  QString error;
  {
    MapSettingsScratch scratch;
    // This is valid JSON but not an acceptable cascade, so the read must fail rather than report
    // an empty list.
    scratch.plant("cascade", "{\"version\":1}");
    EXPECT_FALSE(readMapUpstreamWireGuardReferences(&references, &error));
    EXPECT_TRUE(references.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("MAP cascade settings unavailable")) << "the store's own message";
  }
  {
    MapSettingsScratch scratch;
    // Declared after the scratch store, so the relative path is in force during the calls and is
    // undone before the store is destroyed.
    velto::test::ScopedEnv relative("LOCALAPPDATA", "relative/folder");
    // The failure above emptied the list, so it needs a stale entry again.
    references = {{"stale", "http://stale", referencesHome}};
    EXPECT_FALSE(readMapUpstreamWireGuardReferences(&references, &error));
    EXPECT_TRUE(references.isEmpty());
    // The error still holds text from the first failure, so only an exact comparison proves that
    // this call replaced it.
    EXPECT_EQ(error, QStringLiteral("LOCALAPPDATA is unset or not an absolute path"));
    EXPECT_FALSE(readMapUpstreamWireGuardReferences(&references)) << "no error text asked for";
  }
}

}  // namespace
}  // namespace velto::map_server
