#pragma once

// The epanet-js import: the entry that reads a project database and the driver that converts it
// into one NetworkHydraulic, with the shared result every converter fills, the deterministic
// identities of the project's entities and the shared readers of cells and settings.

#include <velto/epanet_js/epanet_js_project_reader.h>
#include <velto/model/network_hydraulic.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace velto::epanet_js {

enum class EpanetJsConversionDiagnosticSeverity : qint32 { Warning = 0, Error = 1 };

struct EpanetJsConversionDiagnostic {
  EpanetJsConversionDiagnosticSeverity severity = EpanetJsConversionDiagnosticSeverity::Warning;
  QString code;
  QString message;
  QString table;
  std::optional<qint64> epanetJsId;

  bool operator==(const EpanetJsConversionDiagnostic&) const = default;
};

// Table name and epanet-js id to the entity's UUID: a UUID version 5 under the project UUID of
// the name "<table>/<id>".
class EpanetJsProjectIdMap {
public:
  EpanetJsProjectIdMap() = default;
  explicit EpanetJsProjectIdMap(const QUuid& projectUuid);

  QUuid projectUuid() const { return project; }
  qsizetype size() const;
  // False, with the reason in *error when given, for a null project UUID, an empty table name or
  // an id the table already holds (the first registration stays).
  bool registerId(const QString& table, qint64 id, QString* error = nullptr);
  bool contains(const QString& table, qint64 id) const;
  QUuid uuidFor(const QString& table, qint64 id) const;
  QStringList nodeTablesForId(qint64 id) const;
  // The UUID when exactly one node (link) table holds the id, else null.
  QUuid nodeUuid(qint64 id) const;
  QStringList linkTablesForId(qint64 id) const;
  QUuid linkUuid(qint64 id) const;

  bool operator==(const EpanetJsProjectIdMap&) const = default;

private:
  QStringList tablesForId(const QStringList& tables, qint64 id) const;
  QUuid uniqueUuid(const QStringList& tables, qint64 id) const;

  QUuid project;
  QMap<QString, QMap<qint64, QUuid>> ids;
};

struct EpanetJsProjectConversionResult {
  bool success = false;
  velto::model::NetworkHydraulic network;
  QList<velto::simulation::WaterQualitySolverOptions> qualityRunOptions;
  QJsonObject projectUnits;
  EpanetJsProjectIdMap idMap;
  QList<EpanetJsConversionDiagnostic> diagnostics;

  bool hasErrors() const;
  // The Error messages in list order, one per line.
  QString errorSummary() const;
};

struct EpanetJsProjectImportResult {
  bool ok = false;
  QString errorMessage;
  EpanetJsReadFailure failure = EpanetJsReadFailure::None;
  EpanetJsProjectConversionResult conversion;
};

class EpanetJsProjectImporter {
public:
  // Any SQLite database, or a name ending in .ejsdb in any case.
  static bool accepts(const QString& fileName, const QByteArray& bytes);
  static EpanetJsProjectImportResult importBytes(const QByteArray& bytes,
                                                 const EpanetJsReadControl& control = {});
  static EpanetJsProjectImportResult importFile(const QString& path, const EpanetJsReadControl& control = {});
};

class EpanetJsProjectConverter {
public:
  // Never stops early: one call reports every problem of the project.
  static EpanetJsProjectConversionResult convert(const EpanetJsProjectSnapshot& snapshot);
};

// One paragraph per diagnostic, "Error [code] (table id=N): message", joined by an empty line.
QString epanetJsConversionDiagnosticDetails(const EpanetJsProjectConversionResult& result);

namespace EpanetJsProjectIdentity {
QUuid veltoEpanetJsNamespace();
QJsonObject projectSettingsObject(const EpanetJsProjectSnapshot& snapshot);
QStringList entityTables();
QStringList nodeTables();
QStringList linkTables();
// The name of the fallback project UUID: the settings text and every entity row's id and label.
QByteArray fallbackProjectIdentitySeed(const EpanetJsProjectSnapshot& snapshot);
}  // namespace EpanetJsProjectIdentity

namespace EpanetJsConversionCommon {
void appendDiagnostic(EpanetJsProjectConversionResult& result, EpanetJsConversionDiagnosticSeverity severity,
                      const QString& code, const QString& message, const QString& table,
                      std::optional<qint64> epanetJsId = std::nullopt);
QUuid uuidV5(const QUuid& namespaceUuid, const QByteArray& name);
// The row's trimmed label, or "<table>-<id>" with a "generated-entity-id" warning.
QString importedEntityId(const EpanetJsRow& row, const QString& table, qint64 id,
                         EpanetJsProjectConversionResult& result);

std::optional<double> finiteDouble(const QJsonValue& value);
std::optional<double> finiteVariantDouble(const QVariant& value);
// Integer cells; reals only when finite, whole and within 64 bits; text only when it reads as a
// base-10 integer; never a boolean.
std::optional<qint64> integerValue(const QVariant& value);
void importStoredWgs84Coordinate(const EpanetJsRow& row, const QString& table, qint64 id,
                                 velto::model::CoordinateWGS84& coordinate,
                                 EpanetJsProjectConversionResult& result);

QJsonObject projectUnitsObject(const QJsonObject& projectSettings);
// The first of the keys whose value, as trimmed text, is not empty; trimmed.
QString firstUnit(const QJsonObject& units, const QStringList& keys);

template <typename Record>
QHash<QUuid, qint64> uuidPositionIndex(const QList<Record>& records) {
  QHash<QUuid, qint64> index;
  index.reserve(records.size());
  for (qsizetype position = 0; position < records.size(); ++position) {
    if (!index.contains(records.at(position).uuid)) {
      index.insert(records.at(position).uuid, position);
    }
  }
  return index;
}

template <typename Record>
QSet<QUuid> uuidMembershipIndex(const QList<Record>& records) {
  QSet<QUuid> index;
  index.reserve(records.size());
  for (const Record& record : records) {
    index.insert(record.uuid);
  }
  return index;
}
}  // namespace EpanetJsConversionCommon

namespace EpanetJsValidation {
void registerEntityIds(const EpanetJsProjectSnapshot& snapshot, EpanetJsProjectConversionResult& result);
void validateReferenceDomains(const EpanetJsProjectSnapshot& snapshot,
                              EpanetJsProjectConversionResult& result);
void validateLinkEndpointReferences(const EpanetJsProjectSnapshot& snapshot,
                                    EpanetJsProjectConversionResult& result);
// True when the stored coordinates are taken as WGS84 longitude/latitude.
bool validateProjectCoordinateStorage(const QJsonObject& projectSettings,
                                      EpanetJsProjectConversionResult& result);
}  // namespace EpanetJsValidation

namespace EpanetJsGeometry {
// Empty when the row stores no geometry; at least two points when valid; nothing after an error.
std::optional<QList<velto::model::CoordinateWGS84>> linkCoordinates(const EpanetJsRow& row, qint64 id,
                                                                    const QString& table, const QString& kind,
                                                                    EpanetJsProjectConversionResult& result);
// Haversine on a sphere of diameter 12742017.6 m.
double approximateDistanceMeters(const velto::model::CoordinateWGS84& a,
                                 const velto::model::CoordinateWGS84& b);
// The fraction of the pipe's polyline length from its start node to the point nearest the coordinate.
std::optional<double> normalizedPipePosition(
    const QHash<QUuid, velto::model::CoordinateWGS84>& nodeCoordinates,
    const velto::model::HydraulicLinkPipe& pipe, const velto::model::CoordinateWGS84& coordinate);
}  // namespace EpanetJsGeometry

class EpanetJsSettings {
public:
  static QJsonObject simulationSettingsObject(const EpanetJsProjectSnapshot& snapshot,
                                              EpanetJsProjectConversionResult& result);
  static void mapHeadlossFormula(const QJsonObject& projectSettings, EpanetJsProjectConversionResult& result);
  static void mapSimulationSettings(const QJsonObject& simulationSettings, const QJsonObject& projectSettings,
                                    EpanetJsProjectConversionResult& result);
  // Appends the project's one water-quality analysis to the result's run options, unless it
  // cannot be carried over faithfully (reported).
  static void mapQualitySimulationSettings(const QJsonObject& simulationSettings,
                                           const QJsonObject& projectSettings,
                                           EpanetJsProjectConversionResult& result);
  static void setUnsignedSecondsIfPresent(const QJsonObject& object, const QString& key, quint64& field,
                                          EpanetJsProjectConversionResult& result);
  static QString normalizedSettingToken(const QString& text);

  static void importPipeMaterials(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                                  EpanetJsProjectConversionResult& result);
  // Null when the project has no pipe library cell.
  static QString projectPipeLibraryText(const EpanetJsProjectSnapshot& snapshot);
  static QString pipeMaterialLookupKey(const QString& label);
  static std::optional<double> pipeLibraryRoughnessToCanonical(double value,
                                                               velto::model::HydraulicHeadlossFormula formula,
                                                               const QString& roughnessUnit,
                                                               const QString& flowUnit);
};

class EpanetJsPatternsCurves {
public:
  struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const CurvePoint&) const = default;
  };
  static std::optional<QList<CurvePoint>> curvePoints(const QString& text);
  static void importPatterns(const EpanetJsProjectSnapshot& snapshot,
                             EpanetJsProjectConversionResult& result);
  static void importCurves(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                           EpanetJsProjectConversionResult& result);
};

class EpanetJsNodes {
public:
  static void importNodes(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result);
  static void importJunctions(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                              EpanetJsProjectConversionResult& result);
  static void importReservoirs(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                               EpanetJsProjectConversionResult& result);
  static void importTanks(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result);
  static void importJunctionDemands(const EpanetJsProjectSnapshot& snapshot,
                                    const QJsonObject& projectSettings,
                                    EpanetJsProjectConversionResult& result);
  static void applyEmitterSettings(const EpanetJsProjectSnapshot& snapshot,
                                   const QJsonObject& projectSettings, const QJsonObject& simulationSettings,
                                   EpanetJsProjectConversionResult& result);
  static bool importLengthValue(const EpanetJsRow& row, const QString& column, const QString& unit,
                                double& target, const QString& table, qint64 id,
                                EpanetJsProjectConversionResult& result, bool required);
  static bool importVolumeValue(const EpanetJsRow& row, const QString& column, const QString& unit,
                                double& target, const QString& table, qint64 id,
                                EpanetJsProjectConversionResult& result);
};

class EpanetJsPipes {
public:
  static void importPipes(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result);
  static bool importPipeStatus(const EpanetJsRow& row, qint64 epanetJsId,
                               velto::model::HydraulicLinkPipe& pipe,
                               EpanetJsProjectConversionResult& result);
};

namespace EpanetJsPumpsValves {
void importPumpsAndValves(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result);
void importPumps(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                 EpanetJsProjectConversionResult& result);
void importValves(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                  EpanetJsProjectConversionResult& result);
// False only after an "unknown-pump-status" diagnostic.
bool importPumpStatus(const EpanetJsRow& row, qint64 id, velto::model::HydraulicLinkPump& pump,
                      EpanetJsProjectConversionResult& result);
// Appends the pump's inline head curve and returns its UUID; null when the row has none or it
// cannot be converted (reported).
QUuid importInlinePumpHeadCurve(const EpanetJsRow& row, qint64 id, const QString& curveId,
                                const QString& flowUnit, const QString& headUnit,
                                EpanetJsProjectConversionResult& result);
// A library curve when the text says so, otherwise the definition the curve's points give.
velto::model::HydraulicLinkPumpDefinitionType pumpDefinitionForCurve(
    const QString& definitionText, const QList<velto::model::HydraulicCurvePumpHeadPoint>& points);
std::optional<double> powerToKw(double value, const QString& unit);
// The link's coordinates without its two ends.
void importLinkVertices(const EpanetJsRow& row, qint64 id, const QString& table, const QString& kind,
                        QList<velto::model::HydraulicLinkVertex>& vertices,
                        EpanetJsProjectConversionResult& result);
std::optional<velto::model::HydraulicLinkValveType> valveType(const QString& text);
bool importValveStatus(const EpanetJsRow& row, qint64 id, velto::model::HydraulicLinkValve& valve,
                       EpanetJsProjectConversionResult& result);
}  // namespace EpanetJsPumpsValves

namespace EpanetJsDemandPoints {
void importCustomerPoints(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                          EpanetJsProjectConversionResult& result);
}  // namespace EpanetJsDemandPoints

namespace EpanetJsWaterQuality {
// Initial quality and sources of nodes, then tank mixing and the bulk and wall reactions of tanks
// and pipes, onto the records already imported.
void importWaterQualityEntityData(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                                  const QJsonObject& simulationSettings,
                                  EpanetJsProjectConversionResult& result);
}  // namespace EpanetJsWaterQuality

// Structured level-setting controls and the raw simple controls and rules of the project.
namespace EpanetJsControls {
struct RawRuleStatement {
  QString keyword;  // RULE, IF, THEN, ELSE, AND, OR, PRIORITY, DISABLED or ENABLED
  QString text;
  bool operator==(const RawRuleStatement&) const = default;
};

void importControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                    EpanetJsProjectConversionResult& result);
void importStructuredControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                              EpanetJsProjectConversionResult& result);
void importRawControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                       EpanetJsProjectConversionResult& result);
QString structuredControlSourceId(const QJsonObject& object, qsizetype index);
bool networkHasPump(const velto::model::NetworkHydraulic& network, const QUuid& uuid);
bool networkHasTank(const velto::model::NetworkHydraulic& network, const QUuid& uuid);
const velto::model::HydraulicLinkValve* networkValveByUuid(const velto::model::NetworkHydraulic& network,
                                                           const QUuid& uuid);
// False only when the template is not of the one convertible shape.
bool importRawSimpleLevelControl(const QJsonObject& object, qint64 index, const QJsonObject& projectSettings,
                                 EpanetJsProjectConversionResult& result);
bool importRawRule(const QJsonObject& object, qint64 index, const QJsonObject& projectSettings,
                   EpanetJsProjectConversionResult& result);
QList<RawRuleStatement> rawRuleStatements(const QString& text);
std::optional<velto::model::HydraulicControlRuleVariable> rawRuleVariable(const QString& word);
std::optional<velto::model::HydraulicControlRuleOperator> rawRuleComparison(const QString& token);
bool rawRuleObjectMatchesTable(const QString& word, const QString& table);
std::optional<velto::model::HydraulicControlRuleStatus> rawRuleStatus(const QString& text);
// Whole seconds of "6", "6:30", "6:30:15" or "11:59:59 PM"; a clock time stays below a day.
std::optional<qint64> rawRuleTimeSeconds(const QString& text, bool clockTime);
}  // namespace EpanetJsControls

}  // namespace velto::epanet_js
