// The [REPORT] section of the source text as the network's report options, in SI units and with
// entity UUIDs; directives the model has no field for are kept as backend commands.
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <cmath>
#include <limits>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

namespace {

// The numeric order is relied on in two places: fieldKeyword() indexes its name table with it, and
// resetReportOptions() walks from 0 up to Unrecognised. A new field therefore goes before
// Unrecognised, with its name at the same position in that table and a case in fieldAccess().
enum class ReportField {
  Elevation = 0,
  Demand,
  Head,
  Pressure,
  Quality,
  Length,
  Diameter,
  Flow,
  Velocity,
  Headloss,
  State,
  Setting,
  Reaction,
  FrictionFactor,
  Unrecognised
};

// Metres in one foot.
constexpr double kFoot = 0.3048;
// Cubic metres per hour in one cubic foot per second, the common step through which limit()
// converts flows.
constexpr double kCmhPerCfs = 101.94064773120002;
// Indexed by the EPANET flow unit code, from EN_CFS up to EN_CMS, so the rows must stay in the
// order of those codes. Each entry says how many of that unit make one cubic foot per second.
constexpr double kUnitsPerCfs[] = {1.0,
                                   448.8311688311689,
                                   0.6463168831168832,
                                   0.5381713836613002,
                                   1.9834710743801653,
                                   28.316846592000005,
                                   1699.0107955200003,
                                   2.4465755455488005,
                                   101.94064773120002,
                                   2446.5755455488006,
                                   0.028316846592000004};

// Matches by prefix and ignores case, so a longer word such as "Pressures" still gives Pressure,
// while a word cut shorter than its keyword matches nothing.
ReportField reportField(const QString& token) {
  // The first match wins, so HEADLOSS has to come before HEAD: "HEADLOSS" also starts with "HEAD"
  // and would otherwise be taken for the Head field.
  static const std::pair<const char*, ReportField> kKeywords[] = {
      {"HEADLOSS", ReportField::Headloss}, {"ELEVATION", ReportField::Elevation},
      {"DEMAND", ReportField::Demand},     {"HEAD", ReportField::Head},
      {"PRESSURE", ReportField::Pressure}, {"QUALITY", ReportField::Quality},
      {"LENGTH", ReportField::Length},     {"DIAMETER", ReportField::Diameter},
      {"FLOW", ReportField::Flow},         {"VELOCITY", ReportField::Velocity},
      {"STATE", ReportField::State},       {"SETTING", ReportField::Setting},
      {"REACTION", ReportField::Reaction}, {"F-FACTOR", ReportField::FrictionFactor}};
  for (const auto& [keyword, field] : kKeywords) {
    if (token.startsWith(QLatin1String(keyword), Qt::CaseInsensitive)) {
      return field;
    }
  }
  return ReportField::Unrecognised;
}

// The inverse of reportField() for real fields. Unrecognised must not be passed in, because the
// table has no entry for it and the index would run past the end.
const char* fieldKeyword(ReportField field) {
  static const char* const kNames[] = {"ELEVATION", "DEMAND",   "HEAD",     "PRESSURE", "QUALITY",
                                       "LENGTH",    "DIAMETER", "FLOW",     "VELOCITY", "HEADLOSS",
                                       "STATE",     "SETTING",  "REACTION", "F-FACTOR"};
  return kNames[static_cast<int>(field)];
}

// Enabled flag and precision of a field's model record, whatever its kind.
struct FieldAccess {
  // The pointers lead into the options record given to fieldAccess(), so writing through them
  // changes that record, and they may be used only while it lives.
  bool* enabled;
  std::optional<qint32>* precision;
  std::optional<double>* below;  // null for fields without limits
  std::optional<double>* above;
};

// Fallback for records without limits. The plain overloads below are preferred over the template
// for their exact types, so a record that has limits needs its own overload; otherwise it lands
// here and its limits look absent.
template <typename Field>
FieldAccess access(Field& f) {
  return {&f.enabled, &f.precision, nullptr, nullptr};
}
FieldAccess access(HydraulicSimulationReportFieldM& f) {
  return {&f.enabled, &f.precision, &f.below_m, &f.above_m};
}
FieldAccess access(HydraulicSimulationReportFieldM3PerH& f) {
  return {&f.enabled, &f.precision, &f.below_m3_per_h, &f.above_m3_per_h};
}
FieldAccess access(HydraulicSimulationReportFieldMm& f) {
  return {&f.enabled, &f.precision, &f.below_mm, &f.above_mm};
}
FieldAccess access(HydraulicSimulationReportFieldMPerS& f) {
  return {&f.enabled, &f.precision, &f.below_m_per_s, &f.above_m_per_s};
}
FieldAccess access(HydraulicSimulationReportFieldMPerKm& f) {
  return {&f.enabled, &f.precision, &f.below_m_per_km, &f.above_m_per_km};
}
FieldAccess access(HydraulicSimulationReportFieldFrictionFactor& f) {
  return {&f.enabled, &f.precision, &f.below_friction_factor, &f.above_friction_factor};
}

// Lets the other functions treat node and link fields alike. State is held in the link member
// called position, and the default branch serves FrictionFactor.
FieldAccess fieldAccess(HydraulicSimulationReportOptions& o, ReportField field) {
  HydraulicSimulationReportNodeFields& n = o.fields_node;
  HydraulicSimulationReportLinkFields& l = o.fields_link;
  switch (field) {
    case ReportField::Elevation:
      return access(n.elevation);
    case ReportField::Demand:
      return access(n.demand);
    case ReportField::Head:
      return access(n.head);
    case ReportField::Pressure:
      return access(n.pressure);
    case ReportField::Quality:
      return access(n.quality);
    case ReportField::Length:
      return access(l.length);
    case ReportField::Diameter:
      return access(l.diameter);
    case ReportField::Flow:
      return access(l.flow);
    case ReportField::Velocity:
      return access(l.velocity);
    case ReportField::Headloss:
      return access(l.headloss);
    case ReportField::State:
      return access(l.position);
    case ReportField::Setting:
      return access(l.setting);
    case ReportField::Reaction:
      return access(l.reaction);
    default:
      return access(l.friction);
  }
}

// Sets the state that holds before the first directive is applied, so that a field or switch the
// section doesn't mention ends up with these values.
void resetReportOptions(HydraulicSimulationReportOptions& o) {
  // The whole record is replaced first, which also drops earlier backend commands and selected
  // UUIDs. The lines after it must therefore follow.
  o = HydraulicSimulationReportOptions{};
  o.page_size = 0;
  o.status = HydraulicSimulationReportStatus::No;
  o.summary = true;
  o.messages = true;
  o.energy = false;
  o.selection_nodes = {HydraulicSimulationReportSelectionMode::None, {}};
  o.selection_links = {HydraulicSimulationReportSelectionMode::None, {}};
  // Switches on demand, head, pressure, quality, flow, velocity and headloss, and switches off the
  // other fields. The precision becomes 2 decimals, or 3 for the friction factor.
  for (int f = 0; f < static_cast<int>(ReportField::Unrecognised); ++f) {
    const auto field = static_cast<ReportField>(f);
    const FieldAccess a = fieldAccess(o, field);
    *a.enabled = field == ReportField::Demand || field == ReportField::Head ||
                 field == ReportField::Pressure || field == ReportField::Quality ||
                 field == ReportField::Flow || field == ReportField::Velocity ||
                 field == ReportField::Headloss;
    *a.precision = field == ReportField::FrictionFactor ? 3 : 2;
    // One check covers both pointers, since each access() overload sets either both limits or
    // neither.
    if (a.below != nullptr) {
      a.below->reset();
      a.above->reset();
    }
  }
}

// Relies on the metric flow codes forming one run from EN_LPS to EN_CMS. A code outside that run,
// negative ones included, counts as US units.
bool usUnits(int flowUnits) {
  return flowUnits < EN_LPS || flowUnits > EN_CMS;
}

// With 17 significant digits a double reads back as the same number. A limit of 0.5 on quality
// gives "QUALITY BELOW 0.5".
QString canonicalBackendThresholdCommand(const QString& keyword, const QString& qualifier, double value) {
  return QStringLiteral("%1 %2 %3").arg(keyword, qualifier, QString::number(value, 'g', 17));
}

// Applies the statements of one source text to one result. It keeps references to the project, the
// result and the units, so these must outlive it. The id maps and the scale are filled by run()
// before any directive is handled.
class ReportImporter {
public:
  ReportImporter(const EpanetProject& project, EpanetResultImport& result, const EpanetInpSourceUnits& units)
      : project_(project), result_(result), o_(result.network.options_report), units_(units) {}

  HydraulicSimulationStatus run(const InpSourceText& source);

private:
  void warn(const QString& message, const QString& line) {
    appendImportWarning(result_, message, E::EntityType::Report, {line},
                        QStringLiteral("INP metadata/report import"));
  }
  HydraulicSimulationStatus fail(const QString& message) {
    return importFailure(E::EntityType::Report, QString(), message);
  }
  // Returns -1 when the toolkit call fails. That differs from EN_NONE, so after a failed query
  // run() leaves the quality field as it is.
  int qualityType() const {
    int type = -1;
    char name[EN_MAXID + 1] = {};
    char units[EN_MAXID + 1] = {};
    int trace = 0;
    return EN_getqualinfo(project_.handle(), &type, name, units, &trace) == 0 ? type : -1;
  }
  // Factor that brings a concentration limit to mg/L. It is 0.001 for a chemical analysis in ug/L,
  // so 500 ug/L becomes 0.5. Age, source tracing and a failed query give 1.0, which leaves the
  // number unchanged.
  double concentrationScale() const {
    int type = -1;
    char name[EN_MAXID + 1] = {};
    char units[EN_MAXID + 1] = {};
    int trace = 0;
    if (EN_getqualinfo(project_.handle(), &type, name, units, &trace) != 0 || type != EN_CHEM) {
      return 1.0;
    }
    return toolkitText(units, EN_MAXID + 1).compare(QLatin1String("ug/L"), Qt::CaseInsensitive) == 0 ? 0.001
                                                                                                     : 1.0;
  }
  bool setSelection(HydraulicSimulationReportSelection& selection, const QStringList& tokens,
                    const QHash<QString, QUuid>& ids, const QString& line, const QString& kindWord);
  HydraulicSimulationStatus directive(const QStringList& tokens, const QString& line);
  HydraulicSimulationStatus fieldDirective(ReportField field, const QStringList& tokens, const QString& line);
  void limit(ReportField field, bool below, double value, const QString& line);

  const EpanetProject& project_;
  EpanetResultImport& result_;
  // Refers to the options inside result_, so each directive takes effect there at once. When run()
  // stops on an error, the directives before it have already been applied.
  HydraulicSimulationReportOptions& o_;
  const EpanetInpSourceUnits& units_;
  QHash<QString, QUuid> nodeIds_;
  QHash<QString, QUuid> linkIds_;
  // Result of concentrationScale(), read by limit() for quality and reaction thresholds.
  double scale_ = 1.0;
};

// Handles both NODES and LINKS. It returns false only when the keyword has no argument, and the
// caller then warns; names that can't be resolved are reported here and still count as success.
bool ReportImporter::setSelection(HydraulicSimulationReportSelection& selection, const QStringList& tokens,
                                  const QHash<QString, QUuid>& ids, const QString& line,
                                  const QString& kindWord) {
  if (tokens.size() < 2) {
    return false;
  }
  if (tokens[1].startsWith(QLatin1String("NONE"), Qt::CaseInsensitive)) {
    selection.mode = HydraulicSimulationReportSelectionMode::None;
    return true;
  }
  if (tokens[1].startsWith(QLatin1String("ALL"), Qt::CaseInsensitive)) {
    selection.mode = HydraulicSimulationReportSelectionMode::All;
    return true;
  }
  // The mode becomes Listed even if none of the names resolves, which leaves the list as it was.
  // Names add to the UUIDs from earlier lines, because a long selection may be spread over several
  // statements.
  selection.mode = HydraulicSimulationReportSelectionMode::Listed;
  // Seeded with the UUIDs already selected, so a name repeated on this line or on an earlier one
  // is stored once, and the list keeps the order of first mention.
  QSet<QUuid> present(selection.uuids.begin(), selection.uuids.end());
  bool unresolved = false;
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    // A missing key gives a null UUID, which is the sign for an unknown name.
    const QUuid uuid = ids.value(tokens[i]);
    if (uuid.isNull()) {
      unresolved = true;
      continue;
    }
    if (!present.contains(uuid)) {
      present.insert(uuid);
      selection.uuids.append(uuid);
    }
  }
  // One warning a line however many of its names are unknown: they all read the same.
  if (unresolved) {
    warn(QStringLiteral("A selected EPANET report %1 could not be resolved and was skipped.").arg(kindWord),
         line);
  }
  return true;
}

// Converts one threshold from the source units to the model's units and stores it in the field's
// lower or upper limit. Fields without a limit that can hold it go to the backend commands
// instead, or are dropped with a warning.
void ReportImporter::limit(ReportField field, bool below, double v, const QString& line) {
  const FieldAccess a = fieldAccess(o_, field);
  const QString qualifier = below ? QStringLiteral("BELOW") : QStringLiteral("ABOVE");
  const bool us = usUnits(units_.flowUnits);
  double stored = v;
  switch (field) {
    // Feet, or feet per second for velocity, become metres: a US head limit of 100 is stored as
    // 30.48.
    case ReportField::Elevation:
    case ReportField::Head:
    case ReportField::Length:
    case ReportField::Velocity:
      stored = us ? v * kFoot : v;
      break;
    case ReportField::Demand:
    case ReportField::Flow: {
      // An unknown code is treated as m3/h, for which the two factors cancel and the value stays
      // the same. The check also keeps the index inside the table.
      const int code = units_.flowUnits >= 0 && units_.flowUnits <= EN_CMS ? units_.flowUnits : EN_CMH;
      // Goes through cubic feet per second: 100 gpm becomes 100 * 101.9406 / 448.8312, about 22.71
      // m3/h.
      stored = v * kCmhPerCfs / kUnitsPerCfs[code];
      break;
    }
    case ReportField::Pressure: {
      // Pressure becomes a height of the liquid, so its specific gravity counts. A zero or
      // negative gravity is replaced by 1.0, which avoids a division by zero.
      const double g = units_.specificGravity > 0.0 ? units_.specificGravity : 1.0;
      switch (units_.pressureUnits) {
        case EN_PSI:
          // Dividing by psi per foot gives feet, and kFoot turns these into metres: 5 psi at
          // gravity 1.0 is 5 * 0.3048 / 0.4333, about 3.52 m. The kPa and bar cases work the same
          // way.
          stored = v * kFoot / (0.4333 * g);
          break;
        case EN_KPA:
          stored = v * kFoot / (2.9876035 * g);
          break;
        case EN_BAR:
          stored = v * kFoot / (0.0298751684 * g);
          break;
        case EN_FEET:
          stored = v * kFoot;
          break;
        // Other pressure units, metres among them, keep their number.
        default:
          break;
      }
      break;
    }
    case ReportField::Diameter:
      // Inches to millimetres: 12 becomes 304.8. Metric sources already give millimetres.
      stored = us ? v * 25.4 : v;
      break;
    // Kept as text commands. The return is needed, because the assignment after the switch writes
    // through a limit pointer, and that pointer is null for records without limits.
    case ReportField::Quality:
    case ReportField::Reaction:
      o_.backend_commands.append(
          canonicalBackendThresholdCommand(QLatin1String(fieldKeyword(field)), qualifier, v * scale_));
      return;
    case ReportField::State:
      o_.backend_commands.append(
          canonicalBackendThresholdCommand(QLatin1String(fieldKeyword(field)), qualifier, v));
      return;
    case ReportField::Setting:
      // With m3/h and metres the source already uses the target units, so the number can be passed
      // on unchanged whatever the type of link.
      if (units_.flowUnits == EN_CMH && units_.pressureUnits == EN_METERS) {
        o_.backend_commands.append(
            canonicalBackendThresholdCommand(QLatin1String(fieldKeyword(field)), qualifier, v));
      } else {
        warn(QStringLiteral(
                 "An EPANET SETTING report threshold cannot be converted losslessly after unit "
                 "normalization because link settings use different units by link type; the threshold "
                 "was not imported."),
             line);
      }
      return;
    // Headloss and friction factor need no conversion. Headloss is a ratio of lengths, so feet per
    // 1000 feet and metres per kilometre give the same number.
    default:
      break;
  }
  *(below ? a.below : a.above) = stored;
}

// Accepts the bare field name, YES, NO, a precision, or a limit. A number that can't be read ends
// the import with a failure, while a missing argument or an unknown qualifier only produces a
// warning and the import goes on.
HydraulicSimulationStatus ReportImporter::fieldDirective(ReportField field, const QStringList& tokens,
                                                         const QString& line) {
  const FieldAccess a = fieldAccess(o_, field);
  if (tokens.size() == 1) {
    *a.enabled = true;
    return makeEpanetSuccess();
  }
  if (tokens[1].startsWith(QLatin1String("YES"), Qt::CaseInsensitive)) {
    *a.enabled = true;
    return makeEpanetSuccess();
  }
  if (tokens[1].startsWith(QLatin1String("NO"), Qt::CaseInsensitive)) {
    *a.enabled = false;
    return makeEpanetSuccess();
  }
  // The forms still to be tested take a number as their third token, so the length is checked once
  // here before tokens[2] is read.
  if (tokens.size() < 3) {
    warn(QStringLiteral("An EPANET report-field directive could not be parsed."), line);
    return makeEpanetSuccess();
  }
  // Setting a precision also switches the field on. A limit, handled further down, leaves the
  // enabled flag alone.
  if (tokens[1].startsWith(QLatin1String("PREC"), Qt::CaseInsensitive)) {
    const std::optional<double> value = sourceNumber(tokens[2]);
    const std::optional<int> precision = value ? roundedInt(*value) : std::nullopt;
    if (!precision) {
      return fail(QStringLiteral("Could not parse EPANET report precision"));
    }
    *a.enabled = true;
    *a.precision = *precision;
    return makeEpanetSuccess();
  }
  const bool below = tokens[1].startsWith(QLatin1String("BELOW"), Qt::CaseInsensitive);
  if (below || tokens[1].startsWith(QLatin1String("ABOVE"), Qt::CaseInsensitive)) {
    const std::optional<double> value = sourceNumber(tokens[2]);
    if (!value) {
      return fail(QStringLiteral("Could not parse an EPANET report threshold"));
    }
    limit(field, below, *value, line);
    return makeEpanetSuccess();
  }
  warn(QStringLiteral("An EPANET report-field qualifier is not supported by the importer."), line);
  return makeEpanetSuccess();
}

// Needs at least one token. General switches are tried first, then selections and FILE, and
// finally the report fields; a line that fits none of them is warned about and kept.
HydraulicSimulationStatus ReportImporter::directive(const QStringList& tokens, const QString& line) {
  const QString& first = tokens[0];
  const auto starts = [&](const char* keyword) {
    return first.startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
  };
  // The value is read from the last token, so extra words between the keyword and its value do no
  // harm.
  const auto lastStarts = [&](const char* word) {
    return tokens.last().startsWith(QLatin1String(word), Qt::CaseInsensitive);
  };
  // A word that is neither NO nor YES leaves the flag at its current value.
  const auto yesNo = [&](bool& flag) {
    if (lastStarts("NO")) {
      flag = false;
    } else if (lastStarts("YES")) {
      flag = true;
    }
  };
  // These keywords need a value. A lone PAGE or STATUS skips the block, matches no field either,
  // and so ends in the unrecognised branch, where it is kept as a backend command.
  if (tokens.size() >= 2) {
    if (starts("PAGE")) {
      const std::optional<double> value = sourceNumber(tokens.last());
      // The fraction is dropped, so 55.9 gives 55. The range is tested while the value is still a
      // double, because converting one that doesn't fit into qint32 is undefined behaviour.
      const double truncated = value ? std::trunc(*value) : 0.0;
      if (!value || truncated < std::numeric_limits<qint32>::min() ||
          truncated > std::numeric_limits<qint32>::max()) {
        return fail(QStringLiteral("Could not parse EPANET report page size"));
      }
      o_.page_size = static_cast<qint32>(truncated);
      return makeEpanetSuccess();
    }
    // A value other than NO, YES or FULL is accepted without a change to the status.
    if (starts("STATUS")) {
      if (lastStarts("NO")) {
        o_.status = HydraulicSimulationReportStatus::No;
      } else if (lastStarts("YES")) {
        o_.status = HydraulicSimulationReportStatus::Yes;
      } else if (lastStarts("FULL")) {
        o_.status = HydraulicSimulationReportStatus::Full;
      }
      return makeEpanetSuccess();
    }
    if (starts("SUMM")) {
      yesNo(o_.summary);
      return makeEpanetSuccess();
    }
    if (starts("MESS")) {
      yesNo(o_.messages);
      return makeEpanetSuccess();
    }
    if (starts("ENER")) {
      yesNo(o_.energy);
      return makeEpanetSuccess();
    }
  }
  if (starts("NODE")) {
    if (!setSelection(o_.selection_nodes, tokens, nodeIds_, line, QStringLiteral("node"))) {
      warn(QStringLiteral("An EPANET NODES report directive could not be parsed."), line);
    }
    return makeEpanetSuccess();
  }
  if (starts("LINK")) {
    if (!setSelection(o_.selection_links, tokens, linkIds_, line, QStringLiteral("link"))) {
      warn(QStringLiteral("An EPANET LINKS report directive could not be parsed."), line);
    }
    return makeEpanetSuccess();
  }
  // Kept word for word and without a warning.
  if (starts("FILE")) {
    o_.backend_commands.append(line);
    return makeEpanetSuccess();
  }
  const ReportField field = reportField(first);
  if (field == ReportField::Unrecognised) {
    warn(QStringLiteral(
             "An EPANET report directive is not understood by the VELTO importer and was preserved as a "
             "backend command."),
         line);
    o_.backend_commands.append(line);
    return makeEpanetSuccess();
  }
  return fieldDirective(field, tokens, line);
}

// The order matters: the statements are read, the options reset, the lookups filled, and only then
// are the directives applied in source order, so a later line overrides an earlier one. The first
// failing directive ends the run.
HydraulicSimulationStatus ReportImporter::run(const InpSourceText& source) {
  QList<SourceStatement> statements;
  if (!readSourceStatements(source, {"REPORT"}, statements)) {
    return importCancelled();
  }
  // Done after the read has succeeded, so a cancelled import leaves the options untouched.
  resetReportOptions(o_);
  if (qualityType() == EN_NONE) {
    o_.fields_node.quality.enabled = false;
  }
  const NetworkHydraulic& net = result_.network;
  // The entities must already be in the network by now, since an id missing from these maps is
  // reported as unresolved.
  for (const auto& n : net.nodes_junctions) {
    nodeIds_.insert(n.id, n.uuid);
  }
  for (const auto& n : net.nodes_reservoirs) {
    nodeIds_.insert(n.id, n.uuid);
  }
  for (const auto& n : net.nodes_tanks) {
    nodeIds_.insert(n.id, n.uuid);
  }
  for (const auto& l : net.links_pipes) {
    linkIds_.insert(l.id, l.uuid);
  }
  for (const auto& l : net.links_pumps) {
    linkIds_.insert(l.id, l.uuid);
  }
  for (const auto& l : net.links_valves) {
    linkIds_.insert(l.id, l.uuid);
  }
  scale_ = concentrationScale();
  for (const SourceStatement& statement : statements) {
    const QStringList& tokens = statement.tokens;
    const QString& line = statement.text;
    const HydraulicSimulationStatus status = directive(tokens, line);
    if (!status.success) {
      return status;
    }
  }
  // Repeated after the loop because a QUALITY directive may have switched the field on again. With
  // no quality analysis the field has to end up off.
  if (qualityType() == EN_NONE) {
    o_.fields_node.quality.enabled = false;
  }
  return makeEpanetSuccess();
}

}  // namespace

// The importer lives for this call only, so the references it keeps need to stay valid no longer
// than that.
HydraulicSimulationStatus importEpanetInpReport(const EpanetProject& project, const InpSourceText& source,
                                                EpanetResultImport& result,
                                                const EpanetInpSourceUnits& units) {
  return ReportImporter(project, result, units).run(source);
}

}  // namespace velto::simulation
