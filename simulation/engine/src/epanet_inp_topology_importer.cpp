// The junctions, reservoirs, tanks, pipes, pumps and valves of an input file. The project is in
// CMH and metres already, so values cross without conversion factors.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <cmath>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

// The standard before C++20 defines no pi constant, so the tank area calculation takes its own.
constexpr double kPi = 3.14159265358979323846;

// Reads several values of one node or link in order, stopping at the first failure.
class ValueReader {
public:
  // The reader keeps a reference to the project, so it must not outlive it. `link` decides whether
  // `index` is looked up among the links or the nodes; the two are numbered separately, so a wrong
  // flag would read another object's value.
  ValueReader(const EpanetProject& project, int index, ImportEntity entity, bool link)
      : project_(project), index_(index), entity_(entity), link_(link) {}

  // Returns the reader itself so that calls chain as read(a)(b)(c). After a failure the later
  // calls do nothing and leave their `value` as it was, so a caller must check status() before it
  // uses what was read. The status that remains is that of the first failing read, under that
  // read's own name.
  ValueReader& operator()(int code, const char* name, double& value) {
    if (status_.success) {
      status_ = link_ ? readLinkValue(project_, index_, code, value, entity_, QLatin1String(name))
                      : readNodeValue(project_, index_, code, value, entity_, QLatin1String(name));
    }
    return *this;
  }
  const HydraulicSimulationStatus& status() const { return status_; }

private:
  const EpanetProject& project_;
  int index_;
  ImportEntity entity_;
  bool link_;
  // Starting as success is what lets the first read go ahead.
  HydraulicSimulationStatus status_ = makeEpanetSuccess();
};

// The toolkit hands back indexes and status codes as doubles. When roundedInt gives no value the
// result is -1, which the callers' `> 0` tests take as no reference and their status checks
// reject.
int rounded(double value) {
  return roundedInt(value).value_or(-1);
}

// The UUID of the curve at `index` when it has the given type; null otherwise.
QUuid curveOfType(const ImportReferences& references, int index, int type) {
  // Index 0 is the toolkit's way of saying no curve. The -1 default matters: a plain value(index)
  // would give 0 for an unknown index, and 0 is the toolkit's number for a volume curve, so a
  // missing curve would pass as one.
  if (index <= 0 || references.curveTypeByIndex.value(index, -1) != type) {
    return {};
  }
  return references.curveUuidByIndex.value(index);
}

// Builds the model records straight in the caller's result. The pattern and curve references, the
// hydraulic and energy options and the pump head curves must be in place before run(), because the
// records are resolved against them while they are read.
class TopologyImporter {
public:
  // net_ refers to result.network rather than a copy, so an appended record is in the caller's
  // result at once. If the import fails later, the records appended up to then stay there.
  TopologyImporter(EpanetProject& project, EpanetResultImport& result, ImportReferences& references)
      : project_(project), ph_(project.handle()), result_(result), net_(result.network), refs_(references) {}

  HydraulicSimulationStatus run();
  // The emitter exponent is one option of the whole network, so run() reads it once and passes it
  // in, instead of having it read again for each junction.
  HydraulicSimulationStatus junction(int index, const QString& id, const QUuid& uuid, double emitterExponent);

private:
  HydraulicSimulationStatus reservoir(int index, const QString& id, const QUuid& uuid);
  HydraulicSimulationStatus tank(int index, const QString& id, const QUuid& uuid);
  HydraulicSimulationStatus endpoints(int index, ImportEntity entity, const QString& id, const QUuid& uuid,
                                      QUuid& from, QUuid& to);
  HydraulicSimulationStatus pipe(int index, int type, const QString& id, const QUuid& uuid);
  HydraulicSimulationStatus pump(int index, const QString& id, const QUuid& uuid);
  HydraulicSimulationStatus valve(int index, int type, const QString& id, const QUuid& uuid);
  // Despite its name this wraps successful calls too: the toolkit's return code goes in, and the
  // callers go on when the status that comes back is a success. The toolkit call is an argument,
  // so it has already run and filled its output variables when this body starts.
  HydraulicSimulationStatus fail(int code, const char* call, const char* message, ImportEntity entity) {
    return readFailure(project_, code, QLatin1String(call), QLatin1String(message), entity);
  }

  EpanetProject& project_;
  // The raw handle for the direct EN_ calls. It is borrowed from project_ and not closed here.
  EN_Project ph_;
  EpanetResultImport& result_;
  NetworkHydraulic& net_;
  // Used both ways: pattern and curve entries are looked up, while the node and link entries are
  // added by run().
  ImportReferences& refs_;
};

// Nodes come before links because endpoints() finds a link's two ends in the node map filled by
// the first loop. The first failure ends the run and is returned as it is.
HydraulicSimulationStatus TopologyImporter::run() {
  double emitterExponent = 0.5;
  HydraulicSimulationStatus status =
      readOption(project_, EN_EMITEXPON, emitterExponent, QStringLiteral("EN_EMITEXPON"),
                 E::EntityType::HydraulicSolver);
  if (!status.success) {
    return status;
  }
  int nodes = 0;
  status = fail(EN_getcount(ph_, EN_NODECOUNT, &nodes), "EN_getcount(EN_NODECOUNT)",
                "Failed to read EPANET node count", E::EntityType::Network);
  if (!status.success) {
    return status;
  }
  // Room for all at once: grown by doubling, a large network's records were copied as they grew
  // and took half as much again at the peak.
  int tanks = 0;
  // EN_TANKCOUNT counts reservoirs and tanks together, so the rest are junctions: 1000 nodes with
  // 8 of them leave room for 992. A failed call or an odd count only skips the reservation, as the
  // import does not depend on it.
  if (EN_getcount(ph_, EN_TANKCOUNT, &tanks) == 0 && tanks >= 0 && tanks <= nodes) {
    net_.nodes_junctions.reserve(nodes - tanks);
  }
  refs_.nodeUuidByIndex.reserve(nodes);
  // Toolkit indexes start at 1 and include the count itself, and the keys of the reference maps
  // follow the same numbering.
  for (int i = 1; i <= nodes; ++i) {
    // EN_MAXID does not include the terminating zero, hence the extra byte here and in the size
    // given to toolkitText.
    char idBuffer[EN_MAXID + 1] = {};
    status = fail(EN_getnodeid(ph_, i, idBuffer), "EN_getnodeid", "Failed to read EPANET node ID",
                  E::EntityType::Node);
    if (!status.success) {
      return status;
    }
    const QString id = toolkitText(idBuffer, EN_MAXID + 1);
    // The UUID is new on each import, so reading the same file twice gives different ones. Within
    // one import the index map is what ties links to their nodes.
    const QUuid uuid = QUuid::createUuid();
    // Junctions, reservoirs and tanks share this map, so a link can find its ends without knowing
    // what kind of node they are.
    refs_.nodeUuidByIndex.insert(i, uuid);
    int type = -1;
    status = fail(EN_getnodetype(ph_, i, &type), "EN_getnodetype", "Failed to read EPANET node type",
                  E::EntityType::Node);
    if (!status.success) {
      return status;
    }
    switch (type) {
      case EN_JUNCTION:
        status = junction(i, id, uuid, emitterExponent);
        break;
      case EN_RESERVOIR:
        status = reservoir(i, id, uuid);
        break;
      case EN_TANK:
        status = tank(i, id, uuid);
        break;
      default:
        // An unknown type stops the import instead of being passed over; a node left out would
        // leave the links at it pointing to a UUID without a record.
        status = importFailure(E::EntityType::Node, id,
                               QStringLiteral("EPANET returned an unsupported node type"), uuid);
        break;
    }
    if (!status.success) {
      return status;
    }
  }
  int links = 0;
  status = fail(EN_getcount(ph_, EN_LINKCOUNT, &links), "EN_getcount(EN_LINKCOUNT)",
                "Failed to read EPANET link count", E::EntityType::Network);
  if (!status.success) {
    return status;
  }
  qsizetype pipes = 0;
  for (int i = 1; i <= links; ++i) {
    int type = -1;
    // This pass only counts. A type that cannot be read counts as zero here, and the loop below
    // makes the same call again and reports the failure. Check-valve pipes are included because
    // they end up in the same list.
    pipes += EN_getlinktype(ph_, i, &type) == 0 && (type == EN_PIPE || type == EN_CVPIPE) ? 1 : 0;
  }
  net_.links_pipes.reserve(pipes);
  refs_.linkUuidByIndex.reserve(links);
  refs_.linkTypeByIndex.reserve(links);
  for (int i = 1; i <= links; ++i) {
    int type = -1;
    status = fail(EN_getlinktype(ph_, i, &type), "EN_getlinktype", "Failed to read EPANET link type",
                  E::EntityType::Link);
    if (!status.success) {
      return status;
    }
    char idBuffer[EN_MAXID + 1] = {};
    status = fail(EN_getlinkid(ph_, i, idBuffer), "EN_getlinkid", "Failed to read EPANET link ID",
                  E::EntityType::Link);
    if (!status.success) {
      return status;
    }
    const QString id = toolkitText(idBuffer, EN_MAXID + 1);
    const QUuid uuid = QUuid::createUuid();
    refs_.linkUuidByIndex.insert(i, uuid);
    refs_.linkTypeByIndex.insert(i, type);
    // The toolkit has a link type of its own for a pipe with a check valve, while the model has
    // one pipe record, so the type is passed on for pipe() to tell them apart.
    if (type == EN_CVPIPE || type == EN_PIPE) {
      status = pipe(i, type, id, uuid);
    } else if (type == EN_PUMP) {
      status = pump(i, id, uuid);
    } else if (type >= EN_PRV && type <= EN_PCV) {
      // The range test relies on the toolkit numbering its valve types without a gap from EN_PRV
      // to EN_PCV.
      status = valve(i, type, id, uuid);
    } else {
      status = importFailure(E::EntityType::Link, id,
                             QStringLiteral("EPANET returned an unsupported link type"), uuid);
    }
    if (!status.success) {
      return status;
    }
  }
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::junction(int index, const QString& id, const QUuid& uuid,
                                                     double emitterExponent) {
  HydraulicNodeJunction junction;
  junction.id = id;
  junction.uuid = uuid;
  HydraulicSimulationStatus status = readNodeValue(project_, index, EN_ELEVATION, junction.elevation_m,
                                                   E::EntityType::Junction, QStringLiteral("EN_ELEVATION"));
  if (!status.success) {
    return status;
  }
  int count = 0;
  status = fail(EN_getnumdemands(ph_, index, &count), "EN_getnumdemands",
                "Failed to read EPANET junction demand categories", E::EntityType::Junction);
  if (!status.success) {
    return status;
  }
  // The toolkit gives every junction one category; only the file tells whether it was written.
  if (count == 1 && !refs_.junctionIdsWithSourceDemand.contains(id)) {
    // With no categories the loop below is skipped and the junction keeps an empty demand list. A
    // junction with two or more categories keeps them whether or not its ID is in the set, since
    // the toolkit adds no more than one by itself.
    count = 0;
  }
  // Demand categories are numbered from 1, like the nodes.
  for (int d = 1; d <= count; ++d) {
    HydraulicDemand demand;
    status = fail(EN_getbasedemand(ph_, index, d, &demand.base_demand_m3_per_h), "EN_getbasedemand",
                  "Failed to read EPANET junction base demand", E::EntityType::Junction);
    if (!status.success) {
      return status;
    }
    char name[EN_MAXID + 1] = {};
    status = fail(EN_getdemandname(ph_, index, d, name), "EN_getdemandname",
                  "Failed to read EPANET junction demand category name", E::EntityType::Junction);
    if (!status.success) {
      return status;
    }
    demand.category_name = toolkitText(name, EN_MAXID + 1);
    int pattern = 0;
    status = fail(EN_getdemandpattern(ph_, index, d, &pattern), "EN_getdemandpattern",
                  "Failed to read EPANET junction demand pattern reference", E::EntityType::Junction);
    if (!status.success) {
      return status;
    }
    if (pattern > 0) {
      // A pattern that is set but unknown fails the import; going on without it would silently
      // turn a varying demand into a constant one.
      if (!refs_.patternUuidByIndex.contains(pattern)) {
        return unresolved(E::EntityType::Pattern, id,
                          QStringLiteral("Could not resolve imported junction demand pattern"), uuid);
      }
      demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
      demand.pattern_uuid = refs_.patternUuidByIndex.value(pattern);
    } else if (!net_.options_hydraulic.default_demand_pattern_uuid.isNull()) {
      // Pattern index 0 means the category names no pattern, and the default pattern then applies.
      // The reference is written into the demand itself, so a later change of the network's
      // default does not reach it. Without a default pattern the demand keeps the mode it was
      // constructed with.
      demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
      demand.pattern_uuid = net_.options_hydraulic.default_demand_pattern_uuid;
    }
    junction.demands.append(demand);
  }
  status = readNodeValue(project_, index, EN_EMITTER, junction.emitter.coefficient, E::EntityType::Junction,
                         QStringLiteral("EN_EMITTER"));
  if (!status.success) {
    return status;
  }
  junction.emitter.pressure_exponent = emitterExponent;
  // Appended only after the last read has succeeded, so the list never holds a half-filled
  // junction. The other node and link methods do the same.
  net_.nodes_junctions.append(junction);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::reservoir(int index, const QString& id, const QUuid& uuid) {
  HydraulicNodeReservoir reservoir;
  reservoir.id = id;
  reservoir.uuid = uuid;
  double pattern = 0.0;
  ValueReader read(project_, index, E::EntityType::Reservoir, false);
  // For a reservoir the toolkit returns the hydraulic head under EN_ELEVATION, so the value goes
  // to the head field and not to a ground level.
  read(EN_ELEVATION, "EN_ELEVATION", reservoir.hydraulic_head_m)(EN_PATTERN, "EN_PATTERN", pattern);
  if (!read.status().success) {
    return read.status();
  }
  const int p = rounded(pattern);
  // Index 0 means a constant head and leaves the pattern fields at their defaults.
  if (p > 0) {
    if (!refs_.patternUuidByIndex.contains(p)) {
      return unresolved(E::EntityType::Pattern, id,
                        QStringLiteral("Could not resolve imported reservoir head pattern"), uuid);
    }
    reservoir.head_pattern_mode = HydraulicTimePatternMode::TimePattern;
    reservoir.head_pattern_uuid = refs_.patternUuidByIndex.value(p);
  }
  net_.nodes_reservoirs.append(reservoir);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::tank(int index, const QString& id, const QUuid& uuid) {
  HydraulicNodeTank tank;
  tank.id = id;
  tank.uuid = uuid;
  double curve = 0.0;
  double overflow = 0.0;
  ValueReader read(project_, index, E::EntityType::Tank, false);
  // The curve index and the overflow flag also arrive as doubles and are converted below, once the
  // whole chain has succeeded.
  read(EN_ELEVATION, "EN_ELEVATION", tank.bottom_elevation_m)(
      EN_TANKLEVEL, "EN_TANKLEVEL", tank.water_level_initial_m)(EN_MINLEVEL, "EN_MINLEVEL",
                                                                tank.water_level_minimum_m)(
      EN_MAXLEVEL, "EN_MAXLEVEL", tank.water_level_maximum_m)(EN_TANKDIAM, "EN_TANKDIAM", tank.diameter_m)(
      EN_MINVOLUME, "EN_MINVOLUME", tank.minimum_volume_m3)(
      EN_MAXVOLUME, "EN_MAXVOLUME", tank.volume_at_maximum_level_m3)(EN_VOLCURVE, "EN_VOLCURVE", curve)(
      EN_CANOVERFLOW, "EN_CANOVERFLOW", overflow);
  if (!read.status().success) {
    return read.status();
  }
  // The area is derived from the diameter as pi d² / 4 and must be set after the read: a diameter
  // of 10 m gives about 78.54 m².
  tank.cross_section_area_m2 = kPi * tank.diameter_m * tank.diameter_m * 0.25;
  // Only 1 means yes; any other value, including the -1 for a number that could not be converted,
  // gives false.
  tank.can_overflow = rounded(overflow) == 1;
  const int c = rounded(curve);
  if (c > 0) {
    // A curve of another type counts as unresolved. If index 3 is a pump curve, curveOfType
    // returns null and the import stops.
    tank.volume_curve_uuid = curveOfType(refs_, c, EN_VOLUME_CURVE);
    if (tank.volume_curve_uuid.isNull()) {
      return unresolved(E::EntityType::Curve, id,
                        QStringLiteral("Could not resolve imported tank volume curve"), uuid);
    }
    tank.geometry_input_type = HydraulicNodeTankGeometryInputType::VolumeCurve;
  }
  // Mixing and reaction data are not read in this method; the tank starts with a mixing fraction
  // of 1 and a first-order bulk reaction.
  tank.mixing_fraction = 1.0;
  tank.bulk_reaction.order = 1.0;
  net_.nodes_tanks.append(tank);
  return makeEpanetSuccess();
}

// `from` and `to` are written only on success. The entity selects the wording of the messages as
// well as the type reported.
HydraulicSimulationStatus TopologyImporter::endpoints(int index, ImportEntity entity, const QString& id,
                                                      const QUuid& uuid, QUuid& from, QUuid& to) {
  static const char* const kReadMessages[] = {"Failed to read EPANET pipe endpoints",
                                              "Failed to read EPANET pump endpoints",
                                              "Failed to read EPANET valve endpoints"};
  static const char* const kResolveMessages[] = {"Could not resolve imported EPANET pipe endpoint",
                                                 "Could not resolve imported EPANET pump endpoint",
                                                 "Could not resolve imported EPANET valve endpoint"};
  // Anything other than a pipe or a pump gets the valve messages, and the number indexes both
  // tables, so their entries must stay in the order pipe, pump, valve.
  const int kind = entity == E::EntityType::Pipe ? 0 : entity == E::EntityType::Pump ? 1 : 2;
  int n1 = 0;
  int n2 = 0;
  const HydraulicSimulationStatus status =
      fail(EN_getlinknodes(ph_, index, &n1, &n2), "EN_getlinknodes", kReadMessages[kind], entity);
  if (!status.success) {
    return status;
  }
  if (!refs_.nodeUuidByIndex.contains(n1) || !refs_.nodeUuidByIndex.contains(n2)) {
    return unresolved(entity, id, QLatin1String(kResolveMessages[kind]), uuid);
  }
  // The order of the two ends must be kept: the toolkit counts flow as positive from the first
  // node to the second, and check valves, pumps and control valves depend on that direction.
  from = refs_.nodeUuidByIndex.value(n1);
  to = refs_.nodeUuidByIndex.value(n2);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::pipe(int index, int type, const QString& id, const QUuid& uuid) {
  HydraulicLinkPipe pipe;
  pipe.id = id;
  pipe.uuid = uuid;
  HydraulicSimulationStatus status =
      endpoints(index, E::EntityType::Pipe, id, uuid, pipe.node_uuid_from, pipe.node_uuid_to);
  if (!status.success) {
    return status;
  }
  double length = 0.0;
  double roughness = 0.0;
  double initialStatus = 0.0;
  ValueReader read(project_, index, E::EntityType::Pipe, true);
  read(EN_LENGTH, "EN_LENGTH", length)(EN_DIAMETER, "EN_DIAMETER", pipe.diameter_mm)(
      EN_ROUGHNESS, "EN_ROUGHNESS", roughness)(EN_MINORLOSS, "EN_MINORLOSS", pipe.minor_loss_coefficient)(
      EN_INITSTATUS, "EN_INITSTATUS", initialStatus)(EN_LEAK_AREA, "EN_LEAK_AREA",
                                                     pipe.leak_area_mm2_per_100m)(
      EN_LEAK_EXPAN, "EN_LEAK_EXPAN", pipe.leak_area_expansion_per_pressure_head_mm2_per_m);
  if (!read.status().success) {
    return read.status();
  }
  pipe.length_measured_m = length;
  // The toolkit has a single roughness number whose meaning depends on the head-loss formula, so
  // the options must be imported before the pipes. A value of 130 under Hazen-Williams goes to
  // that field alone; the other two keep their defaults.
  switch (net_.options_hydraulic.headloss_formula) {
    case HydraulicHeadlossFormula::DarcyWeisbach:
      pipe.roughness_darcy_weisbach_mm = roughness;
      break;
    case HydraulicHeadlossFormula::ChezyManning:
      pipe.roughness_chezy_manning = roughness;
      break;
    default:
      pipe.roughness_hazen_williams = roughness;
      break;
  }
  if (type == EN_CVPIPE) {
    // The check valve comes from the link type and takes precedence, so the initial status that
    // was read is not looked at.
    pipe.initial_status = HydraulicLinkPipeInitialStatus::CheckValve;
  } else {
    const int s = rounded(initialStatus);
    // Pipes accept closed (0) and open (1) only. The -1 from rounded() is refused here too, rather
    // than being taken for closed.
    if (s != 0 && s != 1) {
      return importFailure(E::EntityType::Pipe, id,
                           QStringLiteral("EPANET returned an unsupported initial pipe status"), uuid);
    }
    pipe.initial_status =
        s == 1 ? HydraulicLinkPipeInitialStatus::Open : HydraulicLinkPipeInitialStatus::Closed;
  }
  pipe.bulk_reaction.order = 1.0;
  pipe.wall_reaction.order = 1.0;
  net_.links_pipes.append(pipe);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::pump(int index, const QString& id, const QUuid& uuid) {
  HydraulicLinkPump pump;
  pump.id = id;
  pump.uuid = uuid;
  HydraulicSimulationStatus status =
      endpoints(index, E::EntityType::Pump, id, uuid, pump.node_uuid_from, pump.node_uuid_to);
  if (!status.success) {
    return status;
  }
  double power = 0.0;
  double headCurve = 0.0;
  double setting = 0.0;
  double initialStatus = 0.0;
  double speedPattern = 0.0;
  double efficiencyCurve = 0.0;
  double price = 0.0;
  double pricePattern = 0.0;
  ValueReader read(project_, index, E::EntityType::Pump, true);
  read(EN_PUMP_POWER, "EN_PUMP_POWER", power)(EN_PUMP_HCURVE, "EN_PUMP_HCURVE", headCurve)(
      EN_INITSETTING, "EN_INITSETTING", setting)(EN_INITSTATUS, "EN_INITSTATUS", initialStatus)(
      EN_LINKPATTERN, "EN_LINKPATTERN", speedPattern)(EN_PUMP_ECURVE, "EN_PUMP_ECURVE", efficiencyCurve)(
      EN_PUMP_ECOST, "EN_PUMP_ECOST", price)(EN_PUMP_EPAT, "EN_PUMP_EPAT", pricePattern);
  if (!read.status().success) {
    return read.status();
  }
  // A positive power settles the definition, and the head curve is then not examined. Otherwise a
  // head curve is required: index 0 gives a null UUID and fails the import below.
  if (power > 0.0) {
    pump.definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
    pump.constant_power_kw = power;
  } else {
    pump.head_curve_uuid = curveOfType(refs_, rounded(headCurve), EN_PUMP_CURVE);
    if (pump.head_curve_uuid.isNull()) {
      return unresolved(E::EntityType::Curve, id,
                        QStringLiteral("Could not resolve imported pump head curve"), uuid);
    }
    QList<HydraulicCurvePumpHeadPoint> points;
    // curveOfType gives only the UUID, while the definition type depends on the curve's points, so
    // they are looked up among the head curves already imported.
    for (const HydraulicCurvePumpHead& curve : net_.curves_pump_head) {
      if (curve.uuid == pump.head_curve_uuid) {
        points = curve.points;
      }
    }
    if (points.isEmpty()) {
      return importFailure(E::EntityType::Pump, id,
                           QStringLiteral("Imported pump head curve has an unsupported point count"), uuid);
    }
    pump.definition_type = model::pumpDefinitionForHeadCurve(points);
  }
  // The speed recorded from the source file under the pump's ID wins, and the toolkit's initial
  // setting is only the fallback. With 0.9 recorded and 0 from the toolkit, the pump gets 0.9.
  pump.initial_speed_ratio = refs_.sourcePumpSpeedById.value(id, setting);
  const int s = rounded(initialStatus);
  if (s != 0 && s != 1) {
    return importFailure(E::EntityType::Pump, id,
                         QStringLiteral("EPANET returned an unsupported initial pump status"), uuid);
  }
  pump.initial_status = s == 1 ? HydraulicLinkPumpInitialStatus::On : HydraulicLinkPumpInitialStatus::Off;
  const int sp = rounded(speedPattern);
  if (sp > 0) {
    if (!refs_.patternUuidByIndex.contains(sp)) {
      return unresolved(E::EntityType::Pattern, id,
                        QStringLiteral("Could not resolve imported pump speed pattern"), uuid);
    }
    pump.speed_pattern_uuid = refs_.patternUuidByIndex.value(sp);
  }
  const int ec = rounded(efficiencyCurve);
  if (ec > 0) {
    // As with the tank curve, index 0 is allowed and means none, but an index that is set must
    // lead to a curve of the right type.
    pump.efficiency_curve_uuid = curveOfType(refs_, ec, EN_EFFIC_CURVE);
    if (pump.efficiency_curve_uuid.isNull()) {
      return unresolved(E::EntityType::Curve, id,
                        QStringLiteral("Could not resolve imported pump efficiency curve"), uuid);
    }
    pump.efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Curve;
  }
  // Set for pumps with an efficiency curve as well; efficiency_input_type is what marks the curve
  // as the input.
  pump.constant_efficiency_percent = 75.0;
  const int pp = rounded(pricePattern);
  if (pp > 0) {
    if (!refs_.patternUuidByIndex.contains(pp)) {
      return unresolved(E::EntityType::Pattern, id,
                        QStringLiteral("Could not resolve imported pump energy-price pattern"), uuid);
    }
    // The pump's own price goes first, and the global price stands in when it is zero. With a pump
    // price of 0, a global price of 0.12 and a pattern, the pump gets 0.12 and the pattern. The
    // price is copied, so a later change of the global one does not follow.
    const double effective = price > 0.0 ? price : net_.options_energy.global_energy_price_per_kw_h;
    if (effective > 0.0) {
      pump.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Pattern;
      pump.energy_price_per_kw_h = effective;
      pump.price_pattern_uuid = refs_.patternUuidByIndex.value(pp);
    } else {
      // A pattern multiplies the base price, so with a base of zero it has nothing to act on. The
      // import goes on with a warning, and the pump's price fields keep their defaults.
      appendImportWarning(
          result_,
          QStringLiteral("Pump %1 has an energy-price pattern with zero effective base price; the "
                         "no-effect pattern was omitted.")
              .arg(id),
          E::EntityType::Pump);
    }
  } else if (price > 0.0) {
    // A price without a pattern is constant. With neither, the price fields are left as
    // constructed and the global price is not copied in.
    pump.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Constant;
    pump.energy_price_per_kw_h = price;
  }
  net_.links_pumps.append(pump);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus TopologyImporter::valve(int index, int type, const QString& id, const QUuid& uuid) {
  HydraulicLinkValve valve;
  valve.id = id;
  valve.uuid = uuid;
  HydraulicSimulationStatus status =
      endpoints(index, E::EntityType::Valve, id, uuid, valve.node_uuid_from, valve.node_uuid_to);
  if (!status.success) {
    return status;
  }
  double setting = 0.0;
  double initialStatus = 0.0;
  ValueReader read(project_, index, E::EntityType::Valve, true);
  read(EN_DIAMETER, "EN_DIAMETER", valve.diameter_mm)(
      EN_MINORLOSS, "EN_MINORLOSS", valve.minor_loss_coefficient)(EN_INITSETTING, "EN_INITSETTING", setting)(
      EN_INITSTATUS, "EN_INITSTATUS", initialStatus);
  if (!read.status().success) {
    return read.status();
  }
  // The one setting number has a different unit for each type, so it goes to a different field: 50
  // is a head of 50 m for a PRV, 50 m³/h for an FCV and 50 percent for a PCV. A GPV takes no
  // setting, as its behaviour comes from the curve read below.
  switch (type) {
    case EN_PRV:
      valve.type = HydraulicLinkValveType::PRV;
      valve.setting_pressure_head_m = setting;
      break;
    case EN_PSV:
      valve.type = HydraulicLinkValveType::PSV;
      valve.setting_pressure_head_m = setting;
      break;
    case EN_PBV:
      valve.type = HydraulicLinkValveType::PBV;
      valve.setting_pressure_head_m = setting;
      break;
    case EN_FCV:
      valve.type = HydraulicLinkValveType::FCV;
      valve.setting_flow_m3_per_h = setting;
      break;
    case EN_TCV:
      valve.type = HydraulicLinkValveType::TCV;
      valve.setting_loss_coefficient = setting;
      break;
    case EN_GPV:
      valve.type = HydraulicLinkValveType::GPV;
      break;
    // Only EN_PCV arrives here, because run() passes no type outside the valve range and the
    // others have their own cases.
    default:
      valve.type = HydraulicLinkValveType::PCV;
      valve.setting_position_percent = setting;
      break;
  }
  const int s = rounded(initialStatus);
  // Unlike pipes and pumps, valves have a third state, 2 for active, in which the valve works to
  // its setting instead of being held open or closed.
  if (s < 0 || s > 2) {
    return importFailure(E::EntityType::Valve, id,
                         QStringLiteral("EPANET returned an unsupported initial valve status"), uuid);
  }
  valve.initial_status = s == 2   ? HydraulicLinkValveInitialStatus::Active
                         : s == 1 ? HydraulicLinkValveInitialStatus::Open
                                  : HydraulicLinkValveInitialStatus::Closed;
  if (type == EN_GPV) {
    double curve = 0.0;
    status = readLinkValue(project_, index, EN_GPV_CURVE, curve, E::EntityType::Valve,
                           QStringLiteral("EN_GPV_CURVE"));
    if (!status.success) {
      return status;
    }
    // A GPV cannot do without its curve: index 0 gives a null UUID and is reported as unresolved,
    // just like a curve of the wrong type.
    valve.head_loss_curve_uuid = curveOfType(refs_, rounded(curve), EN_HLOSS_CURVE);
    if (valve.head_loss_curve_uuid.isNull()) {
      return unresolved(E::EntityType::Curve, id,
                        QStringLiteral("Could not resolve imported GPV head-loss curve"), uuid);
    }
  } else if (type == EN_PCV) {
    double curve = 0.0;
    status = readLinkValue(project_, index, EN_PCV_CURVE, curve, E::EntityType::Valve,
                           QStringLiteral("EN_PCV_CURVE"));
    if (!status.success) {
      return status;
    }
    const int c = rounded(curve);
    // For a PCV the curve is optional. Index 0 leaves the UUID null without an error, and only an
    // index that is set but does not lead to a valve curve fails.
    if (c > 0) {
      valve.characteristic_curve_uuid = curveOfType(refs_, c, EN_VALVE_CURVE);
      if (valve.characteristic_curve_uuid.isNull()) {
        return unresolved(E::EntityType::Curve, id,
                          QStringLiteral("Could not resolve imported PCV characteristic curve"), uuid);
      }
    }
  }
  net_.links_valves.append(valve);
  return makeEpanetSuccess();
}

}  // namespace

// The importer exists only for this call, so the references it holds cannot outlive their objects.
// On failure the result and the reference maps may be partly filled, so the caller has to check
// the status before using them.
HydraulicSimulationStatus importCoreTopology(EpanetProject& project, EpanetResultImport& result,
                                             ImportReferences& references) {
  return TopologyImporter(project, result, references).run();
}

}  // namespace velto::simulation
