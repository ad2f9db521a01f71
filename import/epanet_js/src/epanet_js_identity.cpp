/*
 * Derives stable UUIDs for the rows of an epanet-js project and reads cells, settings and units
 * for the converters. Ids are first registered per table in the id map, which computes each UUID
 * from the project UUID, the table name and the id; lookups and firstRegisteredRowId then know
 * only registered ids. For the project itself, a seed text is built from its settings and the ids
 * and labels of its records, independent of row order. The readers report an unusable value as an
 * empty optional or empty text, and some also append a diagnostic to the result that the
 * converters share.
 */
#include "epanet_js_internal.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velto::epanet_js {

// ---- id map ----

EpanetJsProjectIdMap::EpanetJsProjectIdMap(const QUuid& projectUuid) : project(projectUuid) {}

// Counts per table, so the same id in two tables counts twice.
qsizetype EpanetJsProjectIdMap::size() const {
  qsizetype total = 0;
  for (const auto& table : ids) {
    total += table.size();
  }
  return total;
}

// A refusal leaves the map as it was and writes its reason to error, which may be null.
bool EpanetJsProjectIdMap::registerId(const QString& table, qint64 id, QString* error) {
  if (project.isNull()) {
    if (error != nullptr) {
      *error = QCoreApplication::translate("EpanetJsImport",
                                           "Cannot register epanet-js ids without a project UUID.");
    }
    return false;
  }
  if (table.isEmpty()) {
    if (error != nullptr) {
      *error = QCoreApplication::translate("EpanetJsImport",
                                           "Cannot register an epanet-js id without a table name.");
    }
    return false;
  }
  // The lookup creates the table's entry on first use, so it must come after the checks above.
  QMap<qint64, QUuid>& tableIds = ids[table];
  if (tableIds.contains(id)) {
    if (error != nullptr) {
      *error = QCoreApplication::translate("EpanetJsImport", "epanet-js table '%1' already contains id %2.")
                   .arg(table)
                   .arg(id);
    }
    return false;
  }
  // The name reads like "pipes/17". The table is part of it because tables number their rows
  // independently: pipe 17 and pump 17 must not share a UUID. Changing this text changes the UUIDs
  // that a repeated import of the same project gives.
  const QByteArray name = table.toUtf8() + '/' + QByteArray::number(id);
  tableIds.insert(id, EpanetJsConversionCommon::uuidV5(project, name));
  return true;
}

bool EpanetJsProjectIdMap::contains(const QString& table, qint64 id) const {
  const auto found = ids.constFind(table);
  return found != ids.constEnd() && found->contains(id);
}

// A null UUID stands for an unknown table as well as for an unknown id.
QUuid EpanetJsProjectIdMap::uuidFor(const QString& table, qint64 id) const {
  const auto found = ids.constFind(table);
  return found == ids.constEnd() ? QUuid() : found->value(id);
}

// The names found keep the order of the tables passed in.
QStringList EpanetJsProjectIdMap::tablesForId(const QStringList& tables, qint64 id) const {
  QStringList found;
  for (const QString& table : tables) {
    if (contains(table, id)) {
      found << table;
    }
  }
  return found;
}

// Gives a null UUID both when no table holds the id and when several do: id 5 in pipes and in
// pumps is ambiguous, and neither is picked. tablesForId tells the two cases apart.
QUuid EpanetJsProjectIdMap::uniqueUuid(const QStringList& tables, qint64 id) const {
  const QStringList found = tablesForId(tables, id);
  return found.size() == 1 ? uuidFor(found.first(), id) : QUuid();
}

QStringList EpanetJsProjectIdMap::nodeTablesForId(qint64 id) const {
  return tablesForId(EpanetJsProjectIdentity::nodeTables(), id);
}

// Searches the three node tables together, for a node id that comes without its table.
QUuid EpanetJsProjectIdMap::nodeUuid(qint64 id) const {
  return uniqueUuid(EpanetJsProjectIdentity::nodeTables(), id);
}

QStringList EpanetJsProjectIdMap::linkTablesForId(qint64 id) const {
  return tablesForId(EpanetJsProjectIdentity::linkTables(), id);
}

QUuid EpanetJsProjectIdMap::linkUuid(qint64 id) const {
  return uniqueUuid(EpanetJsProjectIdentity::linkTables(), id);
}

// ---- project identity ----

QUuid EpanetJsProjectIdentity::veltoEpanetJsNamespace() {
  // Must stay constant: a UUID derived under this namespace changes when it does.
  static const QUuid namespaceUuid(QStringLiteral("{d150f58c-c6c4-5d39-94d5-24f709935868}"));
  return namespaceUuid;
}

namespace {

// Reads the first row of the project table only. A missing table, a table without rows and NULL
// settings all give an empty text.
QString projectSettingsText(const EpanetJsProjectSnapshot& snapshot) {
  const EpanetJsTableSnapshot* project = snapshot.table(QStringLiteral("project"));
  if (project == nullptr || project->rows.isEmpty()) {
    return {};
  }
  return epanetJsCellText(project->rows.first(), QStringLiteral("settings"));
}

}  // namespace

// Empty text is no JSON document, so a project without settings takes the same path as one with
// broken settings: an empty object and no diagnostic.
QJsonObject EpanetJsProjectIdentity::projectSettingsObject(const EpanetJsProjectSnapshot& snapshot) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(projectSettingsText(snapshot).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return {};
  }
  return document.object();
}

// The order matters: fallbackProjectIdentitySeed writes its blocks in this order, so moving a
// name, or adding one that a snapshot holds, changes the seed of existing projects.
QStringList EpanetJsProjectIdentity::entityTables() {
  static const QStringList tables{QStringLiteral("junctions"),       QStringLiteral("reservoirs"),
                                  QStringLiteral("tanks"),           QStringLiteral("pipes"),
                                  QStringLiteral("pumps"),           QStringLiteral("valves"),
                                  QStringLiteral("patterns"),        QStringLiteral("curves"),
                                  QStringLiteral("customer_points"), QStringLiteral("zones")};
  return tables;
}

QStringList EpanetJsProjectIdentity::nodeTables() {
  static const QStringList tables{QStringLiteral("junctions"), QStringLiteral("reservoirs"),
                                  QStringLiteral("tanks")};
  return tables;
}

QStringList EpanetJsProjectIdentity::linkTables() {
  static const QStringList tables{QStringLiteral("pipes"), QStringLiteral("pumps"), QStringLiteral("valves")};
  return tables;
}

// Two junctions add a block like "junctions=1:J1;2:J2;" and a line break. Only settings, ids and
// labels take part, so moving a node leaves the seed alone, while a changed space in the settings
// text alters it.
QByteArray EpanetJsProjectIdentity::fallbackProjectIdentitySeed(const EpanetJsProjectSnapshot& snapshot) {
  QByteArray seed("velto/epanet-js/project\n");
  const QString settings = projectSettingsText(snapshot);
  if (!settings.isEmpty()) {
    seed += "settings=" + settings.toUtf8() + '\n';
  }
  for (const QString& name : entityTables()) {
    const EpanetJsTableSnapshot* table = snapshot.table(name);
    // An absent table adds nothing, whereas a table without rows still adds its name and an equals
    // sign, so the two give different seeds.
    if (table == nullptr) {
      continue;
    }
    // Collected first and sorted, so that the stored order of the rows has no effect. Ids are
    // compared as text, which puts 10 before 9.
    QList<std::pair<QString, QString>> entries;
    entries.reserve(table->rows.size());
    for (const EpanetJsRow& row : table->rows) {
      entries.append(
          {epanetJsCellText(row, QStringLiteral("id")), epanetJsCellText(row, QStringLiteral("label"))});
    }
    // QString's operator< compares UTF-16 code units, case-sensitive; equal entries are identical.
    std::sort(entries.begin(), entries.end());
    seed += name.toUtf8() + '=';
    for (const auto& [id, label] : entries) {
      seed += id.toUtf8() + ':' + label.toUtf8() + ';';
    }
    seed += '\n';
  }
  return seed;
}

// ---- shared readers ----

void EpanetJsConversionCommon::appendDiagnostic(EpanetJsProjectConversionResult& result,
                                                EpanetJsConversionDiagnosticSeverity severity,
                                                const QString& code, const QString& message,
                                                const QString& table, std::optional<qint64> epanetJsId) {
  result.diagnostics.append({severity, code, message, table, epanetJsId});
}

// Name-based: the same namespace and name give the same UUID on each run, with no random part.
QUuid EpanetJsConversionCommon::uuidV5(const QUuid& namespaceUuid, const QByteArray& name) {
  return QUuid::createUuidV5(namespaceUuid, name);
}

// The trimmed label is taken as it is, without a check that it is valid or unique;
// settleRunnableLabels does that on the built network. Without a label, the row gets an id such as
// junctions-17 and a warning.
QString EpanetJsConversionCommon::importedEntityId(const EpanetJsRow& row, const QString& table, qint64 id,
                                                   EpanetJsProjectConversionResult& result) {
  const QString label = epanetJsCellText(row, QStringLiteral("label")).trimmed();
  if (!label.isEmpty()) {
    return label;
  }
  const QString generated = QStringLiteral("%1-%2").arg(table).arg(id);
  appendEpanetJsWarning(result, QStringLiteral("generated-entity-id"),
                        QCoreApplication::translate(
                            "EpanetJsImport", "epanet-js %1 id %2 has no label; VELTO generated id '%3'.")
                            .arg(table, QString::number(id), generated),
                        table, id);
  return generated;
}

// Strict about the type: the JSON string "12.5" is refused here, while finiteVariantDouble accepts
// it as cell text.
std::optional<double> EpanetJsConversionCommon::finiteDouble(const QJsonValue& value) {
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> EpanetJsConversionCommon::finiteVariantDouble(const QVariant& value) {
  // Keeps a NULL cell from being read as the number 0.
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = value.toDouble(&ok);
  // Text such as "nan" or "inf" converts successfully, so the conversion flag alone is not enough.
  if (!ok || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// Takes only values that fit a qint64 exactly. The double 12.0 and the text "12" give 12; the
// double 12.5 and the text "12.0" give nothing.
std::optional<qint64> EpanetJsConversionCommon::integerValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    return std::nullopt;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong number = value.toULongLong();
      // A larger value would turn negative in the cast below.
      if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
      }
      return static_cast<qint64>(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // [-2^63, 2^63): every whole double in it converts exactly.
      if (!std::isfinite(number) || std::floor(number) != number || number < -9223372036854775808.0 ||
          number >= 9223372036854775808.0) {
        return std::nullopt;
      }
      return static_cast<qint64>(number);
    }
    case QMetaType::QString: {
      bool ok = false;
      // Base 10 is fixed, so "010" is ten and not an octal eight.
      const qint64 number = value.toString().toLongLong(&ok, 10);
      return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    // Other types, booleans among them, are refused rather than converted.
    default:
      return std::nullopt;
  }
}

// On failure the coordinate keeps what it held and an error is appended; there is no return value,
// so the caller goes on with the record either way.
void EpanetJsConversionCommon::importStoredWgs84Coordinate(const EpanetJsRow& row, const QString& table,
                                                           qint64 id,
                                                           velto::model::CoordinateWGS84& coordinate,
                                                           EpanetJsProjectConversionResult& result) {
  const std::optional<double> longitude = finiteVariantDouble(row.value(QStringLiteral("coord_x")));
  const std::optional<double> latitude = finiteVariantDouble(row.value(QStringLiteral("coord_y")));
  // Both values must pass before either is written, so a coordinate is not left half updated.
  if (longitude && latitude && *longitude >= -180.0 && *longitude <= 180.0 && *latitude >= -90.0 &&
      *latitude <= 90.0) {
    coordinate.longitude_deg = *longitude;
    coordinate.latitude_deg = *latitude;
    return;
  }
  appendEpanetJsError(
      result, QStringLiteral("invalid-node-coordinate"),
      QCoreApplication::translate("EpanetJsImport",
                                  "epanet-js %1 id %2 has an invalid stored longitude/latitude coordinate.")
          .arg(table)
          .arg(id),
      table, id);
}

// Missing units, or units that are no object, give an empty object, from which later lookups read
// empty texts.
QJsonObject EpanetJsConversionCommon::projectUnitsObject(const QJsonObject& projectSettings) {
  return projectSettings.value(QStringLiteral("units")).toObject();
}

// The keys are in order of preference. A blank text or a value that is no string passes the choice
// on to the next key; no match gives an empty text.
QString EpanetJsConversionCommon::firstUnit(const QJsonObject& units, const QStringList& keys) {
  for (const QString& key : keys) {
    const QString text = units.value(key).toString().trimmed();
    if (!text.isEmpty()) {
      return text;
    }
  }
  return {};
}

// ---- internal helpers ----

std::optional<qint64> firstRegisteredRowId(const EpanetJsRow& row, const QString& table,
                                           const EpanetJsProjectConversionResult& result,
                                           QSet<qint64>& seen) {
  const std::optional<qint64> id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
  // Ids are unique only within a table, so seen must start empty for each table and each pass over
  // it; otherwise a pipe 1 would hide a pump 1.
  if (!id || !result.idMap.contains(table, *id) || seen.contains(*id)) {
    return std::nullopt;
  }
  seen.insert(*id);
  return id;
}

QString epanetJsCellText(const EpanetJsRow& row, const QString& column) {
  const QVariant value = row.value(column);
  if (!value.isValid() || value.isNull()) {
    return {};
  }
  return value.toString();
}

// An empty string is not missing. importLengthValue therefore reports it as a value it cannot
// convert instead of passing over it.
bool epanetJsCellMissing(const EpanetJsRow& row, const QString& column) {
  const auto found = row.constFind(column);
  return found == row.constEnd() || !found->isValid() || found->isNull();
}

QString epanetJsUnitText(const QJsonObject& units, const QString& key) {
  return units.value(key).toString().trimmed();
}

}  // namespace velto::epanet_js
