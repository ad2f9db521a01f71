/*
 * Converts junction, reservoir, tank and junction demand rows into node records of the network, in
 * metres, cubic metres and cubic metres per hour. importNodes appends the nodes first and the
 * demands last, because a demand is attached to a junction already in the network. The ids must be
 * registered by then, and the patterns and tank volume curves must stand in the network, or
 * references to them count as missing. applyEmitterSettings is a separate pass over the finished
 * junctions. A bad field adds an error and keeps the record's default, and the node is still
 * appended, while a demand without a usable flow is dropped.
 */
#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

namespace velto::epanet_js {

namespace {

bool epanetJsActiveFlag(const EpanetJsRow& row) {
  // A NULL, empty or non-numeric flag reads as 0 and so disables the record.
  return row.value(QStringLiteral("is_active")).toLongLong() != 0;
}

// The start that junctions, reservoirs and tanks share. The id must be registered, since uuidFor
// would otherwise give the record a null UUID.
template <typename Record>
void startEpanetJsNode(Record& record, const EpanetJsRow& row, const QString& table, qint64 id,
                       EpanetJsProjectConversionResult& result) {
  record.id = EpanetJsConversionCommon::importedEntityId(row, table, id, result);
  record.uuid = result.idMap.uuidFor(table, id);
  // Asks for the column and not for a value: without the column the record keeps its default, but
  // a NULL in it disables the record. epanetJsCellMissing would treat both alike.
  if (row.contains(QStringLiteral("is_active"))) {
    record.metadata.enabled = epanetJsActiveFlag(row);
  }
  EpanetJsConversionCommon::importStoredWgs84Coordinate(row, table, id, record.coordinate_wgs84, result);
}

// A positive id must name a record in `members`; 0 or below means none.
std::optional<QUuid> epanetJsReferencedUuid(const EpanetJsRow& row, const QString& column,
                                            const QString& table, const QSet<QUuid>& members,
                                            const EpanetJsProjectConversionResult& result, bool& missing) {
  // Tells the two empty results apart: false means that the row names nothing, true that it names
  // something that cannot be found. It is reset first, so a caller's old value cannot leak in.
  missing = false;
  if (epanetJsCellMissing(row, column)) {
    return std::nullopt;
  }
  const std::optional<qint64> id = EpanetJsConversionCommon::integerValue(row.value(column));
  // A cell that holds something other than a whole number, such as "abc", is a broken reference
  // and not an absent one.
  if (!id) {
    missing = true;
    return std::nullopt;
  }
  if (*id <= 0) {
    return std::nullopt;
  }
  const QUuid uuid = result.idMap.uuidFor(table, *id);
  // A registered id is not enough: its record may be of another kind or may not have been
  // converted, and then it is not among the members.
  if (uuid.isNull() || !members.contains(uuid)) {
    missing = true;
    return std::nullopt;
  }
  return uuid;
}

// A demand row with its two sort keys already parsed. The row pointer refers into the snapshot's
// table, which must stay alive and unchanged while the list is in use.
struct EpanetJsSourceDemand {
  qint64 junctionId = 0;
  qint64 ordinal = 0;
  const EpanetJsRow* row = nullptr;
};

}  // namespace

// Returns false only after appending an error. An optional cell that is missing counts as success
// and leaves target alone, so target must hold a sensible default beforehand. The importers below
// ignore the return value and keep the node in either case.
bool EpanetJsNodes::importLengthValue(const EpanetJsRow& row, const QString& column, const QString& unit,
                                      double& target, const QString& table, qint64 id,
                                      EpanetJsProjectConversionResult& result, bool required) {
  if (epanetJsCellMissing(row, column)) {
    if (required) {
      appendEpanetJsError(
          result, QStringLiteral("missing-node-value"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js %1 id %2 is missing required field '%3'.")
              .arg(table, QString::number(id), column),
          table, id);
      return false;
    }
    return true;
  }
  const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(column));
  // A cell that is no finite number skips the conversion and ends in the same error as a unit that
  // cannot be converted.
  const auto metres = value ? EpanetJsUnits::lengthToM(*value, unit) : std::optional<double>();
  if (!metres) {
    appendEpanetJsError(
        result, QStringLiteral("unsupported-node-length"),
        QCoreApplication::translate("EpanetJsImport",
                                    "VELTO cannot convert epanet-js %1 id %2 field '%3' with unit '%4'.")
            .arg(table, QString::number(id), column, unit),
        table, id);
    return false;
  }
  target = *metres;
  return true;
}

// Works like importLengthValue with required set to false: a missing volume is no error and keeps
// the default.
bool EpanetJsNodes::importVolumeValue(const EpanetJsRow& row, const QString& column, const QString& unit,
                                      double& target, const QString& table, qint64 id,
                                      EpanetJsProjectConversionResult& result) {
  if (epanetJsCellMissing(row, column)) {
    return true;
  }
  const auto value = EpanetJsConversionCommon::finiteVariantDouble(row.value(column));
  const auto cubic = value ? EpanetJsUnits::volumeToM3(*value, unit) : std::optional<double>();
  if (!cubic) {
    appendEpanetJsError(
        result, QStringLiteral("unsupported-node-volume"),
        QCoreApplication::translate("EpanetJsImport",
                                    "VELTO cannot convert epanet-js %1 id %2 field '%3' with unit '%4'.")
            .arg(table, QString::number(id), column, unit),
        table, id);
    return false;
  }
  target = *cubic;
  return true;
}

void EpanetJsNodes::importNodes(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                                EpanetJsProjectConversionResult& result) {
  importJunctions(snapshot, projectSettings, result);
  importReservoirs(snapshot, projectSettings, result);
  importTanks(snapshot, projectSettings, result);
  importJunctionDemands(snapshot, projectSettings, result);
}

void EpanetJsNodes::importJunctions(const EpanetJsProjectSnapshot& snapshot,
                                    const QJsonObject& projectSettings,
                                    EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("junctions");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString elevationUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("elevation")});
  // Adds to the current size, since the list may already hold junctions.
  result.network.nodes_junctions.reserve(result.network.nodes_junctions.size() + table->rows.size());
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    // Rows with an unreadable, unregistered or repeated id are passed over here without a
    // diagnostic.
    const std::optional<qint64> id = firstRegisteredRowId(row, name, result, seen);
    if (!id) {
      continue;
    }
    velto::model::HydraulicNodeJunction junction;
    startEpanetJsNode(junction, row, name, *id, result);
    // Optional for a junction: a missing elevation keeps the default without an error, unlike a
    // tank's bottom elevation or a reservoir's head.
    importLengthValue(row, QStringLiteral("elevation"), elevationUnit, junction.elevation_m, name, *id,
                      result, false);
    result.network.nodes_junctions.append(std::move(junction));
  }
}

void EpanetJsNodes::importReservoirs(const EpanetJsProjectSnapshot& snapshot,
                                     const QJsonObject& projectSettings,
                                     EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("reservoirs");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString headUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("head")});
  // Built once for the table, so that the rows need only a set lookup each. Patterns added to the
  // network later would not be seen.
  const QSet<QUuid> patterns = EpanetJsConversionCommon::uuidMembershipIndex(result.network.patterns_time);
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const std::optional<qint64> id = firstRegisteredRowId(row, name, result, seen);
    if (!id) {
      continue;
    }
    velto::model::HydraulicNodeReservoir reservoir;
    startEpanetJsNode(reservoir, row, name, *id, result);
    // A missing head is an error, yet the reservoir is appended with its default head, so its UUID
    // can still be found in the network.
    importLengthValue(row, QStringLiteral("head"), headUnit, reservoir.hydraulic_head_m, name, *id, result,
                      true);
    bool missing = false;
    if (const auto pattern = epanetJsReferencedUuid(row, QStringLiteral("head_pattern_id"),
                                                    QStringLiteral("patterns"), patterns, result, missing)) {
      // Mode and UUID are set together. Without a usable pattern both keep their defaults, also
      // when the reference was broken.
      reservoir.head_pattern_mode = velto::model::HydraulicTimePatternMode::TimePattern;
      reservoir.head_pattern_uuid = *pattern;
    } else if (missing) {
      appendEpanetJsError(
          result, QStringLiteral("missing-reservoir-pattern-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js reservoir id %1 references a missing head pattern.")
              .arg(*id),
          name, *id);
    }
    result.network.nodes_reservoirs.append(std::move(reservoir));
  }
}

void EpanetJsNodes::importTanks(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                                EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("tanks");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString elevationUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("elevation")});
  // The levels, the bottom elevation and the diameter each have their own unit key, so one tank
  // may mix units; they become comparable only after conversion to metres.
  const QString initialUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("initialLevel")});
  const QString minUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("minLevel")});
  const QString maxUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("maxLevel")});
  const QString diameterUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("tankDiameter")});
  const QString volumeUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("minVolume")});
  // Holds tank volume curves only. A reference to a pump curve, for example, is therefore reported
  // as missing, although its id is registered.
  const QSet<QUuid> curves = EpanetJsConversionCommon::uuidMembershipIndex(result.network.curves_tank_volume);
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    const std::optional<qint64> id = firstRegisteredRowId(row, name, result, seen);
    if (!id) {
      continue;
    }
    velto::model::HydraulicNodeTank tank;
    startEpanetJsNode(tank, row, name, *id, result);
    importLengthValue(row, QStringLiteral("elevation"), elevationUnit, tank.bottom_elevation_m, name, *id,
                      result, true);
    importLengthValue(row, QStringLiteral("initial_level"), initialUnit, tank.water_level_initial_m, name,
                      *id, result, true);
    importLengthValue(row, QStringLiteral("min_level"), minUnit, tank.water_level_minimum_m, name, *id,
                      result, true);
    importLengthValue(row, QStringLiteral("max_level"), maxUnit, tank.water_level_maximum_m, name, *id,
                      result, true);
    importLengthValue(row, QStringLiteral("diameter"), diameterUnit, tank.diameter_m, name, *id, result,
                      false);
    importVolumeValue(row, QStringLiteral("min_volume"), volumeUnit, tank.minimum_volume_m3, name, *id,
                      result);
    // Needs the diameter, levels and minimum volume converted above, so it must follow them. A
    // diameter that is not positive leaves the area and the volume at their defaults.
    if (tank.diameter_m > 0.0) {
      // The area of a circle, pi * d * d / 4: a diameter of 10 m gives 78.54 m2.
      const double area = ((3.141592653589793 * tank.diameter_m) * tank.diameter_m) * 0.25;
      // The volume below the minimum level: a given positive minimum volume wins, otherwise the
      // tank is taken as a cylinder down to its bottom. With 78.54 m2 and levels from 1 m to 5 m,
      // the full volume is 314.16 + 78.54 = 392.70 m3; with a minimum volume of 50 m3 it is 364.16
      // m3.
      const double base =
          tank.minimum_volume_m3 > 0.0 ? tank.minimum_volume_m3 : area * tank.water_level_minimum_m;
      tank.cross_section_area_m2 = area;
      tank.volume_at_maximum_level_m3 =
          (tank.water_level_maximum_m - tank.water_level_minimum_m) * area + base;
    }
    bool missing = false;
    if (const auto curve = epanetJsReferencedUuid(row, QStringLiteral("volume_curve_id"),
                                                  QStringLiteral("curves"), curves, result, missing)) {
      // Switches the geometry to the curve, while the area and volume computed from the diameter
      // stay in the record.
      tank.geometry_input_type = velto::model::HydraulicNodeTankGeometryInputType::VolumeCurve;
      tank.volume_curve_uuid = *curve;
    } else if (missing) {
      appendEpanetJsError(
          result, QStringLiteral("missing-tank-volume-curve-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js tank id %1 references a missing or non-volume curve.")
              .arg(*id),
          name, *id);
    }
    // A NULL keeps the default here, whereas a NULL in is_active disables the record. Text that is
    // no number reads as 0, so as no overflow.
    if (!epanetJsCellMissing(row, QStringLiteral("overflow"))) {
      tank.can_overflow = row.value(QStringLiteral("overflow")).toLongLong() != 0;
    }
    result.network.nodes_tanks.append(std::move(tank));
  }
}

// Works in two passes: the rows are first collected with their keys and sorted, then attached, so
// that the demands of a junction stand in the order of their ordinals whatever the order of the
// rows.
void EpanetJsNodes::importJunctionDemands(const EpanetJsProjectSnapshot& snapshot,
                                          const QJsonObject& projectSettings,
                                          EpanetJsProjectConversionResult& result) {
  const QString name = QStringLiteral("junction_demands");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString demandUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("baseDemand")});
  QList<EpanetJsSourceDemand> demands;
  demands.reserve(table->rows.size());
  for (const EpanetJsRow& row : table->rows) {
    const auto junction = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("junction_id")));
    const auto ordinal = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("ordinal")));
    // The error carries no id, because the junction id may itself be the unreadable part. The
    // other rows are still converted.
    if (!junction || !ordinal) {
      appendEpanetJsError(
          result, QStringLiteral("invalid-junction-demand-reference"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js junction_demands contains an invalid junction_id or ordinal."),
          name);
      continue;
    }
    demands.append({*junction, *ordinal, &row});
  }
  const QSet<QUuid> patterns = EpanetJsConversionCommon::uuidMembershipIndex(result.network.patterns_time);
  // Maps a junction's UUID to its index in nodes_junctions. The indices hold because the loop
  // below changes junctions in place and neither adds nor removes any.
  const QHash<QUuid, qint64> positions =
      EpanetJsConversionCommon::uuidPositionIndex(result.network.nodes_junctions);
  // Stable, so that equal bytes always give the same order of equal ordinals.
  std::stable_sort(
      demands.begin(), demands.end(), [](const EpanetJsSourceDemand& a, const EpanetJsSourceDemand& b) {
        // Junction 2 ordinal 0, junction 1 ordinal 1 and junction 1 ordinal 0 become 1/0, 1/1,
        // 2/0. Ordinals are only compared, so gaps and repeats do no harm.
        return a.junctionId != b.junctionId ? a.junctionId < b.junctionId : a.ordinal < b.ordinal;
      });
  for (const EpanetJsSourceDemand& source : demands) {
    // An unknown junction id gives a null UUID, which the index does not find, so it ends in the
    // error below like a junction that was not converted.
    const auto position =
        positions.constFind(result.idMap.uuidFor(QStringLiteral("junctions"), source.junctionId));
    if (position == positions.constEnd()) {
      appendEpanetJsError(
          result, QStringLiteral("missing-junction-demand-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js junction demand references missing junction id %1.")
              .arg(source.junctionId),
          name, source.junctionId);
      continue;
    }
    const EpanetJsRow& row = *source.row;
    // Unlike an optional node field, a missing base demand is an error: without a flow there is
    // nothing to attach, and the row is dropped.
    const auto base = EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("base_demand")));
    const auto flow = base ? EpanetJsUnits::flowToM3PerH(*base, demandUnit) : std::optional<double>();
    if (!flow) {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-junction-demand"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "VELTO cannot convert epanet-js junction %1 demand ordinal %2 with unit '%3'.")
              .arg(QString::number(source.junctionId), QString::number(source.ordinal), demandUnit),
          name, source.junctionId);
      continue;
    }
    velto::model::HydraulicDemand demand;
    demand.base_demand_m3_per_h = *flow;
    bool missing = false;
    // A broken pattern reference does not drop the demand: the error is appended, and the flow is
    // kept with the default pattern mode.
    if (const auto pattern = epanetJsReferencedUuid(row, QStringLiteral("pattern_id"),
                                                    QStringLiteral("patterns"), patterns, result, missing)) {
      demand.pattern_mode = velto::model::HydraulicTimePatternMode::TimePattern;
      demand.pattern_uuid = *pattern;
    } else if (missing) {
      appendEpanetJsError(
          result, QStringLiteral("missing-demand-pattern-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js junction %1 demand ordinal %2 references a missing pattern.")
              .arg(QString::number(source.junctionId), QString::number(source.ordinal)),
          name, source.junctionId);
    }
    result.network.nodes_junctions[*position].demands.append(demand);
  }
}

// Call it once the junctions are in the network and its specific gravity is set, since the
// conversion of a coefficient reads that option. The exponent is settled first, because the
// coefficients depend on it.
void EpanetJsNodes::applyEmitterSettings(const EpanetJsProjectSnapshot& snapshot,
                                         const QJsonObject& projectSettings,
                                         const QJsonObject& simulationSettings,
                                         EpanetJsProjectConversionResult& result) {
  // EPANET's own default, used when the settings do not name an exponent.
  double exponent = 0.5;
  if (simulationSettings.contains(QStringLiteral("emitterExponent"))) {
    const auto value =
        EpanetJsConversionCommon::finiteDouble(simulationSettings.value(QStringLiteral("emitterExponent")));
    // A present but unusable exponent ends the whole step instead of falling back to 0.5:
    // junctions then keep their default emitters, as no coefficient could be converted reliably.
    if (!value || *value <= 0.0) {
      appendEpanetJsError(
          result, QStringLiteral("invalid-emitter-exponent"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js emitter exponent must be a finite positive value."),
          QStringLiteral("simulation_settings"));
      return;
    }
    exponent = *value;
  }
  // Junctions without a coefficient get the exponent too, and it is set even when the snapshot has
  // no junctions table.
  for (velto::model::HydraulicNodeJunction& junction : result.network.nodes_junctions) {
    junction.emitter.pressure_exponent = exponent;
  }
  const QString name = QStringLiteral("junctions");
  const EpanetJsTableSnapshot* table = snapshot.table(name);
  if (table == nullptr) {
    return;
  }
  const QJsonObject units = EpanetJsConversionCommon::projectUnitsObject(projectSettings);
  const QString flowUnit = EpanetJsConversionCommon::firstUnit(units, {QStringLiteral("flow")});
  const QHash<QUuid, qint64> positions =
      EpanetJsConversionCommon::uuidPositionIndex(result.network.nodes_junctions);
  QSet<qint64> seen;
  for (const EpanetJsRow& row : table->rows) {
    // The id is read directly and not through firstRegisteredRowId, which would silently skip a
    // row with an unreadable id; such a row is reported below if it holds a coefficient.
    const auto id = EpanetJsConversionCommon::integerValue(row.value(QStringLiteral("id")));
    // A repeated id is converted from its first row only.
    if (id) {
      if (seen.contains(*id)) {
        continue;
      }
      // Marked before the coefficient is looked at, so the first row decides even when its cell is
      // NULL: a coefficient in a second row with the same id is ignored.
      seen.insert(*id);
    }
    if (epanetJsCellMissing(row, QStringLiteral("emitter_coefficient"))) {
      continue;
    }
    const auto coefficient =
        EpanetJsConversionCommon::finiteVariantDouble(row.value(QStringLiteral("emitter_coefficient")));
    // The id goes into the diagnostic as an optional, so a row whose id is unreadable is reported
    // without one.
    if (!id || !coefficient) {
      appendEpanetJsError(
          result, QStringLiteral("invalid-emitter-coefficient"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js junction emitter coefficient is not a finite number."),
          name, id);
      continue;
    }
    const auto position = positions.constFind(result.idMap.uuidFor(name, *id));
    // A readable id without a converted junction is skipped without an error.
    if (position == positions.constEnd()) {
      continue;
    }
    // An emitter's flow is its coefficient times the pressure raised to the exponent, so the
    // factor depends on the flow unit and the exponent together, and not on a unit of the
    // coefficient alone.
    const auto canonical = EpanetJsUnits::emitterCoefficientToCanonical(
        *coefficient, exponent, flowUnit, result.network.options_hydraulic.specific_gravity);
    if (canonical) {
      result.network.nodes_junctions[*position].emitter.coefficient = *canonical;
    } else {
      appendEpanetJsError(
          result, QStringLiteral("unsupported-emitter-coefficient-unit"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "VELTO cannot convert epanet-js junction %1 emitter coefficient using flow unit "
              "'%2' and emitter exponent %3.")
              .arg(QString::number(*id), flowUnit, QString::number(exponent, 'g', 6)),
          name, *id);
    }
  }
}

}  // namespace velto::epanet_js
