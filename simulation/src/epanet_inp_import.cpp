#include <velto/simulation/epanet_inp_import.h>

#include "epanet_diagnostic_helpers.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// Horsepower to kilowatts.
constexpr double kKilowattsPerHorsepower = 0.7457;
// Feet to metres.
constexpr double kMetresPerFoot = 0.3048;
// The extent of the box into which the source coordinates are placed, in degrees.
constexpr double kMapBoxDegrees = 0.1;

// Reads one file's elements through the toolkit into a network. Every read stops the import at
// its first toolkit error; the status then names the call that failed.
class InpReader {
public:
  InpReader(EpanetProject& project, EpanetResultImport& result)
      : project_(project), ph_(project.handle()), result_(result), net_(result.network) {}

  HydraulicSimulationStatus read();

private:
  HydraulicSimulationStatus check(int code, const char* call, E::EntityType type, const QString& id) {
    if (code == 0) {
      return makeEpanetSuccess();
    }
    return processEpanetReturnCode(project_, code, E::Stage::ReadInput, E::Operation::ReadInput,
                                   QString::fromLatin1(call), type, id,
                                   QStringLiteral("Failed to read the EPANET input file"));
  }

  // Getters whose failure ends the import: the first error is kept, later reads are skipped.
  double option(int code) { return value(EN_getoption(ph_, code, &scratch_), "EN_getoption"); }
  double nodeValue(int index, int code) {
    return value(EN_getnodevalue(ph_, index, code, &scratch_), "EN_getnodevalue");
  }
  double linkValue(int index, int code) {
    return value(EN_getlinkvalue(ph_, index, code, &scratch_), "EN_getlinkvalue");
  }
  quint64 timeParameter(int code);
  double value(int code, const char* call) {
    note(code, call);
    return scratch_;
  }
  void note(int code, const char* call) {
    if (code == 0 || !failure_.success) {
      return;
    }
    failure_ = check(code, call, E::EntityType::Project, QString());
  }
  QString nodeId(int index);
  QString linkId(int index);

  void normalizePumpPower(bool siSource);
  void setWallCoefficientUnits(bool siSource);
  void readRoot();
  void readPatterns();
  void readCurves();
  void readNodes();
  void readJunction(int index);
  void readReservoir(int index);
  void readTank(int index);
  void readLinks();
  void readPipe(int index, int type);
  void readPump(int index);
  void readValve(int index, int type);
  void readControls();
  void readQualityAnalysis();
  void placeCoordinates();

  HydraulicNodeQualitySource qualitySource(int index);
  QUuid patternUuid(int index) const { return index > 0 ? patterns_.value(index) : QUuid(); }
  QUuid curveUuid(int index, int kind);
  QUuid nodeUuid(int index) const { return nodes_.value(index); }

  EpanetProject& project_;
  EN_Project ph_;
  EpanetResultImport& result_;
  NetworkHydraulic& net_;
  HydraulicSimulationStatus failure_ = makeEpanetSuccess();
  double scratch_ = 0.0;
  double wallCoefficientToMetric_ = 1.0;
  int qualityType_ = EN_NONE;
  QHash<int, QUuid> patterns_;
  QHash<int, QUuid> nodes_;
  QHash<int, QUuid> links_;
  QHash<int, int> nodeTypes_;
  QHash<int, int> linkTypes_;
  QHash<int, std::array<QUuid, 6>> curves_;  // by toolkit curve index, one UUID per curve kind
  QHash<QUuid, std::pair<double, double>> sourcePoints_;
  QHash<QUuid, QList<std::pair<double, double>>> sourceVertices_;
};

quint64 InpReader::timeParameter(int code) {
  long v = 0;
  note(EN_gettimeparam(ph_, code, &v), "EN_gettimeparam");
  return v > 0 ? static_cast<quint64>(v) : 0;
}

QString InpReader::nodeId(int index) {
  char id[EN_MAXID + 1] = {};
  note(EN_getnodeid(ph_, index, id), "EN_getnodeid");
  return QString::fromUtf8(id);
}

QString InpReader::linkId(int index) {
  char id[EN_MAXID + 1] = {};
  note(EN_getlinkid(ph_, index, id), "EN_getlinkid");
  return QString::fromUtf8(id);
}

void InpReader::readRoot() {
  char lines[3][EN_MAXMSG + 1] = {};
  note(EN_gettitle(ph_, lines[0], lines[1], lines[2]), "EN_gettitle");
  net_.title_line_1 = QString::fromUtf8(lines[0]);
  net_.title_line_2 = QString::fromUtf8(lines[1]);
  net_.title_line_3 = QString::fromUtf8(lines[2]);
  net_.duration_s = timeParameter(EN_DURATION);
  net_.timestep_hydraulic_s = timeParameter(EN_HYDSTEP);
  net_.timestep_quality_s = timeParameter(EN_QUALSTEP);
  net_.timestep_pattern_s = timeParameter(EN_PATTERNSTEP);
  net_.start_pattern_s = timeParameter(EN_PATTERNSTART);
  net_.timestep_report_s = timeParameter(EN_REPORTSTEP);
  net_.start_report_s = timeParameter(EN_REPORTSTART);
  net_.timestep_rule_s = timeParameter(EN_RULESTEP);
  net_.start_time_of_day_s = timeParameter(EN_STARTTIME);
  net_.report_statistic = static_cast<HydraulicReportStatistic>(timeParameter(EN_STATISTIC));

  HydraulicSolverOptions& h = net_.options_hydraulic;
  h.headloss_formula = static_cast<HydraulicHeadlossFormula>(std::lround(option(EN_HEADLOSSFORM)));
  int model = 0;
  note(EN_getdemandmodel(ph_, &model, &h.minimum_pressure_head_m, &h.required_pressure_head_m,
                         &h.pressure_exponent),
       "EN_getdemandmodel");
  h.demand_model = static_cast<HydraulicDemandModel>(model);
  h.maximum_trials = static_cast<qint32>(option(EN_TRIALS));
  h.accuracy = option(EN_ACCURACY);
  const double unbalanced = option(EN_UNBALANCED);
  h.unbalanced_action =
      unbalanced < 0 ? HydraulicUnbalancedAction::Stop : HydraulicUnbalancedAction::Continue;
  h.unbalanced_extra_trials = unbalanced < 0 ? 0 : static_cast<qint32>(unbalanced);
  h.check_frequency = static_cast<qint32>(option(EN_CHECKFREQ));
  h.maximum_check = static_cast<qint32>(option(EN_MAXCHECK));
  h.damping_limit = option(EN_DAMPLIMIT);
  h.maximum_head_error_m = option(EN_HEADERROR);
  h.maximum_flow_change_m3_per_h = option(EN_FLOWCHANGE);
  h.demand_multiplier = option(EN_DEMANDMULT);
  h.default_demand_pattern_uuid = patternUuid(static_cast<int>(option(EN_DEMANDPATTERN)));
  h.emitter_backflow_allowed = option(EN_EMITBACKFLOW) != 0.0;
  h.specific_gravity = option(EN_SP_GRAVITY);
  h.relative_viscosity = option(EN_SP_VISCOS);

  PumpEnergyOptions& energy = net_.options_energy;
  energy.global_pump_efficiency_percent = option(EN_GLOBALEFFIC);
  energy.global_energy_price_per_kw_h = option(EN_GLOBALPRICE);
  energy.global_energy_price_pattern_uuid = patternUuid(static_cast<int>(option(EN_GLOBALPATTERN)));
  energy.demand_charge_per_kw = option(EN_DEMANDCHARGE);

  // Each pipe and tank carries its own reaction coefficient (below); only orders are global.
  WaterQualityReactionOptions& reactions = net_.options_reaction;
  reactions.global_pipe_bulk_reaction.order = option(EN_BULKORDER);
  reactions.global_pipe_wall_reaction.order = option(EN_WALLORDER);
  reactions.global_tank_bulk_reaction.order = option(EN_TANKORDER);
  reactions.limiting_concentration_mg_per_l = option(EN_CONCENLIMIT);

  const int statusLevel = static_cast<int>(std::lround(option(EN_STATUS_REPORT)));
  net_.options_report.status = static_cast<HydraulicSimulationReportStatus>(std::clamp(statusLevel, 0, 2));
  // The toolkit's own default: no per-element tables in the report.
  net_.options_report.selection_nodes.mode = HydraulicSimulationReportSelectionMode::None;
  net_.options_report.selection_links.mode = HydraulicSimulationReportSelectionMode::None;
}

void InpReader::readPatterns() {
  int count = 0;
  note(EN_getcount(ph_, EN_PATCOUNT, &count), "EN_getcount");
  for (int i = 1; i <= count && failure_.success; ++i) {
    HydraulicPatternTime pattern;
    char id[EN_MAXID + 1] = {};
    note(EN_getpatternid(ph_, i, id), "EN_getpatternid");
    pattern.id = QString::fromUtf8(id);
    pattern.uuid = QUuid::createUuid();
    int length = 0;
    note(EN_getpatternlen(ph_, i, &length), "EN_getpatternlen");
    for (int k = 1; k <= length && failure_.success; ++k) {
      double factor = 0.0;
      note(EN_getpatternvalue(ph_, i, k, &factor), "EN_getpatternvalue");
      pattern.multipliers.append(factor);
    }
    patterns_.insert(i, pattern.uuid);
    net_.patterns_time.append(pattern);
  }
}

// Curves enter the network by what uses them; a curve nothing uses keeps its declared kind.
void InpReader::readCurves() {
  int count = 0;
  note(EN_getcount(ph_, EN_CURVECOUNT, &count), "EN_getcount");
  for (int i = 1; i <= count; ++i) {
    curves_.insert(i, {});
  }
}

template <typename Curve>
void appendCurve(QList<Curve>& list, EN_Project ph, int index, const QUuid& uuid) {
  using Point = typename decltype(Curve::points)::value_type;
  Curve curve;
  char id[EN_MAXID + 1] = {};
  EN_getcurveid(ph, index, id);
  curve.id = QString::fromUtf8(id);
  curve.uuid = uuid;
  int length = 0;
  EN_getcurvelen(ph, index, &length);
  for (int k = 1; k <= length; ++k) {
    double x = 0.0;
    double y = 0.0;
    EN_getcurvevalue(ph, index, k, &x, &y);
    curve.points.append(Point{x, y});
  }
  list.append(curve);
}

QUuid InpReader::curveUuid(int index, int kind) {
  auto it = curves_.find(index);
  if (index <= 0 || it == curves_.end()) {
    return {};
  }
  QUuid& uuid = (*it)[static_cast<std::size_t>(kind)];
  if (!uuid.isNull()) {
    return uuid;
  }
  uuid = QUuid::createUuid();
  switch (kind) {
    case EN_VOLUME_CURVE:
      appendCurve(net_.curves_tank_volume, ph_, index, uuid);
      break;
    case EN_PUMP_CURVE:
      appendCurve(net_.curves_pump_head, ph_, index, uuid);
      break;
    case EN_EFFIC_CURVE:
      appendCurve(net_.curves_pump_efficiency, ph_, index, uuid);
      break;
    case EN_HLOSS_CURVE:
      appendCurve(net_.curves_valve_headloss, ph_, index, uuid);
      break;
    case EN_VALVE_CURVE:
      appendCurve(net_.curves_valve_characteristic, ph_, index, uuid);
      break;
    default:
      appendCurve(net_.curves_generic, ph_, index, uuid);
      break;
  }
  return uuid;
}

HydraulicNodeQualitySource InpReader::qualitySource(int index) {
  HydraulicNodeQualitySource source;
  double type = 0.0;
  // 240: the node has no source.
  if (EN_getnodevalue(ph_, index, EN_SOURCETYPE, &type) != 0) {
    return source;
  }
  const double strength = nodeValue(index, EN_SOURCEQUAL);
  switch (static_cast<int>(type)) {
    case EN_CONCEN:
      source.type = HydraulicNodeQualitySourceType::Concentration;
      break;
    case EN_MASS:
      source.type = HydraulicNodeQualitySourceType::MassBooster;
      break;
    case EN_SETPOINT:
      source.type = HydraulicNodeQualitySourceType::SetpointBooster;
      break;
    default:
      source.type = HydraulicNodeQualitySourceType::FlowPacedBooster;
      break;
  }
  if (source.type == HydraulicNodeQualitySourceType::MassBooster) {
    source.chemical_mass_flow_mg_per_min = strength;
  } else {
    source.chemical_concentration_mg_per_l = strength;
  }
  source.pattern_uuid = patternUuid(static_cast<int>(nodeValue(index, EN_SOURCEPAT)));
  return source;
}

void InpReader::readJunction(int index) {
  HydraulicNodeJunction junction;
  junction.id = nodeId(index);
  junction.uuid = nodes_.value(index);
  junction.elevation_m = nodeValue(index, EN_ELEVATION);
  int demands = 0;
  note(EN_getnumdemands(ph_, index, &demands), "EN_getnumdemands");
  for (int d = 1; d <= demands && failure_.success; ++d) {
    HydraulicDemand demand;
    note(EN_getbasedemand(ph_, index, d, &demand.base_demand_m3_per_h), "EN_getbasedemand");
    int pattern = 0;
    note(EN_getdemandpattern(ph_, index, d, &pattern), "EN_getdemandpattern");
    // A demand without its own pattern follows the file's default pattern; the model names that
    // pattern, since a constant demand stays constant there.
    demand.pattern_uuid =
        pattern > 0 ? patternUuid(pattern) : net_.options_hydraulic.default_demand_pattern_uuid;
    demand.pattern_mode = demand.pattern_uuid.isNull() ? HydraulicTimePatternMode::Constant
                                                       : HydraulicTimePatternMode::TimePattern;
    char name[EN_MAXID + 2] = {};
    if (EN_getdemandname(ph_, index, d, name) == 0) {
      demand.category_name = QString::fromUtf8(name);
    }
    junction.demands.append(demand);
  }
  junction.emitter.coefficient = nodeValue(index, EN_EMITTER);
  junction.emitter.pressure_exponent = option(EN_EMITEXPON);
  junction.initial_chemical_concentration_mg_per_l = nodeValue(index, EN_INITQUAL);
  junction.initial_water_age_h = junction.initial_chemical_concentration_mg_per_l;
  junction.quality_source = qualitySource(index);
  net_.nodes_junctions.append(junction);
}

void InpReader::readReservoir(int index) {
  HydraulicNodeReservoir reservoir;
  reservoir.id = nodeId(index);
  reservoir.uuid = nodes_.value(index);
  reservoir.hydraulic_head_m = nodeValue(index, EN_ELEVATION);
  reservoir.head_pattern_uuid = patternUuid(static_cast<int>(nodeValue(index, EN_PATTERN)));
  reservoir.head_pattern_mode = reservoir.head_pattern_uuid.isNull() ? HydraulicTimePatternMode::Constant
                                                                     : HydraulicTimePatternMode::TimePattern;
  reservoir.initial_chemical_concentration_mg_per_l = nodeValue(index, EN_INITQUAL);
  reservoir.initial_water_age_h = reservoir.initial_chemical_concentration_mg_per_l;
  reservoir.quality_source = qualitySource(index);
  net_.nodes_reservoirs.append(reservoir);
}

void InpReader::readTank(int index) {
  HydraulicNodeTank tank;
  tank.id = nodeId(index);
  tank.uuid = nodes_.value(index);
  tank.bottom_elevation_m = nodeValue(index, EN_ELEVATION);
  tank.water_level_initial_m = nodeValue(index, EN_TANKLEVEL);
  tank.water_level_minimum_m = nodeValue(index, EN_MINLEVEL);
  tank.water_level_maximum_m = nodeValue(index, EN_MAXLEVEL);
  tank.diameter_m = nodeValue(index, EN_TANKDIAM);
  tank.minimum_volume_m3 = nodeValue(index, EN_MINVOLUME);
  tank.volume_curve_uuid = curveUuid(static_cast<int>(nodeValue(index, EN_VOLCURVE)), EN_VOLUME_CURVE);
  tank.geometry_input_type = tank.volume_curve_uuid.isNull()
                                 ? HydraulicNodeTankGeometryInputType::Cylindrical
                                 : HydraulicNodeTankGeometryInputType::VolumeCurve;
  tank.can_overflow = nodeValue(index, EN_CANOVERFLOW) != 0.0;
  tank.initial_chemical_concentration_mg_per_l = nodeValue(index, EN_INITQUAL);
  tank.initial_water_age_h = tank.initial_chemical_concentration_mg_per_l;
  tank.quality_source = qualitySource(index);
  tank.mixing_model =
      static_cast<HydraulicNodeTankMixingModel>(static_cast<int>(nodeValue(index, EN_MIXMODEL)));
  tank.mixing_fraction = nodeValue(index, EN_MIXFRACTION);
  tank.override_bulk_reaction = true;
  tank.bulk_reaction.coefficient = nodeValue(index, EN_TANK_KBULK);
  tank.bulk_reaction.order = net_.options_reaction.global_tank_bulk_reaction.order;
  net_.nodes_tanks.append(tank);
}

void InpReader::readNodes() {
  int count = 0;
  note(EN_getcount(ph_, EN_NODECOUNT, &count), "EN_getcount");
  for (int i = 1; i <= count && failure_.success; ++i) {
    int type = 0;
    note(EN_getnodetype(ph_, i, &type), "EN_getnodetype");
    nodeTypes_.insert(i, type);
    nodes_.insert(i, QUuid::createUuid());
    double x = 0.0;
    double y = 0.0;
    if (EN_getcoord(ph_, i, &x, &y) == 0) {
      sourcePoints_.insert(nodes_.value(i), {x, y});
    }
  }
  for (int i = 1; i <= count && failure_.success; ++i) {
    switch (nodeTypes_.value(i)) {
      case EN_JUNCTION:
        readJunction(i);
        break;
      case EN_RESERVOIR:
        readReservoir(i);
        break;
      default:
        readTank(i);
        break;
    }
  }
}

void InpReader::readPipe(int index, int type) {
  HydraulicLinkPipe pipe;
  pipe.id = linkId(index);
  pipe.uuid = links_.value(index);
  int from = 0;
  int to = 0;
  note(EN_getlinknodes(ph_, index, &from, &to), "EN_getlinknodes");
  pipe.node_uuid_from = nodeUuid(from);
  pipe.node_uuid_to = nodeUuid(to);
  pipe.length_calculated_m = linkValue(index, EN_LENGTH);
  pipe.length_measured_m = pipe.length_calculated_m;
  pipe.diameter_mm = linkValue(index, EN_DIAMETER);
  const double roughness = linkValue(index, EN_ROUGHNESS);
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
  pipe.minor_loss_coefficient = linkValue(index, EN_MINORLOSS);
  if (type == EN_CVPIPE) {
    pipe.initial_status = HydraulicLinkPipeInitialStatus::CheckValve;
  } else {
    pipe.initial_status = linkValue(index, EN_INITSTATUS) == 0.0 ? HydraulicLinkPipeInitialStatus::Closed
                                                                 : HydraulicLinkPipeInitialStatus::Open;
  }
  pipe.leak_area_mm2_per_100m = linkValue(index, EN_LEAK_AREA);
  pipe.leak_area_expansion_per_pressure_head_mm2_per_m = linkValue(index, EN_LEAK_EXPAN);
  pipe.override_bulk_reaction = true;
  pipe.bulk_reaction.coefficient = linkValue(index, EN_KBULK);
  pipe.bulk_reaction.order = net_.options_reaction.global_pipe_bulk_reaction.order;
  pipe.override_wall_reaction = true;
  pipe.wall_reaction.coefficient = linkValue(index, EN_KWALL) * wallCoefficientToMetric_;
  pipe.wall_reaction.order = net_.options_reaction.global_pipe_wall_reaction.order;
  net_.links_pipes.append(pipe);
}

// A change of flow units leaves each pipe's wall coefficient in the file's length units: a US
// file's first-order coefficient stays in ft/day, a zero-order one in mass/ft2/day. The model
// holds them per metre.
void InpReader::setWallCoefficientUnits(bool siSource) {
  if (siSource) {
    return;
  }
  const double order = option(EN_WALLORDER);
  wallCoefficientToMetric_ = order == 0.0 ? 1.0 / (kMetresPerFoot * kMetresPerFoot) : kMetresPerFoot;
}

// Puts each constant-power pump's power into the project in kilowatts, as the file states it.
// After the switch to metric units the toolkit still holds a US file's horsepower (a change of
// flow units does not convert pump power), and an SI file's kilowatts divided by 0.7457: like
// EPANET 2.3, the reader converts them from horsepower although they are kilowatts already, and
// EPANET 2.3's run of the file gives the pump POWER / 0.7457 kW. The model does not take that
// fault over: either way the value times 0.7457 is the file's power in kilowatts. Written back,
// it is also what a saved project keeps.
void InpReader::normalizePumpPower(bool siSource) {
  int links = 0;
  note(EN_getcount(ph_, EN_LINKCOUNT, &links), "EN_getcount(EN_LINKCOUNT)");
  for (int index = 1; index <= links && failure_.success; ++index) {
    int type = EN_PIPE;
    note(EN_getlinktype(ph_, index, &type), "EN_getlinktype");
    if (type != EN_PUMP) {
      continue;
    }
    const double power =
        value(EN_getlinkvalue(ph_, index, EN_PUMP_POWER, &scratch_), "EN_getlinkvalue(EN_PUMP_POWER)");
    if (!(power > 0.0) || !failure_.success) {
      continue;
    }
    note(EN_setlinkvalue(ph_, index, EN_PUMP_POWER, power * kKilowattsPerHorsepower),
         "EN_setlinkvalue(EN_PUMP_POWER)");
    if (siSource) {
      // The engineer's other tools may run this pump 1 / 0.7457 times stronger: say so.
      const HydraulicSimulationStatus info = makeEpanetStatus(
          E::Stage::ReadInput, E::Operation::ReadInput, E::EntityType::Pump, linkId(index),
          QStringLiteral("Constant-power pump runs at the file's POWER in kW; EPANET 2.3 runs an SI "
                         "file's POWER as POWER / 0.7457 kW"));
      appendEpanetDiagnosticIfUnique(
          result_.diagnostics, epanetDiagnosticFromStatus(info, HydraulicSimulationDiagnosticSeverity::Info));
    }
  }
}

void InpReader::readPump(int index) {
  HydraulicLinkPump pump;
  pump.id = linkId(index);
  pump.uuid = links_.value(index);
  int from = 0;
  int to = 0;
  note(EN_getlinknodes(ph_, index, &from, &to), "EN_getlinknodes");
  pump.node_uuid_from = nodeUuid(from);
  pump.node_uuid_to = nodeUuid(to);
  const double power = linkValue(index, EN_PUMP_POWER);
  if (power > 0.0) {
    pump.definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
    pump.constant_power_kw = power;
  } else {
    pump.definition_type = HydraulicLinkPumpDefinitionType::LibraryCurve;
    pump.head_curve_uuid = curveUuid(static_cast<int>(linkValue(index, EN_PUMP_HCURVE)), EN_PUMP_CURVE);
  }
  pump.initial_speed_ratio = linkValue(index, EN_INITSETTING);
  pump.initial_status = linkValue(index, EN_INITSTATUS) == 0.0 ? HydraulicLinkPumpInitialStatus::Off
                                                               : HydraulicLinkPumpInitialStatus::On;
  pump.speed_pattern_uuid = patternUuid(static_cast<int>(linkValue(index, EN_LINKPATTERN)));
  pump.efficiency_curve_uuid = curveUuid(static_cast<int>(linkValue(index, EN_PUMP_ECURVE)), EN_EFFIC_CURVE);
  if (!pump.efficiency_curve_uuid.isNull()) {
    pump.efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Curve;
  }
  const double price = linkValue(index, EN_PUMP_ECOST);
  const QUuid pricePattern = patternUuid(static_cast<int>(linkValue(index, EN_PUMP_EPAT)));
  const double globalPrice = net_.options_energy.global_energy_price_per_kw_h;
  // A pump-specific zero price cannot be represented: zero selects the global price.
  if (!pricePattern.isNull() && (price > 0.0 || globalPrice > 0.0)) {
    pump.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Pattern;
    pump.energy_price_per_kw_h = price > 0.0 ? price : globalPrice;
    pump.price_pattern_uuid = pricePattern;
  } else if (price > 0.0) {
    pump.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Constant;
    pump.energy_price_per_kw_h = price;
  }
  net_.links_pumps.append(pump);
}

void InpReader::readValve(int index, int type) {
  HydraulicLinkValve valve;
  valve.id = linkId(index);
  valve.uuid = links_.value(index);
  int from = 0;
  int to = 0;
  note(EN_getlinknodes(ph_, index, &from, &to), "EN_getlinknodes");
  valve.node_uuid_from = nodeUuid(from);
  valve.node_uuid_to = nodeUuid(to);
  valve.diameter_mm = linkValue(index, EN_DIAMETER);
  valve.minor_loss_coefficient = linkValue(index, EN_MINORLOSS);
  const double setting = linkValue(index, EN_INITSETTING);
  switch (type) {
    case EN_PRV:
    case EN_PSV:
    case EN_PBV:
      valve.type = type == EN_PRV   ? HydraulicLinkValveType::PRV
                   : type == EN_PSV ? HydraulicLinkValveType::PSV
                                    : HydraulicLinkValveType::PBV;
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
      valve.head_loss_curve_uuid =
          curveUuid(static_cast<int>(linkValue(index, EN_GPV_CURVE)), EN_HLOSS_CURVE);
      break;
    default:
      valve.type = HydraulicLinkValveType::PCV;
      valve.setting_position_percent = setting;
      valve.characteristic_curve_uuid =
          curveUuid(static_cast<int>(linkValue(index, EN_PCV_CURVE)), EN_VALVE_CURVE);
      break;
  }
  const double status = linkValue(index, EN_INITSTATUS);
  valve.initial_status = status == 0.0   ? HydraulicLinkValveInitialStatus::Closed
                         : status == 1.0 ? HydraulicLinkValveInitialStatus::Open
                                         : HydraulicLinkValveInitialStatus::Active;
  net_.links_valves.append(valve);
}

void InpReader::readLinks() {
  int count = 0;
  note(EN_getcount(ph_, EN_LINKCOUNT, &count), "EN_getcount");
  for (int i = 1; i <= count && failure_.success; ++i) {
    int type = 0;
    note(EN_getlinktype(ph_, i, &type), "EN_getlinktype");
    linkTypes_.insert(i, type);
    links_.insert(i, QUuid::createUuid());
    int vertices = 0;
    if (EN_getvertexcount(ph_, i, &vertices) == 0) {
      auto& points = sourceVertices_[links_.value(i)];
      for (int k = 1; k <= vertices; ++k) {
        double x = 0.0;
        double y = 0.0;
        if (EN_getvertex(ph_, i, k, &x, &y) == 0) {
          points.append({x, y});
        }
      }
    }
  }
  for (int i = 1; i <= count && failure_.success; ++i) {
    const int type = linkTypes_.value(i);
    if (type <= EN_PIPE) {
      readPipe(i, type);
    } else if (type == EN_PUMP) {
      readPump(i);
    } else {
      readValve(i, type);
    }
  }
}

void InpReader::readControls() {
  int count = 0;
  note(EN_getcount(ph_, EN_CONTROLCOUNT, &count), "EN_getcount");
  for (int i = 1; i <= count && failure_.success; ++i) {
    int type = 0;
    int link = 0;
    int node = 0;
    double setting = 0.0;
    double level = 0.0;
    note(EN_getcontrol(ph_, i, &type, &link, &setting, &node, &level), "EN_getcontrol");
    HydraulicControlSimple control;
    control.id = QStringLiteral("%1").arg(i);
    control.uuid = QUuid::createUuid();
    control.type = static_cast<HydraulicControlSimpleType>(type);
    control.link_uuid = links_.value(link);
    // A pump's status reads as its speed: 0 closed, 1 open.
    const bool pump = linkTypes_.value(link) == EN_PUMP;
    if (setting >= EN_SET_OPEN || (pump && setting == 1.0)) {
      control.action = HydraulicControlActionType::TurnOn;
    } else if (setting <= EN_SET_CLOSED || (pump && setting == 0.0)) {
      control.action = HydraulicControlActionType::TurnOff;
    } else {
      control.action = HydraulicControlActionType::SetSpeed;
      switch (linkTypes_.value(link)) {
        case EN_PUMP:
          control.setting.pump_speed_ratio = setting;
          break;
        case EN_FCV:
          control.setting.valve_flow_m3_per_h = setting;
          break;
        case EN_TCV:
          control.setting.valve_loss_coefficient = setting;
          break;
        case EN_PCV:
          control.setting.valve_position_percent = setting;
          break;
        default:
          control.setting.valve_pressure_head_m = setting;
          break;
      }
    }
    if (type == EN_LOWLEVEL || type == EN_HILEVEL) {
      control.trigger_node_uuid = nodeUuid(node);
      if (nodeTypes_.value(node) == EN_JUNCTION) {
        control.trigger_pressure_head_m = level;
      } else {
        control.trigger_water_level_m = level;
      }
    } else if (type == EN_TIMER) {
      control.trigger_elapsed_time_s = static_cast<quint64>(std::max(level, 0.0));
    } else {
      control.trigger_time_of_day_s = static_cast<quint64>(std::max(level, 0.0));
    }
    int enabled = 1;
    note(EN_getcontrolenabled(ph_, i, &enabled), "EN_getcontrolenabled");
    control.enabled = enabled != 0;
    net_.controls_simple.append(control);
  }
  int rules = 0;
  note(EN_getcount(ph_, EN_RULECOUNT, &rules), "EN_getcount");
  if (rules > 0) {
    HydraulicSimulationStatus warning =
        makeEpanetStatus(E::Stage::ReadInput, E::Operation::ReadInput, E::EntityType::Rule, QString(),
                         QStringLiteral("Rule-based controls of the input file were not imported"));
    appendEpanetDiagnosticIfUnique(
        result_.diagnostics,
        epanetDiagnosticFromStatus(warning, HydraulicSimulationDiagnosticSeverity::Warning));
    result_.complete = false;
  }
}

void InpReader::readQualityAnalysis() {
  char chemical[EN_MAXID + 1] = {};
  char units[EN_MAXID + 1] = {};
  int traceNode = 0;
  note(EN_getqualinfo(ph_, &qualityType_, chemical, units, &traceNode), "EN_getqualinfo");
  if (qualityType_ == EN_NONE || !failure_.success) {
    return;
  }
  WaterQualitySolverOptions analysis;
  analysis.analysis_type = static_cast<WaterQualityAnalysisType>(qualityType_);
  const double tolerance = option(EN_TOLERANCE);
  analysis.chemical_tolerance_mg_per_l = tolerance;
  analysis.water_age_tolerance_h = tolerance;
  analysis.source_trace_tolerance_percent = tolerance;
  analysis.relative_diffusivity = option(EN_SP_DIFFUS);
  if (qualityType_ == EN_CHEM) {
    analysis.chemical_name = QString::fromUtf8(chemical);
  } else if (qualityType_ == EN_TRACE) {
    analysis.source_trace_node_uuid = nodeUuid(traceNode);
  }
  result_.quality_runs.append(analysis);
}

// Keeps the drawing's shape inside a box of kMapBoxDegrees with its lower-left corner at (0, 0).
void InpReader::placeCoordinates() {
  double minX = std::numeric_limits<double>::max();
  double minY = minX;
  double maxX = std::numeric_limits<double>::lowest();
  double maxY = maxX;
  auto extend = [&](const std::pair<double, double>& p) {
    minX = std::min(minX, p.first);
    minY = std::min(minY, p.second);
    maxX = std::max(maxX, p.first);
    maxY = std::max(maxY, p.second);
  };
  for (const auto& p : sourcePoints_) {
    extend(p);
  }
  for (const auto& list : sourceVertices_) {
    for (const auto& p : list) {
      extend(p);
    }
  }
  if (minX > maxX) {
    return;
  }
  const double extent = std::max({maxX - minX, maxY - minY, 1e-12});
  const double scale = kMapBoxDegrees / extent;
  auto place = [&](const std::pair<double, double>& p) {
    CoordinateWGS84 c;
    c.longitude_deg = (p.first - minX) * scale;
    c.latitude_deg = (p.second - minY) * scale;
    return c;
  };
  auto placeNode = [&](auto& node) {
    auto it = sourcePoints_.constFind(node.uuid);
    if (it != sourcePoints_.constEnd()) {
      node.coordinate_wgs84 = place(*it);
    }
  };
  std::for_each(net_.nodes_junctions.begin(), net_.nodes_junctions.end(), placeNode);
  std::for_each(net_.nodes_reservoirs.begin(), net_.nodes_reservoirs.end(), placeNode);
  std::for_each(net_.nodes_tanks.begin(), net_.nodes_tanks.end(), placeNode);
  auto placeVertices = [&](auto& link) {
    for (const auto& p : sourceVertices_.value(link.uuid)) {
      link.vertices.append(HydraulicLinkVertex{place(p)});
    }
  };
  std::for_each(net_.links_pipes.begin(), net_.links_pipes.end(), placeVertices);
  std::for_each(net_.links_pumps.begin(), net_.links_pumps.end(), placeVertices);
  std::for_each(net_.links_valves.begin(), net_.links_valves.end(), placeVertices);
}

HydraulicSimulationStatus InpReader::read() {
  int sourceUnits = EN_CMH;
  note(EN_getflowunits(ph_, &sourceUnits), "EN_getflowunits");
  note(EN_setflowunits(ph_, EN_CMH), "EN_setflowunits");
  note(EN_setoption(ph_, EN_PRESS_UNITS, EN_METERS), "EN_setoption(EN_PRESS_UNITS)");
  normalizePumpPower(sourceUnits >= EN_LPS);
  setWallCoefficientUnits(sourceUnits >= EN_LPS);
  readPatterns();
  readCurves();
  readRoot();
  readNodes();
  readLinks();
  readControls();
  readQualityAnalysis();
  if (failure_.success) {
    // Curves that nothing refers to keep the kind the file declared.
    for (auto it = curves_.constBegin(); it != curves_.constEnd(); ++it) {
      if (std::all_of(it->begin(), it->end(), [](const QUuid& u) { return u.isNull(); })) {
        int type = EN_GENERIC_CURVE;
        EN_getcurvetype(ph_, it.key(), &type);
        curveUuid(it.key(), std::clamp(type, 0, 5));
      }
    }
    placeCoordinates();
  }
  return failure_;
}

}  // namespace

EpanetResultImport importEpanetInp(const QString& path) {
  EpanetResultImport result;
  result.status = makeEpanetSuccess();
  result.network.name = QFileInfo(path).completeBaseName();
  result.network.uuid = QUuid::createUuid();
  EpanetProject project;
  HydraulicSimulationStatus status = project.openInput(path);
  if (status.success) {
    InpReader reader(project, result);
    status = reader.read();
  }
  appendEpanetDiagnostics(result.diagnostics, project.diagnostics(), 0, -1);
  if (!status.success) {
    result.status = status;
    result.complete = false;
    appendEpanetDiagnosticIfUnique(result.diagnostics, epanetDiagnosticFromStatus(status));
  }
  return result;
}

}  // namespace velto::simulation
