// The importer entry and the driver: acceptance, the result's texts, deterministic identity, and
// the refusal of data whose converters are still to come.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_validation.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <functional>

using namespace velto::epanet_js;
using velto::test::EpanetJsFixture;
using Severity = EpanetJsConversionDiagnosticSeverity;

namespace {

// Runs the fixture's bytes through the public importer entry. `ok` only says that the bytes could
// be read as a project; whether the conversion went well is in the returned result's `success`,
// which the caller checks. EXPECT is used because ASSERT cannot return from a function that gives
// back a value, so a failed read is recorded and the test goes on with whatever conversion came
// with it.
EpanetJsProjectConversionResult convertFixture(const EpanetJsFixture& fixture) {
  const EpanetJsProjectImportResult imported = EpanetJsProjectImporter::importBytes(fixture.bytes());
  EXPECT_TRUE(imported.ok) << imported.errorMessage.toStdString();
  return imported.conversion;
}

// Codes keep the order and the repeats of the diagnostics, so a caller can count how often one was
// raised.
QStringList diagnosticCodes(const EpanetJsProjectConversionResult& result) {
  QStringList codes;
  for (const auto& diagnostic : result.diagnostics) {
    codes << diagnostic.code;
  }
  return codes;
}

// Two networks are compared by their encoded bytes, which covers all that the codec writes, the
// order of records included, without a check per field.
QByteArray networkImage(const EpanetJsProjectConversionResult& result) {
  return velto::model::ModelCodec<velto::model::NetworkHydraulic>::encode(result.network);
}

// The RFC's algorithm written out with SHA-1, independent of QUuid's own.
QUuid sha1NameUuid(const QUuid& ns, const QByteArray& name) {
  // SHA-1 gives 20 bytes and a UUID holds 16, so the last four are dropped. The namespace goes in
  // as its 16 bytes in network order, followed directly by the name.
  QByteArray digest = QCryptographicHash::hash(ns.toRfc4122() + name, QCryptographicHash::Sha1).first(16);
  // The high half of byte 6 becomes the version, 5, and the low half stays from the digest: 0xE9
  // becomes 0x59.
  digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x50);
  // The top two bits of byte 8 become the variant, binary 10, and the other six stay from the
  // digest: 0xFF becomes 0xBF.
  digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
  return QUuid::fromRfc4122(digest);
}

}  // namespace

TEST(EpanetJsDriverTest, AcceptsSqliteBytesOrTheSuffix) {
  // The length is given because the text holds a zero byte: 15 characters, the zero and "rest"
  // make 20. Without it QByteArray would stop at the zero and keep 15 bytes.
  const QByteArray sqlite("SQLite format 3\0rest", 20);
  // Either sign is enough. SQLite bytes are accepted under another suffix or no name at all, and
  // the suffix is accepted, in any letter case, whatever the bytes are.
  EXPECT_TRUE(EpanetJsProjectImporter::accepts("net.inp", sqlite));
  EXPECT_TRUE(EpanetJsProjectImporter::accepts("", sqlite));
  EXPECT_TRUE(EpanetJsProjectImporter::accepts("project.EJSDB", "[TITLE]"));
  EXPECT_TRUE(EpanetJsProjectImporter::accepts("a.b.ejsdb", {}));
  EXPECT_FALSE(EpanetJsProjectImporter::accepts("net.inp", "[TITLE]"));
  // A suffix needs its dot and has to end the name: "ejsdb" alone has no suffix, and
  // "net.ejsdb.inp" ends in another one.
  EXPECT_FALSE(EpanetJsProjectImporter::accepts("ejsdb", "[TITLE]"));
  EXPECT_FALSE(EpanetJsProjectImporter::accepts("net.ejsdb.inp", "[TITLE]"));

  // importBytes gets no file name, so the content alone decides here. A refusal carries the reason
  // in errorMessage and leaves the conversion empty, down to a null project UUID in the id map.
  const EpanetJsProjectImportResult text = EpanetJsProjectImporter::importBytes("[TITLE]\nnet\n");
  EXPECT_FALSE(text.ok);
  EXPECT_EQ(text.errorMessage, QStringLiteral("The selected file is not a SQLite database."));
  EXPECT_TRUE(text.conversion.network.nodes_junctions.isEmpty());
  EXPECT_TRUE(text.conversion.idMap.projectUuid().isNull());
}

TEST(EpanetJsDriverTest, DetailsTextAndErrorSummary) {
  EpanetJsProjectConversionResult result;
  EXPECT_EQ(epanetJsConversionDiagnosticDetails(result), QString());
  EXPECT_EQ(result.errorSummary(), QString());
  EXPECT_FALSE(result.hasErrors());
  // The entries leave out different parts in turn, to show that a missing code, table, id or
  // message takes its brackets, colon and blanks with it. The second entry has nothing but its
  // severity and shrinks to the single word "Warning".
  result.diagnostics = {
      {Severity::Error, "missing-id-column", "epanet-js table 'pipes' has no id column.", "pipes",
       std::nullopt},
      {Severity::Warning, "", "", "", std::nullopt},
      {Severity::Warning, "code", "message", "pumps", 4},
      {Severity::Warning, "code", "message", "", 4},
      {Severity::Error, "generated-project-uuid", "second", "", std::nullopt},
  };
  EXPECT_EQ(epanetJsConversionDiagnosticDetails(result),
            QStringLiteral("Error [missing-id-column] (pipes): epanet-js table 'pipes' has no id column.\n\n"
                           "Warning\n\n"
                           "Warning [code] (pumps id=4): message\n\n"
                           "Warning [code] (id=4): message\n\n"
                           "Error [generated-project-uuid]: second"));
  // The summary takes the messages of errors alone, one per line and without codes or tables: of
  // the five entries, the first and the last.
  EXPECT_EQ(result.errorSummary(), QStringLiteral("epanet-js table 'pipes' has no id column.\nsecond"));
  EXPECT_TRUE(result.hasErrors());
}

TEST(EpanetJsDriverTest, SoundProjectConvertsWithItsOwnIdentity) {
  const EpanetJsProjectConversionResult result = convertFixture(velto::test::smallEpanetJsProject());
  EXPECT_TRUE(result.success) << epanetJsConversionDiagnosticDetails(result).toStdString();
  // An empty list also shows that the project's own UUID was taken, since a generated one would
  // raise a warning.
  EXPECT_TRUE(result.diagnostics.isEmpty()) << epanetJsConversionDiagnosticDetails(result).toStdString();
  const QUuid project("5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10");
  EXPECT_EQ(result.network.uuid, project);
  EXPECT_EQ(result.network.name, QStringLiteral("Small"));
  ASSERT_EQ(result.network.nodes_junctions.size(), 2);
  // An entity's UUID is a version 5 UUID with the project UUID as namespace and "table/id" as
  // name. The id is the one stored in the project, not the position in the list: the junction at
  // index 0 has id 2.
  EXPECT_EQ(result.network.nodes_junctions.at(0).uuid, sha1NameUuid(project, "junctions/2"));
  EXPECT_EQ(result.idMap.uuidFor("pipes", 10), sha1NameUuid(project, "pipes/10"));
  EXPECT_EQ(result.network.links_pipes.size(), 2);
  EXPECT_EQ(result.projectUnits.value("baseDemand").toString(), QStringLiteral("LPS"));
}

TEST(EpanetJsDriverTest, UuidV5MatchesTheRfcVectorAndSha1) {
  // RFC 9562, appendix A.4: the DNS namespace and www.example.com.
  EXPECT_EQ(
      EpanetJsConversionCommon::uuidV5(QUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), "www.example.com"),
      QUuid("2ed6657d-e927-568b-95e1-2665a8aea6a2"));
  // A random namespace will do, as both sides derive from the same one and the check must hold for
  // any project UUID.
  const QUuid project = QUuid::createUuid();
  const QUuid junction = EpanetJsConversionCommon::uuidV5(project, "junctions/17");
  EXPECT_EQ(junction, sha1NameUuid(project, "junctions/17"));
  EXPECT_EQ(junction.version(), QUuid::Sha1);
  EpanetJsProjectIdMap map(project);
  ASSERT_TRUE(map.registerId("junctions", 17));
  // Negative ids are valid and enter the hashed name with their sign, as "junctions/-3".
  ASSERT_TRUE(map.registerId("junctions", -3));
  EXPECT_EQ(map.uuidFor("junctions", 17), junction);
  EXPECT_EQ(map.uuidFor("junctions", -3), sha1NameUuid(project, "junctions/-3"));
}

TEST(EpanetJsDriverTest, IdMapRegistrationAndLookups) {
  QString error;
  // A map made without a project UUID has no namespace to derive from, so it refuses every
  // registration here instead of handing out UUIDs that would not belong to a project.
  EpanetJsProjectIdMap empty;
  EXPECT_FALSE(empty.registerId("pumps", 5, &error));
  EXPECT_EQ(error, QStringLiteral("Cannot register epanet-js ids without a project UUID."));
  EpanetJsProjectIdMap map(QUuid::createUuid());
  EXPECT_FALSE(map.registerId("", 5, &error));
  EXPECT_EQ(error, QStringLiteral("Cannot register an epanet-js id without a table name."));
  EXPECT_TRUE(map.registerId("pumps", 5));
  // Kept so that the refused second registration below can be shown to leave the first entry as it
  // was.
  const QUuid first = map.uuidFor("pumps", 5);
  EXPECT_FALSE(map.registerId("pumps", 5, &error));
  EXPECT_EQ(error, QStringLiteral("epanet-js table 'pumps' already contains id 5."));
  EXPECT_EQ(map.uuidFor("pumps", 5), first);
  EXPECT_FALSE(map.registerId("pumps", 5));  // no place for the reason: still refused
  // Ids need to be unique only within their table. Pump 5 and valve 5 live side by side and get
  // different UUIDs, because the table name is part of the hashed name.
  EXPECT_TRUE(map.registerId("valves", 5));
  EXPECT_NE(map.uuidFor("valves", 5), first);
  EXPECT_TRUE(map.registerId("tanks", 7));
  EXPECT_TRUE(map.registerId("junctions", 7));
  EXPECT_TRUE(map.registerId("junctions", 8));
  // Pumps 5, valves 5, tanks 7, junctions 7 and junctions 8; the refused registrations add
  // nothing.
  EXPECT_EQ(map.size(), 5);
  // Junctions come first although the tank was registered before, so the answer does not follow
  // the order of registration.
  EXPECT_EQ(map.nodeTablesForId(7), (QStringList{"junctions", "tanks"}));
  // Id 7 names both a junction and a tank, so the lookup by bare id answers null rather than
  // picking one. An unknown id such as 9 also gives null; the list of tables tells the two cases
  // apart.
  EXPECT_TRUE(map.nodeUuid(7).isNull());
  EXPECT_EQ(map.nodeUuid(8), map.uuidFor("junctions", 8));
  EXPECT_TRUE(map.nodeUuid(9).isNull());
  // The same holds for links: id 5 is both a pump and a valve.
  EXPECT_EQ(map.linkTablesForId(5), (QStringList{"pumps", "valves"}));
  EXPECT_TRUE(map.linkUuid(5).isNull());
  EXPECT_TRUE(map.uuidFor("nowhere", 1).isNull());
  EXPECT_FALSE(map.contains("junctions", 9));
}

TEST(EpanetJsDriverTest, FallbackSeedByteForByte) {
  EpanetJsProjectSnapshot snapshot;
  EpanetJsTableSnapshot junctions{"junctions", {"id", "label"}, {}};
  // The rows stand out of order and two share an id, so the expected text shows both the sorting
  // and how a tie is settled.
  junctions.rows = {{{"id", qlonglong(2)}, {"label", "J2"}},
                    {{"id", qlonglong(10)}, {"label", "J10"}},
                    {{"id", qlonglong(10)}, {"label", " A"}}};
  snapshot.tables.insert("junctions", junctions);
  snapshot.tables.insert("zones", EpanetJsTableSnapshot{"zones", {"id"}, {}});
  // Ids sort as text, so 10 comes before 2, and rows with the same id sort by label, where the
  // blank of " A" comes before "J". A table without rows still writes its name. The project UUID
  // of a project without a usable uniqueId is hashed from these bytes, so a change to this format
  // changes that UUID and those derived from it.
  EXPECT_EQ(EpanetJsProjectIdentity::fallbackProjectIdentitySeed(snapshot),
            QByteArray("velto/epanet-js/project\njunctions=10: A;10:J10;2:J2;\nzones=\n"));
  // The settings text goes in as stored, outer blanks included, on a line of its own ahead of the
  // tables.
  EpanetJsTableSnapshot project{"project", {"settings"}, {{{"settings", " {\"a\": 1} "}}}};
  snapshot.tables.insert("project", project);
  // This table has no id column and its label is null. Both parts are written as empty, so the row
  // still leaves ":;" in the seed.
  snapshot.tables.insert("pipes", EpanetJsTableSnapshot{"pipes", {"label"}, {{{"label", QVariant()}}}});
  EXPECT_EQ(
      EpanetJsProjectIdentity::fallbackProjectIdentitySeed(snapshot),
      QByteArray("velto/epanet-js/project\nsettings= {\"a\": 1} \njunctions=10: A;10:J10;2:J2;\npipes=:;\n"
                 "zones=\n"));
}

TEST(EpanetJsDriverTest, SameBytesAndReorderedRowsGiveEqualResults) {
  EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
  // There is no uniqueId among these settings, so the project UUID has to come from the contents.
  // The padded name shows that blanks around it are trimmed.
  fixture.settings(QJsonObject{{"units", QJsonObject{{"flow", "LPS"}}}, {"name", "  Padded  "}});
  const EpanetJsProjectConversionResult first = convertFixture(fixture);
  const EpanetJsProjectConversionResult second = convertFixture(fixture);
  ASSERT_FALSE(networkImage(first).isEmpty());
  EXPECT_EQ(networkImage(first), networkImage(second));
  EXPECT_EQ(first.diagnostics, second.diagnostics);
  EXPECT_EQ(first.idMap, second.idMap);
  EXPECT_EQ(first.network.name, QStringLiteral("Padded"));
  ASSERT_FALSE(first.diagnostics.isEmpty());
  EXPECT_EQ(first.diagnostics.first().code, QStringLiteral("generated-project-uuid"));
  // The expected UUID is put together from the public steps: read the bytes into a snapshot, make
  // the seed from it and hash that under the importer's own namespace.
  EXPECT_EQ(first.network.uuid, EpanetJsConversionCommon::uuidV5(
                                    EpanetJsProjectIdentity::veltoEpanetJsNamespace(),
                                    EpanetJsProjectIdentity::fallbackProjectIdentitySeed(
                                        EpanetJsProjectReader::readBytes(fixture.bytes()).snapshot)));

  // The rows of each table are reversed. The seed sorts them, so the project UUID and the id map
  // must not change; the network image is not compared here.
  EpanetJsFixture reordered = fixture;
  for (auto& table : reordered.tables) {
    std::reverse(table.rows.begin(), table.rows.end());
  }
  const EpanetJsProjectConversionResult swapped = convertFixture(reordered);
  EXPECT_EQ(swapped.network.uuid, first.network.uuid);
  EXPECT_EQ(swapped.idMap, first.idMap);

  EpanetJsFixture spaced = fixture;
  // One blank after the settings text leaves the JSON's meaning alone but changes the seed, which
  // takes the text as stored. The project UUID changes, and the UUIDs of entities change with it,
  // as it is their namespace.
  spaced.tables[0].rows[0][0] = spaced.tables[0].rows[0][0].toString() + " ";
  const EpanetJsProjectConversionResult changed = convertFixture(spaced);
  EXPECT_NE(changed.network.uuid, first.network.uuid);
  EXPECT_NE(changed.idMap.uuidFor("junctions", 2), first.idMap.uuidFor("junctions", 2));
  EXPECT_NE(changed.idMap.uuidFor("pipes", 10), first.idMap.uuidFor("pipes", 10));
}

TEST(EpanetJsDriverTest, ProjectUuidFallsBackForEveryUnusableUniqueId) {
  // A JSON null, an empty text, a text that is no UUID, the nil UUID and a number. The nil one is
  // well formed, but it cannot serve as an identity and is treated like the others.
  for (const QJsonValue& uniqueId : {QJsonValue(), QJsonValue(""), QJsonValue("not a uuid"),
                                     QJsonValue("00000000-0000-0000-0000-000000000000"), QJsonValue(42)}) {
    EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
    // A name of blanks is empty once trimmed and gives way to the default name expected below.
    QJsonObject settings{{"units", QJsonObject{{"flow", "LPS"}}}, {"name", " "}};
    if (!uniqueId.isUndefined()) {
      settings.insert("uniqueId", uniqueId);
    }
    fixture.settings(settings);
    const EpanetJsProjectConversionResult result = convertFixture(fixture);
    EXPECT_EQ(diagnosticCodes(result).count("generated-project-uuid"), 1);
    EXPECT_EQ(result.network.name, QStringLiteral("epanet-js-project"));
    EXPECT_FALSE(result.network.uuid.isNull());
    // The warning must also be the first diagnostic, and it names no table or id because it
    // concerns the project as a whole.
    EXPECT_EQ(result.diagnostics.first(),
              (EpanetJsConversionDiagnostic{
                  Severity::Warning, "generated-project-uuid",
                  "The epanet-js project has no valid settings.uniqueId; VELTO generated a "
                  "deterministic project UUID from the project contents.",
                  "", std::nullopt}));
  }
  // A settings text that is no JSON object, or an array, reads as no settings at all.
  for (const char* text : {"not json", "[1, 2]"}) {
    EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
    // The second row holds valid settings with a name, yet the default name is expected: an
    // unreadable first row is not made up for by a later one.
    fixture.tables[0].rows = {{QString::fromLatin1(text), QVariant()},
                              {"{\"name\": \"second row\"}", QVariant()}};
    const EpanetJsProjectConversionResult result = convertFixture(fixture);
    EXPECT_EQ(result.network.name, QStringLiteral("epanet-js-project")) << text;
  }
}

TEST(EpanetJsDriverTest, NoConvertibleEntitiesIsTheLastError) {
  EpanetJsFixture fixture;
  fixture.settings(QJsonObject{{"uniqueId", QUuid::createUuid().toString()}});
  // The only id is a word, not an integer, so no entity can be registered. The file itself reads
  // well, which is why `ok` is true while the conversion's `success` is false.
  fixture.table("junctions", {"id", "label"}, {{"seven", "J"}});
  const EpanetJsProjectImportResult imported = EpanetJsProjectImporter::importBytes(fixture.bytes());
  ASSERT_TRUE(imported.ok);
  EXPECT_FALSE(imported.conversion.success);
  ASSERT_FALSE(imported.conversion.diagnostics.isEmpty());
  // The error closes the list, after whatever was reported about single rows, so the reasons come
  // before the outcome.
  EXPECT_EQ(imported.conversion.diagnostics.last(),
            (EpanetJsConversionDiagnostic{
                Severity::Error, "no-convertible-entities",
                "The epanet-js project contains no entity ids that VELTO can convert.", "", std::nullopt}));
}

TEST(EpanetJsDriverTest, EveryElementKindConvertsInOneImport) {
  const EpanetJsFixture fixture = velto::test::everyKindEpanetJsProject();
  const EpanetJsProjectConversionResult result = convertFixture(fixture);
  EXPECT_TRUE(result.success) << epanetJsConversionDiagnosticDetails(result).toStdString();
  EXPECT_EQ(result.network.links_pumps.size(), 1);
  EXPECT_EQ(result.network.links_valves.size(), 1);
  EXPECT_EQ(result.network.demand_points.size(), 1);
  EXPECT_EQ(result.network.controls_simple.size(), 3);
  EXPECT_EQ(result.network.controls_rules.size(), 1);
  EXPECT_EQ(result.network.nodes_junctions.constFirst().quality_source.type,
            velto::model::HydraulicNodeQualitySourceType::Concentration);
  // The size is asserted, not just expected, because constFirst on an empty list is undefined.
  ASSERT_EQ(result.qualityRunOptions.size(), 1);
  EXPECT_EQ(result.qualityRunOptions.constFirst().analysis_type,
            velto::simulation::WaterQualityAnalysisType::WaterAge);
  EXPECT_EQ(result.network.nodes_tanks.constFirst().mixing_model,
            velto::model::HydraulicNodeTankMixingModel::FirstInFirstOut);

  // Empty tables, blank control data and no analysis are nothing to convert.
  EpanetJsFixture blank = velto::test::smallEpanetJsProject();
  // The first three tables have columns but no rows; the control tables do have rows, holding
  // blanks, a null or an empty text. The analysis " None " must count as none despite the blanks
  // around it.
  blank.table("pumps", {"id", "start_node_id", "end_node_id"})
      .table("valves", {"id", "start_node_id", "end_node_id"})
      .table("customer_points", {"id"})
      .table("controls", {"data"}, {{"  "}, {QVariant()}})
      .table("raw_controls", {"id", "data"}, {{qlonglong(1), ""}})
      .simulationSettings(QJsonObject{{"qualitySimulationType", " None "}});
  const EpanetJsProjectConversionResult empty = convertFixture(blank);
  EXPECT_TRUE(empty.success) << epanetJsConversionDiagnosticDetails(empty).toStdString();
  EXPECT_TRUE(empty.qualityRunOptions.isEmpty());
}

// The tables as the application declares them, CHECK clauses calling JSON functions included,
// import as the same project without them: every entity, no diagnostic.
TEST(EpanetJsDriverTest, TheApplicationsSchemaImportsEveryEntityWithNoDiagnostic) {
  const EpanetJsProjectImportResult imported =
      EpanetJsProjectImporter::importBytes(velto::test::applicationSchemaEpanetJsProject().bytes());
  ASSERT_TRUE(imported.ok) << imported.errorMessage.toStdString();
  const EpanetJsProjectConversionResult& result = imported.conversion;
  EXPECT_TRUE(result.success);
  // Stricter than the check of `success`, which stays true when there are only warnings.
  EXPECT_TRUE(result.diagnostics.isEmpty()) << epanetJsConversionDiagnosticDetails(result).toStdString();
  const velto::model::NetworkHydraulic& network = result.network;
  EXPECT_EQ(network.nodes_junctions.size(), 2);
  EXPECT_EQ(network.nodes_reservoirs.size(), 1);
  EXPECT_EQ(network.nodes_tanks.size(), 1);
  EXPECT_EQ(network.links_pipes.size(), 2);
  EXPECT_EQ(network.links_pumps.size(), 1);
  EXPECT_EQ(network.links_valves.size(), 1);
  EXPECT_EQ(network.demand_points.size(), 1);
  EXPECT_EQ(network.patterns_time.size(), 1);
  EXPECT_EQ(network.curves_tank_volume.size(), 1);
  EXPECT_EQ(network.controls_simple.size(), 3);
  EXPECT_EQ(network.controls_rules.size(), 1);
  ASSERT_EQ(result.qualityRunOptions.size(), 1);
  EXPECT_EQ(result.qualityRunOptions.constFirst().analysis_type,
            velto::simulation::WaterQualityAnalysisType::WaterAge);
}

TEST(EpanetJsDriverTest, IdentitiesHoldAcrossImportsAndRowOrder) {
  EpanetJsFixture fixture = velto::test::everyKindEpanetJsProject();
  // One pump is given by its power and the other by curve points, so that exactly one pump head
  // curve has to be made from a pump's row. Its UUID must be as stable as those of the entities
  // that have ids.
  fixture.table("pumps", {"id", "label", "start_node_id", "end_node_id", "power", "curve_points"},
                {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0, QVariant()},
                 {qlonglong(22), "PI", qlonglong(3), qlonglong(4), QVariant(), "[[1, 20]]"}});
  const EpanetJsProjectConversionResult first = convertFixture(fixture);
  ASSERT_TRUE(first.success) << epanetJsConversionDiagnosticDetails(first).toStdString();
  const EpanetJsProjectConversionResult second = convertFixture(fixture);
  // Equal bytes from two imports of the same data rule out UUIDs drawn at random.
  EXPECT_EQ(velto::model::ModelCodec<velto::model::NetworkHydraulic>::encode(first.network),
            velto::model::ModelCodec<velto::model::NetworkHydraulic>::encode(second.network));

  EpanetJsFixture reordered = fixture;
  for (auto& table : reordered.tables) {
    std::reverse(table.rows.begin(), table.rows.end());
  }
  const EpanetJsProjectConversionResult third = convertFixture(reordered);
  // Sets are compared because reversed rows may put the records in another order; only the
  // identities have to match.
  const auto uuids = [](const auto& records) {
    QSet<QUuid> set;
    for (const auto& record : records) {
      set.insert(record.uuid);
    }
    return set;
  };
  EXPECT_EQ(uuids(first.network.curves_pump_head), uuids(third.network.curves_pump_head));
  // Without this count, two empty sets would pass the comparison above.
  EXPECT_EQ(first.network.curves_pump_head.size(), 1);
  EXPECT_EQ(uuids(first.network.controls_simple), uuids(third.network.controls_simple));
  EXPECT_EQ(uuids(first.network.controls_rules), uuids(third.network.controls_rules));
  EXPECT_EQ(uuids(first.network.links_pumps), uuids(third.network.links_pumps));

  // Every UUID of the result is distinct, and the network's references all resolve.
  QSet<QUuid> all;
  qsizetype count = 0;
  // The size is passed beside the set because a set has already merged any repeat within its own
  // list. If two records shared a UUID, `count` would grow by two and `all` by one, and the
  // comparison at the end would fail, whether they stood in one list or in two.
  const auto collect = [&](const QSet<QUuid>& set, qsizetype size) {
    all.unite(set);
    count += size;
  };
  const auto& n = first.network;
  collect(uuids(n.nodes_junctions), n.nodes_junctions.size());
  collect(uuids(n.nodes_reservoirs), n.nodes_reservoirs.size());
  collect(uuids(n.nodes_tanks), n.nodes_tanks.size());
  collect(uuids(n.links_pipes), n.links_pipes.size());
  collect(uuids(n.links_pumps), n.links_pumps.size());
  collect(uuids(n.links_valves), n.links_valves.size());
  collect(uuids(n.demand_points), n.demand_points.size());
  collect(uuids(n.curves_pump_head), n.curves_pump_head.size());
  collect(uuids(n.patterns_time), n.patterns_time.size());
  collect(uuids(n.controls_simple), n.controls_simple.size());
  collect(uuids(n.controls_rules), n.controls_rules.size());
  EXPECT_EQ(all.size(), count);
  // A single record with a null UUID would still count as distinct, so null is ruled out
  // separately.
  EXPECT_FALSE(all.contains(QUuid()));
  const velto::model::ModelValidationReport report = velto::model::validateHydraulicNetwork(n);
  for (const auto& issue : report.issues) {
    // Issues of other kinds are let through. The filter goes by words in the message, so it
    // depends on how the validator phrases its reference and duplicate issues.
    EXPECT_FALSE(issue.message.contains("reference", Qt::CaseInsensitive) ||
                 issue.message.contains("duplicate", Qt::CaseInsensitive))
        << issue.path.toStdString() << ": " << issue.message.toStdString();
  }
}

// Bytes of a label that are not UTF-8 reach the converter as SQLite decodes them, and the label is
// refused as no text: two such labels would otherwise meet as one ID.
TEST(EpanetJsDriverTest, LabelBytesThatAreNotUtf8AreDiagnosed) {
  const QByteArray bytes =
      velto::test::smallEpanetJsProject()
          .then({QStringLiteral("UPDATE junctions SET label = CAST(X'4AFF' AS TEXT) WHERE id = 2"),
                 QStringLiteral("UPDATE junctions SET label = CAST(X'4AFE' AS TEXT) WHERE id = 3")})
          .bytes();
  const EpanetJsProjectImportResult imported = EpanetJsProjectImporter::importBytes(bytes);
  ASSERT_TRUE(imported.ok) << imported.errorMessage.toStdString();
  const EpanetJsProjectConversionResult& result = imported.conversion;
  // A refused label is not an error: the junction is kept and the conversion succeeds.
  EXPECT_TRUE(result.success);
  QStringList codes;
  for (const EpanetJsConversionDiagnostic& diagnostic : result.diagnostics) {
    // An entry without an id would show as -1 and fail the comparison below.
    codes << diagnostic.code + QLatin1Char(' ') + diagnostic.table + QLatin1Char(' ') +
                 QString::number(diagnostic.epanetJsId.value_or(-1));
  }
  EXPECT_EQ(codes, (QStringList{"invalid-entity-label junctions 2", "invalid-entity-label junctions 3"}));
  QStringList ids;
  for (const auto& junction : result.network.nodes_junctions) {
    ids << junction.id;
  }
  // In place of the refused label each junction is named by its table and id, which keeps the two
  // apart.
  EXPECT_EQ(ids, (QStringList{"junctions-2", "junctions-3"}));
}
