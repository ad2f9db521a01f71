// The five settings records: one case table per record (a value to save or a body stored under
// the repository, the result and the message), seeded random valid values that round-trip byte
// for byte, and the exact compact bodies the store receives.

#include <velto/map_server/settings_repository.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::map_server {
namespace {

using test::MapSettingsScratch;

const QString recordsUuidA = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString recordsUuidB = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

MapCascadeUpstream recordsUpstream(const QString& name, const QString& url) {
  MapCascadeUpstream upstream;
  upstream.name = name;
  upstream.url = QUrl(url, QUrl::StrictMode);
  return upstream;
}

std::string recordsCompactBody(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// --- Cascade -----------------------------------------------------------------------------------

struct CascadeValidationCase {
  const char* name;
  std::function<void(MapCascadeConfig&)> change;
  const char* message;  // empty: valid
};

TEST(MapSettingsRecordsTest, CascadeValidationTable) {
  const std::vector<CascadeValidationCase> cases = {
      {"empty list", [](MapCascadeConfig&) {}, ""},
      {"32 upstreams",
       [](MapCascadeConfig& c) {
         for (int i = 0; i < 32; ++i) {
           c.upstreams.append(
               recordsUpstream(QStringLiteral("u%1").arg(i), QStringLiteral("http://h%1").arg(i)));
         }
       },
       ""},
      {"33 upstreams",
       [](MapCascadeConfig& c) {
         for (int i = 0; i < 33; ++i) {
           c.upstreams.append(
               recordsUpstream(QStringLiteral("u%1").arg(i), QStringLiteral("http://h%1").arg(i)));
         }
       },
       "Invalid MAP JPEG quality or upstream count"},
      {"quality 0", [](MapCascadeConfig& c) { c.jpegQuality = 0; },
       "Invalid MAP JPEG quality or upstream count"},
      {"quality 101", [](MapCascadeConfig& c) { c.jpegQuality = 101; },
       "Invalid MAP JPEG quality or upstream count"},
      {"single letter name", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://h")}; },
       ""},
      {"64 character name",
       [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a" + QString(63, 'b'), "http://h")}; }, ""},
      {"65 character name",
       [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a" + QString(64, 'b'), "http://h")}; },
       "Invalid or duplicate MAP upstream name"},
      {"digit first", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("1a", "http://h")}; },
       "Invalid or duplicate MAP upstream name"},
      {"space", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a b", "http://h")}; },
       "Invalid or duplicate MAP upstream name"},
      {"empty name", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("", "http://h")}; },
       "Invalid or duplicate MAP upstream name"},
      {"names differing in case",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("North", "http://a"), recordsUpstream("north", "http://b")};
       },
       ""},
      {"same name twice",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("n", "http://a"), recordsUpstream("n", "http://b")};
       },
       "Invalid or duplicate MAP upstream name"},
      {"upper-case scheme", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "HTTPS://h")}; },
       ""},
      {"https 8443 slash",
       [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "https://h:8443/")}; }, ""},
      {"ftp", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "ftp://h")}; },
       "Invalid MAP upstream URL"},
      {"path", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://h/x")}; },
       "Invalid MAP upstream URL"},
      {"user info", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://u@h")}; },
       "Invalid MAP upstream URL"},
      {"query", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://h?q=1")}; },
       "Invalid MAP upstream URL"},
      {"fragment", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://h#f")}; },
       "Invalid MAP upstream URL"},
      {"port 0", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "http://h:0")}; },
       "Invalid MAP upstream URL"},
      {"empty URL", [](MapCascadeConfig& c) { c.upstreams = {recordsUpstream("a", "")}; },
       "Invalid MAP upstream URL"},
      {"host case and trailing slash duplicate",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://Host"), recordsUpstream("b", "http://host/")};
       },
       "Duplicate MAP upstream URL"},
      {"explicit default port is another identity",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h:80"), recordsUpstream("b", "http://h")};
       },
       ""},
      {"wireguard profile",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h")};
         c.upstreams[0].wireGuardProfileId = QStringLiteral("{7c9e6679-7425-40de-944b-e07fc1f90ae7}");
       },
       ""},
      {"nil profile",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h")};
         c.upstreams[0].wireGuardProfileId = QStringLiteral("00000000-0000-0000-0000-000000000000");
       },
       "Invalid MAP upstream WireGuard profile ID"},
      {"profile not a UUID",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h")};
         c.upstreams[0].wireGuardProfileId = QStringLiteral("home");
       },
       "Invalid MAP upstream WireGuard profile ID"},
      {"key not UTF-8",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h")};
         c.upstreams[0].apiKey = QByteArray("\xc3\x28", 2);
       },
       "MAP upstream API key is not UTF-8"},
      {"non-ASCII UTF-8 key",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("a", "http://h")};
         c.upstreams[0].apiKey = QByteArray("cl\xc3\xa9", 4);
       },
       ""},
      // The first broken rule decides: the key before the name, the name before the URL.
      {"key checked before name",
       [](MapCascadeConfig& c) {
         c.upstreams = {recordsUpstream("1", "ftp://h")};
         c.upstreams[0].apiKey = QByteArray("\xff", 1);
       },
       "MAP upstream API key is not UTF-8"},
  };
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  QString revision;
  for (const CascadeValidationCase& row : cases) {
    SCOPED_TRACE(row.name);
    MapCascadeConfig config;
    row.change(config);
    QString error = QStringLiteral("previous");
    EXPECT_EQ(validateCascadeSettings(config, &error), *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));
    // Saving validates the same way and writes nothing when refused.
    const std::optional<std::string> before = scratch.storedPayload("cascade");
    QString saved;
    const bool ok = repository->saveCascade(config, revision, &saved, &error);
    ASSERT_EQ(ok, *row.message == '\0');
    if (ok) {
      revision = saved;
      MapCascadeConfig read;
      ASSERT_TRUE(repository->readCascade(&read, nullptr, &error)) << error.toStdString();
      EXPECT_EQ(read.upstreams.size(), config.upstreams.size());
      for (qsizetype i = 0; i < read.upstreams.size(); ++i) {
        EXPECT_EQ(read.upstreams[i].apiKey, config.upstreams[i].apiKey);
        EXPECT_EQ(read.upstreams[i].wireGuardProfileId, config.upstreams[i].wireGuardProfileId);
      }
    } else {
      EXPECT_EQ(scratch.storedPayload("cascade"), before);
    }
  }
}

struct StoredBodyCase {
  const char* name;
  const char* body;
  const char* message;  // empty: readable
};

// The cascade body stored under the repository, and what reading it gives.
TEST(MapSettingsRecordsTest, CascadeStoredBodyTable) {
  const auto upstreams = [](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      list += (i ? "," : "") + std::string("{\"name\":\"u") + std::to_string(i) + "\",\"url\":\"http://h" +
              std::to_string(i) + "\",\"api_key\":\"\"}";
    }
    return list;
  };
  const std::string head = "\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":75,";
  const std::string up = "\"upstreams\":[{\"name\":\"a\",\"url\":\"http://h\",\"api_key\":\"k\"";
  const std::vector<std::pair<std::string, StoredBodyCase>> cases = {
      {"{" + head + "\"version\":2,\"upstreams\":[]}", {"version 2 without tunnels", "", ""}},
      {"{" + head + "\"version\":1.0,\"upstreams\":[]}", {"version 1.0", "", ""}},
      {"{" + head + "\"version\":3,\"upstreams\":[]}",
       {"version 3", "", "Invalid MAP cascade record version or fields"}},
      {"{\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":75.0,\"version\":1,"
       "\"upstreams\":[]}",
       {"quality 75.0", "", ""}},
      {"{\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":75.5,\"version\":1,"
       "\"upstreams\":[]}",
       {"quality 75.5", "", "Invalid MAP cascade record version or fields"}},
      {"{\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":\"75\",\"version\":1,"
       "\"upstreams\":[]}",
       {"quality as a string", "", "Invalid MAP cascade record version or fields"}},
      {"{\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":101,\"version\":1,"
       "\"upstreams\":[]}",
       {"quality 101", "", "Invalid MAP cascade record version or fields"}},
      {"{\"poor_internet_mode\":false,\"jpeg_quality\":75,\"version\":1,\"upstreams\":[]}",
       {"missing flag", "", "Invalid MAP cascade record version or fields"}},
      {"{" + head + "\"version\":1,\"upstreams\":[],\"adaptive_compression\":true}",
       {"adaptive true", "", ""}},
      {"{" + head + "\"version\":1,\"upstreams\":[],\"adaptive_compression\":\"yes\"}",
       {"adaptive string", "", "Invalid MAP cascade record version or fields"}},
      {"{" + head + "\"version\":1,\"upstreams\":[" + upstreams(32) + "]}", {"32 upstreams", "", ""}},
      {"{" + head + "\"version\":1,\"upstreams\":[" + upstreams(33) + "]}",
       {"33 upstreams", "", "Too many MAP upstream servers"}},
      {"{" + head + "\"version\":1,\"upstreams\":[7]}",
       {"element not object", "", "MAP upstream must be an object"}},
      {"{" + head + "\"version\":1,\"upstreams\":[{\"name\":\"a\",\"url\":\"http://h\"}]}",
       {"missing key", "", "Invalid MAP upstream record"}},
      {"{" + head + "\"version\":2," + up + ",\"transport\":{\"type\":\"direct\",\"profile_id\":\"x\"}}]}",
       {"direct with profile", "", ""}},
      {"{" + head + "\"version\":2," + up + ",\"transport\":{\"type\":\"wireguard\"}}]}",
       {"wireguard without profile", "", "Invalid MAP upstream transport"}},
      {"{" + head + "\"version\":2," + up + ",\"transport\":{\"type\":\"WireGuard\",\"profile_id\":\"" +
           recordsUuidA.toStdString() + "\"}}]}",
       {"capital W", "", "Invalid MAP upstream transport"}},
      {"{" + head + "\"version\":2," + up + ",\"transport\":\"wireguard\"}]}",
       {"transport not an object", "", "Invalid MAP upstream transport"}},
      {"{" + head +
           "\"version\":1,\"upstreams\":[{\"name\":\"a\",\"url\":\"http://h\",\"api_key\":\"\"},"
           "{\"name\":\"a\",\"url\":\"http://i\",\"api_key\":\"\"}]}",
       {"duplicate names", "", "Invalid or duplicate MAP upstream name"}},
  };
  for (const auto& [body, row] : cases) {
    SCOPED_TRACE(row.name);
    MapSettingsScratch scratch;
    scratch.plant("cascade", body);
    auto repository = scratch.open();
    MapCascadeConfig config;
    config.upstreams = {recordsUpstream("kept", "http://kept")};
    QString revision = QStringLiteral("x");
    QString error;
    const bool ok = repository->readCascade(&config, &revision, &error);
    EXPECT_EQ(ok, *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));
    if (ok) {
      EXPECT_FALSE(revision.isEmpty());
    } else {
      // Refused: the reset state, never what the caller had.
      MapCascadeConfig reset;
      reset.allowDirectFetch = false;
      EXPECT_EQ(config, reset);
      EXPECT_TRUE(revision.isEmpty());
    }
  }
}

TEST(MapSettingsRecordsTest, CascadeWritesVersionByTransportAndNoProxy) {
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  MapCascadeConfig config;
  config.allowDirectFetch = false;
  config.jpegQuality = 40;
  config.upstreams = {recordsUpstream("North", "https://north.example:8443/")};
  QString revision;
  ASSERT_TRUE(repository->saveCascade(config, QString(), &revision, nullptr));
  EXPECT_EQ(*scratch.storedPayload("cascade"),
            "{\"allow_direct_fetch\":false,\"jpeg_quality\":40,\"poor_internet_mode\":false,\"upstreams\":"
            "[{\"api_key\":\"\",\"name\":\"North\",\"url\":\"https://north.example:8443/\"}],\"version\":1}");

  config.upstreams[0].wireGuardProfileId = recordsUuidB;
  config.upstreams[0].proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1080);
  ASSERT_TRUE(repository->saveCascade(config, revision, &revision, nullptr));
  EXPECT_EQ(*scratch.storedPayload("cascade"),
            "{\"allow_direct_fetch\":false,\"jpeg_quality\":40,\"poor_internet_mode\":false,\"upstreams\":"
            "[{\"api_key\":\"\",\"name\":\"North\",\"transport\":{\"profile_id\":\"" +
                recordsUuidB.toStdString() +
                "\",\"type\":\"wireguard\"},\"url\":\"https://north.example:8443/\"}],\"version\":2}");
  MapCascadeConfig read;
  ASSERT_TRUE(repository->readCascade(&read, nullptr, nullptr));
  EXPECT_EQ(read.upstreams[0].wireGuardProfileId, recordsUuidB);
  EXPECT_EQ(read.upstreams[0].proxy, QNetworkProxy());

  EXPECT_FALSE(repository->readCascade(nullptr, nullptr, nullptr));
  QString error;
  EXPECT_FALSE(repository->readCascade(nullptr, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Missing MAP cascade destination"));
}

// --- Providers ---------------------------------------------------------------------------------

std::string recordsProviderJson(const std::string& members) {
  return "{\"providers\":[{\"id\":\"" + recordsUuidA.toStdString() +
         "\",\"name\":\"P\",\"url\":\"https://t.example/{z}/{x}/"
         "{y}.png\",\"minimum_zoom\":0,\"maximum_zoom\":19" +
         members + "}]}";
}

std::string recordsReplaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(MapSettingsRecordsTest, ProviderListTable) {
  const std::string base = recordsProviderJson("");
  const std::string id = recordsUuidA.toStdString();
  const auto many = [&](int count) {
    std::string list = "{\"providers\":[";
    for (int i = 0; i < count; ++i) {
      list += (i ? "," : "") + std::string("{\"id\":\"") +
              QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() +
              "\",\"name\":\"P\",\"url\":\"https://t/{z}/{x}/{y}\",\"minimum_zoom\":0,\"maximum_zoom\":1}";
    }
    return list + "]}";
  };
  const std::vector<std::pair<std::string, StoredBodyCase>> cases = {
      {base, {"plain", "", ""}},
      {"{\"providers\":[]}", {"empty array", "", ""}},
      {"{\"version\":9,\"providers\":[]}", {"version ignored", "", ""}},
      {"[]", {"not an object", "", "MAP provider JSON must contain a providers array"}},
      {"{\"providers\":{}}", {"not an array", "", "MAP provider JSON must contain a providers array"}},
      {"{\"providers\":[", {"unparsable", "", "MAP provider JSON must contain a providers array"}},
      {many(100), {"100 providers", "", ""}},
      {"{\"providers\":[" + std::string("1,") + many(100).substr(14),
       {"101 before any element", "", "Too many MAP providers"}},
      {"{\"providers\":[1]}", {"element not object", "", "MAP provider must be an object"}},
      {recordsReplaced(base, ",\"url\":\"https://t.example/{z}/{x}/{y}.png\"", ""),
       {"missing url", "", "Invalid MAP provider field: url"}},
      {recordsReplaced(base, "\"" + id + "\"", "5"), {"numeric id", "", "Invalid MAP provider field: id"}},
      {recordsReplaced(base, "\"minimum_zoom\":0", "\"minimum_zoom\":3.0"), {"zoom 3.0", "", ""}},
      {recordsReplaced(base, "\"maximum_zoom\":19", "\"maximum_zoom\":31"),
       {"zoom 31", "", "Invalid MAP provider zoom range"}},
      {recordsReplaced(base, "\"maximum_zoom\":19", "\"maximum_zoom\":2.5"),
       {"zoom 2.5", "", "Invalid MAP provider zoom range"}},
      {recordsReplaced(base, "\"maximum_zoom\":19", "\"maximum_zoom\":\"5\""),
       {"zoom string", "", "Invalid MAP provider zoom range"}},
      {recordsReplaced(base, "\"minimum_zoom\":0", "\"minimum_zoom\":-1"),
       {"zoom -1", "", "Invalid MAP provider zoom range"}},
      {recordsReplaced(base, ",\"maximum_zoom\":19", ""),
       {"zoom absent", "", "Invalid MAP provider zoom range"}},
      {recordsReplaced(recordsReplaced(base, "\"minimum_zoom\":0", "\"minimum_zoom\":10"),
                       "\"maximum_zoom\":19", "\"maximum_zoom\":5"),
       {"minimum above maximum", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsProviderJson(",\"enabled\":\"true\""),
       {"string boolean", "", "Invalid MAP provider boolean: enabled"}},
      {recordsProviderJson(",\"allow_lossy_transfer\":1"),
       {"numeric boolean", "", "Invalid MAP provider boolean: allow_lossy_transfer"}},
      {recordsProviderJson(",\"coverage\":null"), {"null coverage", "", "Invalid MAP provider coverage"}},
      {recordsReplaced(base, id, "  " + QString::fromStdString(id).toUpper().toStdString() + " "),
       {"upper-case id with spaces", "", ""}},
      {recordsReplaced(base, id, "{" + id + "}"), {"braced id", "", ""}},
      {recordsReplaced(base, id, "00000000-0000-0000-0000-000000000000"),
       {"nil id", "", "Invalid MAP provider: 00000000-0000-0000-0000-000000000000"}},
      {recordsReplaced(base, id, "provider-one"),
       {"id not a UUID", "", "Invalid MAP provider: provider-one"}},
      {"{\"providers\":[" + base.substr(14, base.size() - 16) + "," +
           recordsReplaced(base, id, QString::fromStdString(id).toUpper().toStdString())
               .substr(14, base.size() - 16) +
           "]}",
       {"ids differing in case", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "\"name\":\"P\"", "\"name\":\"   \""),
       {"name of spaces", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "\"name\":\"P\"", "\"name\":\"P\\n\""), {"trailing line break", "", ""}},
      {recordsReplaced(base, "\"name\":\"P\"", "\"name\":\"P\\nQ\""),
       {"interior line break", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "https://t.example", "ftp://t.example"),
       {"ftp template", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "https://t.example", "https://"),
       {"no host", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "https://t.example", "https://user@t.example"),
       {"user info", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "{z}", "{Z}"),
       {"upper-case placeholder", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "/{y}", ""),
       {"missing y", "", "Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"}},
      {recordsReplaced(base, "https://t.example", "HTTPS://{s}.t.example"),
       {"subdomain placeholder", "", ""}},
  };
  for (const auto& [body, row] : cases) {
    SCOPED_TRACE(row.name);
    QList<MapProvider> out = {defaultMapProviders().front()};
    const QList<MapProvider> before = out;
    QString error = QStringLiteral("previous");
    const bool ok = decodeProviderCatalog(QByteArray::fromStdString(body), {}, &out, &error);
    EXPECT_EQ(ok, *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));
    if (ok) {
      // Normalised and stable: encoding and decoding again gives the same list.
      QList<MapProvider> again;
      ASSERT_TRUE(decodeProviderCatalog(encodeProviderCatalog(out), {}, &again, nullptr));
      EXPECT_EQ(again, out);
      for (const MapProvider& provider : out) {
        EXPECT_EQ(provider.id, provider.id.trimmed().toLower());
        EXPECT_EQ(provider.name, provider.name.trimmed());
      }
    } else {
      EXPECT_EQ(out, before);
    }
  }
  QString error;
  EXPECT_FALSE(decodeProviderCatalog("{\"providers\":[]}", {}, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Missing MAP provider destination"));
}

TEST(MapSettingsRecordsTest, ProviderLossyFallbackAndStoredRecord) {
  MapProvider known = defaultMapProviders().front();
  known.id = recordsUuidA;
  known.allowLossyTransfer = false;
  QList<MapProvider> out;
  ASSERT_TRUE(
      decodeProviderCatalog(QByteArray::fromStdString(recordsProviderJson("")), {known}, &out, nullptr));
  EXPECT_FALSE(out.front().allowLossyTransfer);
  known.id = recordsUuidB;
  ASSERT_TRUE(
      decodeProviderCatalog(QByteArray::fromStdString(recordsProviderJson("")), {known}, &out, nullptr));
  EXPECT_TRUE(out.front().allowLossyTransfer);

  MapSettingsScratch scratch;
  auto repository = scratch.open();
  MapProvider provider;
  provider.id = QStringLiteral(" 0F8FAD5B-D9CB-469F-A165-70867728950E ");
  provider.name = QStringLiteral(" Local\n");
  provider.url = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
  provider.allowLossyTransfer = false;
  QString revision;
  ASSERT_TRUE(repository->saveProviders({provider}, QString(), &revision, nullptr));
  EXPECT_EQ(
      *scratch.storedPayload("providers"),
      "{\"providers\":[{\"allow_lossy_transfer\":false,\"coverage\":\"\",\"enabled\":true,\"id\":"
      "\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"maximum_zoom\":19,\"minimum_zoom\":0,\"name\":\"Local\","
      "\"remote_fetch_enabled\":true,\"url\":\"http://127.0.0.1:9/{z}/{x}/{y}.png\"}],\"version\":1}");
  QList<MapProvider> read;
  ASSERT_TRUE(repository->readProviders(&read, nullptr, nullptr));
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read.front().name, QStringLiteral("Local"));
  // An empty list is a list too, and a refused one leaves the record alone.
  ASSERT_TRUE(repository->saveProviders({}, revision, &revision, nullptr));
  ASSERT_TRUE(repository->readProviders(&read, nullptr, nullptr));
  EXPECT_TRUE(read.isEmpty());
  provider.name.clear();
  QString error;
  EXPECT_FALSE(repository->saveProviders({provider}, revision, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Invalid MAP provider: 0f8fad5b-d9cb-469f-a165-70867728950e"));
  EXPECT_EQ(*scratch.storedPayload("providers"), "{\"providers\":[],\"version\":1}");

  MapSettingsScratch versioned;
  versioned.plant("providers", "{\"version\":2,\"providers\":[]}");
  auto second = versioned.open();
  read = {provider};
  EXPECT_FALSE(second->readProviders(&read, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Invalid MAP provider catalog record"));
  EXPECT_TRUE(read.isEmpty());
}

// --- Routes, modes and overrides ---------------------------------------------------------------

struct SmallRecordCase {
  const char* name;
  std::function<bool(const SettingsRepository&, QString*)> save;  // the value to save
  const char* message;                                            // empty: saved
};

QStringList recordsNames(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) {
    names.append(QStringLiteral("n%1").arg(i));
  }
  return names;
}

QStringList recordsUuids(int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) {
    ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
  }
  return ids;
}

TEST(MapSettingsRecordsTest, OverrideSaveTable) {
  const auto routes = [](QHash<QString, QStringList> value) {
    return [value](const SettingsRepository& r, QString* e) {
      return r.saveProviderUpstreamRoutes(value, QString(), nullptr, e);
    };
  };
  const auto modes = [](QHash<QString, MapProviderAcquisitionMode> value) {
    return [value](const SettingsRepository& r, QString* e) {
      return r.saveProviderAcquisitionModes(value, QString(), nullptr, e);
    };
  };
  const auto disabled = [](QSet<QString> value) {
    return [value](const SettingsRepository& r, QString* e) {
      return r.saveDisabledInheritedProviders(value, QString(), nullptr, e);
    };
  };
  const auto manyRoutes = [](int count) {
    QHash<QString, QStringList> value;
    for (const QString& id : recordsUuids(count)) {
      value.insert(id, {QStringLiteral("a")});
    }
    return value;
  };
  const auto manyModes = [](int count) {
    QHash<QString, MapProviderAcquisitionMode> value;
    for (const QString& id : recordsUuids(count)) {
      value.insert(id, MapProviderAcquisitionMode::Cascade);
    }
    return value;
  };
  const auto manyIds = [](int count) {
    const QStringList ids = recordsUuids(count);
    return QSet<QString>(ids.begin(), ids.end());
  };
  const QString upper = recordsUuidA.toUpper();
  const QString braced = QLatin1Char('{') + recordsUuidA + QLatin1Char('}');
  const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
  const std::vector<SmallRecordCase> cases = {
      {"route of 32 names", routes({{recordsUuidA, recordsNames(32)}}), ""},
      {"route of 33 names", routes({{recordsUuidA, recordsNames(33)}}),
       "Provider upstream route must be nonempty"},
      {"empty route", routes({{recordsUuidA, {}}}), "Provider upstream route must be nonempty"},
      {"256 routes", routes(manyRoutes(256)), ""},
      {"257 routes", routes(manyRoutes(257)), "Too many provider upstream routes"},
      {"route upper-case id", routes({{upper, {"a"}}}), "Invalid provider UUID for upstream route"},
      {"route braced id", routes({{braced, {"a"}}}), "Invalid provider UUID for upstream route"},
      {"route nil id", routes({{nil, {"a"}}}), "Invalid provider UUID for upstream route"},
      {"names a and 64 characters", routes({{recordsUuidA, {"a", "a" + QString(63, 'z')}}}), ""},
      {"65-character name", routes({{recordsUuidA, {"a" + QString(64, 'z')}}}),
       "Invalid or duplicate provider upstream name"},
      {"name 1a", routes({{recordsUuidA, {"1a"}}}), "Invalid or duplicate provider upstream name"},
      {"name a.b", routes({{recordsUuidA, {"a.b"}}}), "Invalid or duplicate provider upstream name"},
      {"empty name", routes({{recordsUuidA, {""}}}), "Invalid or duplicate provider upstream name"},
      {"North and north", routes({{recordsUuidA, {"North", "north"}}}), ""},
      {"North twice", routes({{recordsUuidA, {"North", "North"}}}),
       "Invalid or duplicate provider upstream name"},
      {"two providers share names", routes({{recordsUuidA, {"a", "b"}}, {recordsUuidB, {"a", "b"}}}), ""},
      {"256 modes", modes(manyModes(256)), ""},
      {"257 modes", modes(manyModes(257)), "Too many provider acquisition modes"},
      {"mode upper-case id", modes({{upper, MapProviderAcquisitionMode::Direct}}),
       "Invalid provider UUID for acquisition mode"},
      {"mode nil id", modes({{nil, MapProviderAcquisitionMode::Direct}}),
       "Invalid provider UUID for acquisition mode"},
      {"4096 overrides", disabled(manyIds(4096)), ""},
      {"4097 overrides", disabled(manyIds(4097)), "Too many disabled inherited providers"},
      {"override braced id", disabled({braced}), "Invalid inherited provider UUID"},
      {"override nil id", disabled({nil}), "Invalid inherited provider UUID"},
  };
  for (const SmallRecordCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each case starts from nothing stored, so every accepted save creates.
    MapSettingsScratch fresh;
    auto each = fresh.open();
    QString error = QStringLiteral("previous");
    EXPECT_EQ(row.save(*each, &error), *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));
    if (*row.message != '\0') {
      for (const char* collection :
           {"provider-upstream-routes", "provider-acquisition-modes", "inherited-provider-overrides"}) {
        EXPECT_FALSE(fresh.storedPayload(collection).has_value());
      }
    }
  }
}

TEST(MapSettingsRecordsTest, OverrideStoredBodyTable) {
  const std::string a = recordsUuidA.toStdString();
  const std::string upper = recordsUuidA.toUpper().toStdString();
  const auto routesOf = [](int count, int names) {
    std::string body = "{\"version\":1,\"routes\":{";
    const QStringList ids = recordsUuids(count);
    for (int i = 0; i < count; ++i) {
      body += (i ? "," : "") + ("\"" + ids[i].toStdString() + "\":[");
      for (int n = 0; n < names; ++n) {
        body += (n ? "," : "") + ("\"n" + std::to_string(n) + "\"");
      }
      body += "]";
    }
    return body + "}}";
  };
  const auto modesOf = [](int count) {
    std::string body = "{\"version\":1,\"modes\":{";
    const QStringList ids = recordsUuids(count);
    for (int i = 0; i < count; ++i) {
      body += (i ? "," : "") + ("\"" + ids[i].toStdString() + "\":\"direct\"");
    }
    return body + "}}";
  };
  const auto idsOf = [](int count) {
    std::string body = "{\"version\":1,\"disabled_ids\":[";
    const QStringList ids = recordsUuids(count);
    for (int i = 0; i < count; ++i) {
      body += (i ? "," : "") + ("\"" + ids[i].toStdString() + "\"");
    }
    return body + "]}";
  };
  struct Row {
    const char* collection;
    std::string body;
    const char* name;
    const char* message;
  };
  const std::vector<Row> cases = {
      {"provider-upstream-routes", "{\"version\":1.0,\"routes\":{}}", "routes version 1.0", ""},
      {"provider-upstream-routes", "{\"version\":2,\"routes\":{}}", "routes version 2",
       "Invalid provider upstream routing record"},
      {"provider-upstream-routes", "{\"version\":\"1\",\"routes\":{}}", "routes version string",
       "Invalid provider upstream routing record"},
      {"provider-upstream-routes", "{\"routes\":{}}", "routes no version",
       "Invalid provider upstream routing record"},
      {"provider-upstream-routes", "{\"version\":1,\"routes\":[]}", "routes array",
       "Invalid provider upstream routing record"},
      {"provider-upstream-routes", routesOf(256, 1), "256 routes", ""},
      {"provider-upstream-routes", routesOf(257, 1), "257 routes", "Too many provider upstream routes"},
      {"provider-upstream-routes", routesOf(1, 32), "32 names", ""},
      {"provider-upstream-routes", routesOf(1, 33), "33 names", "Invalid provider upstream routing length"},
      {"provider-upstream-routes", routesOf(1, 0), "no names", "Invalid provider upstream routing length"},
      {"provider-upstream-routes", "{\"version\":1,\"routes\":{\"" + upper + "\":[\"a\"]}}", "upper-case key",
       "Invalid provider upstream routing entry"},
      {"provider-upstream-routes", "{\"version\":1,\"routes\":{\"" + a + "\":\"a\"}}", "value not array",
       "Invalid provider upstream routing entry"},
      {"provider-upstream-routes", "{\"version\":1,\"routes\":{\"" + a + "\":[\"a\",\"a\"]}}",
       "repeated name", "Invalid or duplicate provider upstream name"},
      {"provider-upstream-routes", "{\"version\":1,\"routes\":{\"" + a + "\":[3]}}", "numeric name",
       "Invalid or duplicate provider upstream name"},
      {"provider-acquisition-modes", modesOf(256), "256 modes", ""},
      {"provider-acquisition-modes", modesOf(257), "257 modes", "Too many provider acquisition modes"},
      {"provider-acquisition-modes", "{\"version\":1,\"modes\":{\"" + a + "\":\"Automatic\"}}",
       "mode Automatic", "Invalid provider acquisition mode entry"},
      {"provider-acquisition-modes", "{\"version\":1,\"modes\":{\"" + a + "\":\"manual\"}}", "mode manual",
       "Invalid provider acquisition mode entry"},
      {"provider-acquisition-modes", "{\"version\":1,\"modes\":{\"" + a + "\":1}}", "mode number",
       "Invalid provider acquisition mode entry"},
      {"provider-acquisition-modes", "{\"version\":1,\"modes\":{\"{" + a + "}\":\"direct\"}}", "braced key",
       "Invalid provider acquisition mode entry"},
      {"provider-acquisition-modes", "{\"version\":1,\"modes\":[]}", "modes array",
       "Invalid provider acquisition mode record"},
      {"inherited-provider-overrides", idsOf(4096), "4096 ids", ""},
      {"inherited-provider-overrides", idsOf(4097), "4097 ids", "Too many disabled inherited providers"},
      {"inherited-provider-overrides", "{\"version\":1,\"disabled_ids\":[\"" + a + "\",\"" + a + "\"]}",
       "same id twice", "Invalid or duplicate inherited provider UUID"},
      {"inherited-provider-overrides", "{\"version\":1,\"disabled_ids\":[\"" + upper + "\"]}",
       "upper-case id", "Invalid or duplicate inherited provider UUID"},
      {"inherited-provider-overrides", "{\"version\":1,\"disabled_ids\":[5]}", "number",
       "Invalid inherited provider UUID"},
      {"inherited-provider-overrides", "{\"version\":1,\"disabled_ids\":{}}", "object",
       "Invalid inherited provider overrides record"},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    MapSettingsScratch scratch;
    scratch.plant(row.collection, row.body);
    auto repository = scratch.open();
    QString revision = QStringLiteral("x");
    QString error;
    bool ok = false;
    bool empty = false;
    const std::string collection = row.collection;
    if (collection == "provider-upstream-routes") {
      QHash<QString, QStringList> value{{recordsUuidB, {"kept"}}};
      ok = repository->readProviderUpstreamRoutes(&value, &revision, &error);
      empty = value.isEmpty();
    } else if (collection == "provider-acquisition-modes") {
      QHash<QString, MapProviderAcquisitionMode> value{{recordsUuidB, MapProviderAcquisitionMode::Direct}};
      ok = repository->readProviderAcquisitionModes(&value, &revision, &error);
      empty = value.isEmpty();
    } else {
      QSet<QString> value{recordsUuidB};
      ok = repository->readDisabledInheritedProviders(&value, &revision, &error);
      empty = value.isEmpty();
    }
    EXPECT_EQ(ok, *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));
    EXPECT_EQ(revision.isEmpty(), !ok);
    if (!ok) {
      EXPECT_TRUE(empty);
    }
  }
}

TEST(MapSettingsRecordsTest, OverrideBodiesAreCompactAndSorted) {
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  QString routesRevision;
  QString modesRevision;
  QString idsRevision;
  ASSERT_TRUE(repository->saveProviderUpstreamRoutes({}, QString(), &routesRevision, nullptr));
  ASSERT_TRUE(repository->saveProviderAcquisitionModes({}, QString(), &modesRevision, nullptr));
  ASSERT_TRUE(repository->saveDisabledInheritedProviders({}, QString(), &idsRevision, nullptr));
  EXPECT_EQ(*scratch.storedPayload("provider-upstream-routes"), "{\"routes\":{},\"version\":1}");
  EXPECT_EQ(*scratch.storedPayload("provider-acquisition-modes"), "{\"modes\":{},\"version\":1}");
  EXPECT_EQ(*scratch.storedPayload("inherited-provider-overrides"), "{\"disabled_ids\":[],\"version\":1}");
  QSet<QString> ids = {QStringLiteral("x")};
  QString revision;
  ASSERT_TRUE(repository->readDisabledInheritedProviders(&ids, &revision, nullptr));
  EXPECT_TRUE(ids.isEmpty());
  EXPECT_EQ(revision, idsRevision);

  // A route keeps its order; the id list is sorted whatever the set's order.
  ASSERT_TRUE(repository->saveProviderUpstreamRoutes({{recordsUuidB, {"zeta", "Alpha", "mid"}}},
                                                     routesRevision, &routesRevision, nullptr));
  EXPECT_EQ(
      *scratch.storedPayload("provider-upstream-routes"),
      "{\"routes\":{\"" + recordsUuidB.toStdString() + "\":[\"zeta\",\"Alpha\",\"mid\"]},\"version\":1}");
  ASSERT_TRUE(repository->saveDisabledInheritedProviders({recordsUuidB, recordsUuidA}, idsRevision,
                                                         &idsRevision, nullptr));
  EXPECT_EQ(*scratch.storedPayload("inherited-provider-overrides"),
            "{\"disabled_ids\":[\"" + recordsUuidA.toStdString() + "\",\"" + recordsUuidB.toStdString() +
                "\"],\"version\":1}");
  // A value outside the enumeration is written as "cascade".
  ASSERT_TRUE(repository->saveProviderAcquisitionModes({{recordsUuidA, MapProviderAcquisitionMode(7)}},
                                                       modesRevision, &modesRevision, nullptr));
  EXPECT_EQ(*scratch.storedPayload("provider-acquisition-modes"),
            "{\"modes\":{\"" + recordsUuidA.toStdString() + "\":\"cascade\"},\"version\":1}");

  // A failed read leaves no revision, so the next save conflicts while the bad record is stored.
  MapSettingsScratch broken;
  broken.plant("provider-upstream-routes", "{\"version\":2,\"routes\":{}}");
  auto second = broken.open();
  QHash<QString, QStringList> routes;
  QString error;
  ASSERT_FALSE(second->readProviderUpstreamRoutes(&routes, &revision, &error));
  EXPECT_FALSE(second->saveProviderUpstreamRoutes(routes, revision, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("MAP configuration revision conflict"));

  EXPECT_FALSE(second->readProviderUpstreamRoutes(nullptr, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Missing provider upstream routing destination"));
  EXPECT_FALSE(second->readProviderAcquisitionModes(nullptr, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Missing provider mode destination"));
  EXPECT_FALSE(second->readDisabledInheritedProviders(nullptr, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("Missing inherited provider overrides destination"));
}

// --- Seeded random valid values ----------------------------------------------------------------

class RecordsRandom {
public:
  explicit RecordsRandom(std::uint32_t seed) : engine_(seed) {}
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
  bool coin() { return below(2) == 1; }
  QString uuid() {
    QByteArray bytes(16, '\0');
    for (char& b : bytes) {
      b = char(below(256));
    }
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
  }
  QString name() {
    static const QString letters = QStringLiteral("abcXYZ");
    static const QString tail = QStringLiteral("abcXYZ019_-");
    QString text(1, letters[below(int(letters.size()))]);
    for (int i = below(64); i > 0; --i) {
      text += tail[below(int(tail.size()))];
    }
    return text;
  }
  QString text() {
    static const QStringList pieces = {"a", "Z", " ", "é", "東", "\"", "\\", "/", "{", "7"};
    QString value = QStringLiteral("x");
    for (int i = below(12); i > 0; --i) {
      value += pieces[below(int(pieces.size()))];
    }
    return value + QStringLiteral("y");
  }

private:
  std::mt19937 engine_;
};

TEST(MapSettingsRecordsTest, RandomValidValuesRoundTripByteForByte) {
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    RecordsRandom random(seed);
    MapSettingsScratch scratch;
    auto repository = scratch.open();

    QList<MapProvider> providers;
    for (int i = random.below(12); i > 0; --i) {
      MapProvider p;
      p.id = random.uuid();
      p.name = random.text();
      p.url = QStringLiteral("https://t%1.example/%2/{z}/{x}/{y}.png").arg(i).arg(random.name());
      p.coverage = random.coin() ? QString() : random.text();
      p.enabled = random.coin();
      p.remoteFetchEnabled = random.coin();
      p.minimumZoom = random.below(10);
      p.maximumZoom = p.minimumZoom + random.below(21);
      p.allowLossyTransfer = random.coin();
      providers.append(p);
    }
    MapCascadeConfig cascade;
    cascade.allowDirectFetch = random.coin();
    cascade.poorInternetMode = random.coin();
    cascade.jpegQuality = 1 + random.below(100);
    for (int i = random.below(8); i > 0; --i) {
      MapCascadeUpstream u;
      u.name = QStringLiteral("u%1").arg(i) + random.name().left(60);
      u.url = QUrl(QStringLiteral("%1://h%2.example:%3")
                       .arg(random.coin() ? "http" : "https")
                       .arg(i)
                       .arg(1 + random.below(65535)));
      u.apiKey = random.text().toUtf8();
      u.wireGuardProfileId = random.coin() ? QString() : random.uuid();
      cascade.upstreams.append(u);
    }
    QHash<QString, QStringList> routes;
    QHash<QString, MapProviderAcquisitionMode> modes;
    QSet<QString> disabled;
    for (int i = random.below(10); i > 0; --i) {
      QStringList route;
      for (int n = 1 + random.below(5); n > 0; --n) {
        const QString name = random.name();
        if (!route.contains(name)) {
          route.append(name);
        }
      }
      routes.insert(random.uuid(), route);
      const QString modeProvider = random.uuid();
      modes.insert(modeProvider, MapProviderAcquisitionMode(random.below(3)));
      disabled.insert(random.uuid());
    }

    QString error;
    ASSERT_TRUE(repository->saveProviders(providers, QString(), nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(repository->saveCascade(cascade, QString(), nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(repository->saveProviderUpstreamRoutes(routes, QString(), nullptr, &error))
        << error.toStdString();
    ASSERT_TRUE(repository->saveProviderAcquisitionModes(modes, QString(), nullptr, &error));
    ASSERT_TRUE(repository->saveDisabledInheritedProviders(disabled, QString(), nullptr, &error));
    const std::vector<const char*> collections = {"providers", "cascade", "provider-upstream-routes",
                                                  "provider-acquisition-modes",
                                                  "inherited-provider-overrides"};
    std::vector<std::string> first;
    for (const char* collection : collections) {
      first.push_back(*scratch.storedPayload(collection));
      // Compact with sorted keys: exactly what the JSON object model writes for the parsed body.
      EXPECT_EQ(first.back(), recordsCompactBody(
                                  QJsonDocument::fromJson(QByteArray::fromStdString(first.back())).object()));
    }

    QList<MapProvider> providersRead;
    MapCascadeConfig cascadeRead;
    QHash<QString, QStringList> routesRead;
    QHash<QString, MapProviderAcquisitionMode> modesRead;
    QSet<QString> disabledRead;
    QString r1, r2, r3, r4, r5;
    ASSERT_TRUE(repository->readProviders(&providersRead, &r1, &error));
    ASSERT_TRUE(repository->readCascade(&cascadeRead, &r2, &error)) << error.toStdString();
    ASSERT_TRUE(repository->readProviderUpstreamRoutes(&routesRead, &r3, &error));
    ASSERT_TRUE(repository->readProviderAcquisitionModes(&modesRead, &r4, &error));
    ASSERT_TRUE(repository->readDisabledInheritedProviders(&disabledRead, &r5, &error));
    EXPECT_EQ(providersRead, providers);
    EXPECT_EQ(cascadeRead, cascade);
    EXPECT_EQ(routesRead, routes);
    EXPECT_EQ(modesRead, modes);
    EXPECT_EQ(disabledRead, disabled);

    // Saving what was read writes the same bytes again.
    ASSERT_TRUE(repository->saveProviders(providersRead, r1, nullptr, &error));
    ASSERT_TRUE(repository->saveCascade(cascadeRead, r2, nullptr, &error));
    ASSERT_TRUE(repository->saveProviderUpstreamRoutes(routesRead, r3, nullptr, &error));
    ASSERT_TRUE(repository->saveProviderAcquisitionModes(modesRead, r4, nullptr, &error));
    ASSERT_TRUE(repository->saveDisabledInheritedProviders(disabledRead, r5, nullptr, &error));
    for (std::size_t i = 0; i < collections.size(); ++i) {
      EXPECT_EQ(*scratch.storedPayload(collections[i]), first[i]) << collections[i];
    }
    EXPECT_EQ(encodeProviderCatalog(providersRead), encodeProviderCatalog(providers));
  }
}

}  // namespace
}  // namespace velto::map_server
