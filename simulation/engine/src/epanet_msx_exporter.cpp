/*
 * Writes the multi-species part of a network as the text of an EPANET-MSX input file.
 * retrieveEpanetMsxText first has the model and the run validated, then builds hash tables from
 * UUID to ID, and lets one function per group of sections append its lines to a shared MsxText
 * buffer. Records refer to each other by UUID while the text needs IDs, so the sections with
 * references resolve each one through the tables and stop at the first that is not found.
 * Concentrations, source strengths and absolute tolerances are scaled to the species' units on the
 * way out. The caller's string is filled only after every section has succeeded.
 */
#include "epanet_msx_exporter.h"

#include "epanet_msx_validator.h"
#include "epanet_status_helpers.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// Tables built once per export, so that resolving a reference does not search the network's lists
// again.
struct MsxLookups {
  QHash<QUuid, QString> nodeIds;
  // Tanks are also in nodeIds. This narrower table makes a tank override that names a junction or
  // reservoir fail to resolve.
  QHash<QUuid, QString> tankIds;
  QHash<QUuid, QString> pipeIds;
  QHash<QUuid, QString> speciesIds;
  QHash<QUuid, QString> parameterIds;
  // Holds the multi-species model's own patterns, not the time patterns of the hydraulic network.
  QHash<QUuid, QString> patternIds;
  // Whole records, because the scale of a value depends on its species' units and type as well as
  // on the ID.
  QHash<QUuid, MultiSpeciesSpecies> speciesRecords;
};

// Fifteen significant digits keep decimal input readable: 0.1 is written as 0.1, where seventeen
// digits would give 0.10000000000000001. QString::number ignores the user's locale, so the decimal
// separator is a point. Very small or large values get an exponent, such as 1e-05.
QString msxNumber(double value) {
  return QString::number(value, 'g', 15);
}

// Inserting a UUID that is already in a table replaces the earlier ID, so with duplicates the last
// record wins.
MsxLookups buildMsxLookups(const NetworkHydraulic& network) {
  MsxLookups lookups;
  lookups.nodeIds.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                          network.nodes_tanks.size());
  lookups.pipeIds.reserve(network.links_pipes.size());
  for (const auto& node : network.nodes_junctions) {
    lookups.nodeIds.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_reservoirs) {
    lookups.nodeIds.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_tanks) {
    lookups.nodeIds.insert(node.uuid, node.id);
    lookups.tankIds.insert(node.uuid, node.id);
  }
  for (const auto& pipe : network.links_pipes) {
    lookups.pipeIds.insert(pipe.uuid, pipe.id);
  }
  const NetworkMultiSpecies& model = network.multi_species;
  // Both species tables are filled in the same loop and hence have the same keys; a species whose
  // ID resolves also has a record for its scale.
  for (const MultiSpeciesSpecies& species : model.species) {
    lookups.speciesIds.insert(species.uuid, species.id);
    lookups.speciesRecords.insert(species.uuid, species);
  }
  for (const MultiSpeciesParameter& parameter : model.parameters) {
    lookups.parameterIds.insert(parameter.uuid, parameter.id);
  }
  for (const MultiSpeciesPattern& pattern : model.patterns) {
    lookups.patternIds.insert(pattern.uuid, pattern.id);
  }
  return lookups;
}

// The failure is filed under the network's name and UUID, as the missing record has no ID to show;
// `kind` and the UUID in the message tell which reference it was.
HydraulicSimulationStatus unresolvedMsxReference(const NetworkHydraulic& network, const char* kind,
                                                 const QUuid& uuid) {
  return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureMultiSpecies,
                          E::EntityType::MultiSpeciesSolver, network.name, network.uuid,
                          QStringLiteral("Multi-species model references an unresolved %1 UUID %2")
                              .arg(QString::fromLatin1(kind), uuid.toString(QUuid::WithoutBraces)));
}

// The id of `uuid` in `map`; on a miss the failure naming `kind`, and false.
bool resolveMsxIdOrFail(const QHash<QUuid, QString>& map, const QUuid& uuid, const NetworkHydraulic& network,
                        const char* kind, QString& id, HydraulicSimulationStatus& failure) {
  // A hit leaves `failure` alone and a miss leaves `id` alone, so after a miss `id` may still hold
  // the value from an earlier record. Callers must leave before using it.
  const auto found = map.constFind(uuid);
  if (found == map.constEnd()) {
    failure = unresolvedMsxReference(network, kind, uuid);
    return false;
  }
  id = *found;
  return true;
}

// The scale of the species a value belongs to; 1 when the species is unknown.
double msxScaleOf(const MsxLookups& lookups, const QUuid& speciesUuid, MultiSpeciesAreaUnits areaUnits) {
  // The callers resolve the species ID first and return on a miss, so the fallback of 1 does not
  // reach the text through them.
  const auto found = lookups.speciesRecords.constFind(speciesUuid);
  return found == lookups.speciesRecords.constEnd() ? 1.0 : epanetMsxConcentrationScale(*found, areaUnits);
}

// The keyword functions return views of string literals, which stay valid for the whole run. In
// each of them the default branch covers the remaining enumerator and gives it a keyword, here
// FT2, so an enumerator added later would silently be written as that one.
QStringView msxAreaUnitsKeyword(MultiSpeciesAreaUnits units) {
  switch (units) {
    case MultiSpeciesAreaUnits::M2:
      return u"M2";
    case MultiSpeciesAreaUnits::CM2:
      return u"CM2";
    default:
      return u"FT2";
  }
}

QStringView msxRateUnitsKeyword(MultiSpeciesRateUnits units) {
  switch (units) {
    case MultiSpeciesRateUnits::MIN:
      return u"MIN";
    case MultiSpeciesRateUnits::HR:
      return u"HR";
    case MultiSpeciesRateUnits::DAY:
      return u"DAY";
    default:
      return u"SEC";
  }
}

QStringView msxSolverKeyword(MultiSpeciesSolver solver) {
  switch (solver) {
    case MultiSpeciesSolver::RK5:
      return u"RK5";
    case MultiSpeciesSolver::ROS2:
      return u"ROS2";
    default:
      return u"EUL";
  }
}

QStringView msxUnitsKeyword(MultiSpeciesUnits units) {
  switch (units) {
    case MultiSpeciesUnits::UG:
      return u"UG";
    case MultiSpeciesUnits::MOLE:
      return u"MOLE";
    case MultiSpeciesUnits::MMOL:
      return u"MMOL";
    default:
      return u"MG";
  }
}

QStringView msxReactionKeyword(MultiSpeciesReactionType type) {
  switch (type) {
    case MultiSpeciesReactionType::FORMULA:
      return u"FORMULA";
    case MultiSpeciesReactionType::EQUIL:
      return u"EQUIL";
    default:
      return u"RATE";
  }
}

QStringView msxSourceKeyword(MultiSpeciesSourceType type) {
  switch (type) {
    case MultiSpeciesSourceType::MASS:
      return u"MASS";
    case MultiSpeciesSourceType::FLOWPACED:
      return u"FLOWPACED";
    case MultiSpeciesSourceType::SETPOINT:
      return u"SETPOINT";
    default:
      return u"CONC";
  }
}

// The text under construction: lines appended with a line feed between them, none after the
// last, so that the whole text is built in one buffer.
class MsxText {
public:
  explicit MsxText(qsizetype expectedSize) { text_.reserve(expectedSize); }

  // Takes a finished line as it stands. An empty string makes a blank line, which the sections use
  // to end themselves.
  MsxText& operator<<(const QString& line) {
    startLine();
    text_ += line;
    return *this;
  }
  // One line of fields separated by single spaces.
  void line(std::initializer_list<QStringView> fields) {
    // The fields are views, often of temporary strings such as the result of msxNumber. Those live
    // until the end of the calling statement, so the text must be copied here and the views not
    // kept.
    startLine();
    bool first = true;
    for (const QStringView field : fields) {
      if (!first) {
        text_ += QLatin1Char(' ');
      }
      first = false;
      text_ += field;
    }
  }
  // One more field at the end of the last line.
  void field(QStringView value) {
    text_ += QLatin1Char(' ');
    text_ += value;
  }
  // Moves the buffer out, so the object is finished afterwards and take() is to be called once, at
  // the end.
  QString take() { return std::move(text_); }

private:
  void startLine() {
    if (!empty_) {
      text_ += QLatin1Char('\n');
    }
    empty_ = false;
  }
  QString text_;
  // Tells whether a line has been started, which text_.isEmpty() could not: after a blank first
  // line the text is still empty, yet the next line needs a line feed before it.
  bool empty_ = true;
};

// The tolerances in the options are not written here; the species section puts a value on each
// species line instead.
void appendMsxOptionsSection(MsxText& lines, const MultiSpeciesOptions& options) {
  lines << QStringLiteral("[OPTIONS]");
  lines.line({u"AREA_UNITS", msxAreaUnitsKeyword(options.area_units)});
  lines.line({u"RATE_UNITS", msxRateUnitsKeyword(options.rate_units)});
  lines.line({u"SOLVER", msxSolverKeyword(options.solver)});
  lines.line({u"COUPLING",
              options.coupling == MultiSpeciesCoupling::NONE ? QStringView(u"NONE") : QStringView(u"FULL")});
  lines.line({u"TIMESTEP", msxNumber(options.timestep_s)});
  lines.line({u"SEGMENTS", QString::number(options.maximum_segments)});
  lines.line({u"PECLET", msxNumber(options.peclet_number_threshold)});
  lines << QString();
}

void appendMsxSpeciesSection(MsxText& lines, const NetworkHydraulic& network) {
  const MultiSpeciesOptions& options = network.multi_species.options;
  lines << QStringLiteral("[SPECIES]");
  for (const MultiSpeciesSpecies& species : network.multi_species.species) {
    // Zero or a negative tolerance means that the species has none of its own, and the model's
    // default is taken.
    const double absolute =
        species.absolute_tolerance > 0.0 ? species.absolute_tolerance : options.default_absolute_tolerance;
    const double relative =
        species.relative_tolerance > 0.0 ? species.relative_tolerance : options.default_relative_tolerance;
    // The absolute tolerance is a concentration and is scaled like one: 0.01 for a bulk species in
    // UG becomes 10. The relative tolerance is a ratio, which units do not change.
    lines.line({species.type == MultiSpeciesSpeciesType::WALL ? QStringView(u"WALL") : QStringView(u"BULK"),
                species.id, msxUnitsKeyword(species.units),
                msxNumber(absolute * epanetMsxConcentrationScale(species, options.area_units)),
                msxNumber(relative)});
  }
  lines << QString();
}

// Constants, parameter defaults and expressions go out as they are, with no unit scaling. An
// expression must therefore already suit the units chosen in the options and species sections.
void appendMsxCoefficientsAndTerms(MsxText& lines, const NetworkMultiSpecies& model) {
  lines << QStringLiteral("[COEFFICIENTS]");
  for (const MultiSpeciesConstant& constant : model.constants) {
    lines.line({u"CONSTANT", constant.id, msxNumber(constant.value)});
  }
  for (const MultiSpeciesParameter& parameter : model.parameters) {
    lines.line({u"PARAMETER", parameter.id, msxNumber(parameter.default_value)});
  }
  lines << QString() << QStringLiteral("[TERMS]");
  for (const MultiSpeciesTerm& term : model.terms) {
    lines.line({term.id, term.expression});
  }
  lines << QString();
}

// Run once for pipes and once for tanks; each run picks the reactions of its location and keeps
// their order in the model. The section heading is written even when no reaction matches.
HydraulicSimulationStatus appendMsxReactionSection(MsxText& lines, const char* section,
                                                   MultiSpeciesReactionLocation location,
                                                   const NetworkHydraulic& network,
                                                   const MsxLookups& lookups) {
  lines << QStringLiteral("[%1]").arg(QLatin1String(section));
  HydraulicSimulationStatus failure;
  QString species;
  for (const MultiSpeciesReaction& reaction : network.multi_species.reactions) {
    if (reaction.location != location) {
      continue;
    }
    if (!resolveMsxIdOrFail(lookups.speciesIds, reaction.species_uuid, network, "reaction species", species,
                            failure)) {
      return failure;
    }
    lines.line({msxReactionKeyword(reaction.type), species, reaction.expression});
  }
  lines << QString();
  return makeEpanetSuccess();
}

HydraulicSimulationStatus appendMsxSourcesSection(MsxText& lines, const NetworkHydraulic& network,
                                                  const MsxLookups& lookups) {
  lines << QStringLiteral("[SOURCES]");
  HydraulicSimulationStatus failure;
  QString species;
  QString node;
  QString pattern;
  for (const MultiSpeciesNodeSource& source : network.multi_species.sources) {
    // The || chain stops at the first reference that does not resolve, so `failure` describes that
    // one. A null pattern UUID means a source without a pattern and is not looked up; any other
    // UUID must resolve.
    if (!resolveMsxIdOrFail(lookups.speciesIds, source.species_uuid, network, "source species", species,
                            failure) ||
        !resolveMsxIdOrFail(lookups.nodeIds, source.node_uuid, network, "source node", node, failure) ||
        (!source.pattern_uuid.isNull() && !resolveMsxIdOrFail(lookups.patternIds, source.pattern_uuid,
                                                              network, "source pattern", pattern, failure))) {
      return failure;
    }
    // Strengths carry no area factor: sources feed bulk species only.
    double factor = 1.0;
    const auto record = lookups.speciesRecords.constFind(source.species_uuid);
    if (record != lookups.speciesRecords.constEnd()) {
      // For example, a strength of 5 is written as 5000 for a species in UG, as 0.005 for one in
      // MOLE, and as 5 otherwise.
      factor = record->units == MultiSpeciesUnits::UG     ? 1000.0
               : record->units == MultiSpeciesUnits::MOLE ? 0.001
                                                          : 1.0;
    }
    lines.line({msxSourceKeyword(source.type), node, species, msxNumber(source.value * factor)});
    // `pattern` is declared outside the loop and can still hold the ID of an earlier source, so
    // the source's own UUID has to decide whether the field is added.
    if (!source.pattern_uuid.isNull()) {
      lines.field(pattern);
    }
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Writes the network-wide values before those of single nodes and pipes, so that the specific
// lines follow the general one they depart from. Each value is scaled by its species, including
// the area factor for wall species.
HydraulicSimulationStatus appendMsxQualitySection(MsxText& lines, const NetworkHydraulic& network,
                                                  const MsxLookups& lookups) {
  const NetworkMultiSpecies& model = network.multi_species;
  const MultiSpeciesAreaUnits area = model.options.area_units;
  lines << QStringLiteral("[QUALITY]");
  HydraulicSimulationStatus failure;
  QString species;
  QString entity;
  for (const MultiSpeciesGlobalInitialQuality& quality : model.initial_quality_global) {
    if (!resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network, "initial-quality species",
                            species, failure)) {
      return failure;
    }
    lines.line(
        {u"GLOBAL", species, msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  for (const MultiSpeciesNodeInitialQuality& quality : model.initial_quality_nodes) {
    if (!resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network, "initial-quality species",
                            species, failure) ||
        !resolveMsxIdOrFail(lookups.nodeIds, quality.node_uuid, network, "initial-quality node", entity,
                            failure)) {
      return failure;
    }
    lines.line({u"NODE", entity, species,
                msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  for (const MultiSpeciesPipeInitialQuality& quality : model.initial_quality_pipes) {
    if (!resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network, "initial-quality species",
                            species, failure) ||
        !resolveMsxIdOrFail(lookups.pipeIds, quality.pipe_uuid, network, "initial-quality pipe", entity,
                            failure)) {
      return failure;
    }
    // The model speaks of pipes, but the keyword in this section is LINK; the parameters section
    // below uses PIPE.
    lines.line({u"LINK", entity, species,
                msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Writes the places where a parameter departs from the default given in the coefficients section.
// The values are not scaled, just as the defaults are not.
HydraulicSimulationStatus appendMsxParametersSection(MsxText& lines, const NetworkHydraulic& network,
                                                     const MsxLookups& lookups) {
  const NetworkMultiSpecies& model = network.multi_species;
  lines << QStringLiteral("[PARAMETERS]");
  HydraulicSimulationStatus failure;
  QString entity;
  QString parameter;
  for (const MultiSpeciesParameterOverridePipe& entry : model.parameter_overrides_pipes) {
    if (!resolveMsxIdOrFail(lookups.pipeIds, entry.pipe_uuid, network, "parameter-override pipe", entity,
                            failure) ||
        !resolveMsxIdOrFail(lookups.parameterIds, entry.parameter_uuid, network,
                            "parameter-override parameter", parameter, failure)) {
      return failure;
    }
    lines.line({u"PIPE", entity, parameter, msxNumber(entry.value)});
  }
  for (const MultiSpeciesParameterOverrideTank& entry : model.parameter_overrides_tanks) {
    if (!resolveMsxIdOrFail(lookups.tankIds, entry.tank_uuid, network, "parameter-override tank", entity,
                            failure) ||
        !resolveMsxIdOrFail(lookups.parameterIds, entry.parameter_uuid, network,
                            "parameter-override parameter", parameter, failure)) {
      return failure;
    }
    lines.line({u"TANK", entity, parameter, msxNumber(entry.value)});
  }
  lines << QString();
  return makeEpanetSuccess();
}

void appendMsxPatternsSection(MsxText& lines, const NetworkMultiSpecies& model) {
  constexpr qsizetype kMultipliersPerLine = 6;
  lines << QStringLiteral("[PATTERNS]");
  for (const MultiSpeciesPattern& pattern : model.patterns) {
    // Each line repeats the pattern's ID and carries up to six multipliers. Fourteen of them give
    // lines starting at 0, 6 and 12, the last ending at min(18, 14) = 14 with two values. A
    // pattern without multipliers writes no line at all.
    for (qsizetype first = 0; first < pattern.multipliers.size(); first += kMultipliersPerLine) {
      QString line = pattern.id;
      const qsizetype end = std::min(first + kMultipliersPerLine, pattern.multipliers.size());
      for (qsizetype i = first; i < end; ++i) {
        line += QLatin1Char(' ') + msxNumber(pattern.multipliers[i]);
      }
      lines << line;
    }
  }
  lines << QString();
}

// Coefficients are written in ft2/s relative to the engine's reference diffusivity, 1.29e-08 ft2/s.
double msxRelativeDiffusivity(double squareMetresPerSecond) {
  return squareMetresPerSecond / 0.09290304 / 1.29e-08;
}

// Unlike the other sections, this one disappears, heading included, when no species has a
// coefficient.
void appendMsxDiffusivitySection(MsxText& lines, const NetworkMultiSpecies& model) {
  bool needed = false;
  for (const MultiSpeciesSpecies& species : model.species) {
    // The tests ask whether a coefficient is present, not whether it is above zero, so a stored
    // zero still brings in the section and gets its line.
    needed = needed || species.molecular_diffusivity_m2_per_s ||
             species.longitudinal_dispersion_coefficient_m2_per_s;
  }
  if (!needed) {
    return;
  }
  lines << QStringLiteral("[DIFFUSIVITY]");
  for (const MultiSpeciesSpecies& species : model.species) {
    if (species.molecular_diffusivity_m2_per_s) {
      lines.line({species.id, msxNumber(msxRelativeDiffusivity(*species.molecular_diffusivity_m2_per_s))});
    }
    // A separate test, not an else: a species with both coefficients gets two lines. FIXED marks
    // the second as a dispersion coefficient, given in the same relative unit.
    if (species.longitudinal_dispersion_coefficient_m2_per_s) {
      lines.line({species.id,
                  msxNumber(msxRelativeDiffusivity(*species.longitudinal_dispersion_coefficient_m2_per_s)),
                  QStringLiteral("FIXED")});
    }
  }
  lines << QString();
}

}  // namespace

// The factor that takes a stored value to the units written in the text. Mass goes from milligrams
// to micrograms (1000) or from millimoles to moles (0.001); wall species are per area, and a
// square metre's amount shrinks to that of the chosen unit. For a wall species in UG with FT2, 2
// becomes 2 * 1000 * 0.09290304 = 185.80608.
double epanetMsxConcentrationScale(const MultiSpeciesSpecies& species, MultiSpeciesAreaUnits areaUnits) {
  double mass = 1.0;
  if (species.units == MultiSpeciesUnits::UG) {
    mass = 1000.0;
  } else if (species.units == MultiSpeciesUnits::MOLE) {
    mass = 0.001;
  }
  // Bulk species are measured per volume, so the area unit must not touch them.
  if (species.type != MultiSpeciesSpeciesType::WALL) {
    return mass;
  }
  double area = 1.0;
  if (areaUnits == MultiSpeciesAreaUnits::FT2) {
    area = 0.09290304;
  } else if (areaUnits == MultiSpeciesAreaUnits::CM2) {
    area = 0.0001;
  }
  return mass * area;
}

// On failure `text` is left empty and the status names the cause, be it from a validator or from
// an unresolved reference.
HydraulicSimulationStatus retrieveEpanetMsxText(const NetworkHydraulic& network,
                                                const MultiSpeciesRunOptions& options, QString& text) {
  // Cleared before anything can fail, so that a caller reusing its string does not find the text
  // of an earlier export.
  text.clear();
  HydraulicSimulationStatus status = validateEpanetMultiSpeciesModel(network);
  if (!status.success) {
    return status;
  }
  status = validateEpanetMultiSpeciesRun(network, options);
  if (!status.success) {
    return status;
  }
  const MsxLookups lookups = buildMsxLookups(network);
  const NetworkMultiSpecies& model = network.multi_species;
  const qsizetype records = model.species.size() + model.constants.size() + model.parameters.size() +
                            model.terms.size() + model.reactions.size() + model.sources.size() +
                            model.initial_quality_global.size() + model.initial_quality_nodes.size() +
                            model.initial_quality_pipes.size() + model.parameter_overrides_pipes.size() +
                            model.parameter_overrides_tanks.size() + model.patterns.size();
  // A guess at the length, used only to reserve memory: 100 records reserve 5312 characters. A
  // longer text makes the buffer grow and is not cut off.
  MsxText lines(512 + 48 * records);
  if (!network.title_line_1.isEmpty()) {
    lines << QStringLiteral("[TITLE]") << network.title_line_1 << QString();
  }
  appendMsxOptionsSection(lines, model.options);
  appendMsxSpeciesSection(lines, network);
  appendMsxCoefficientsAndTerms(lines, model);
  status = appendMsxReactionSection(lines, "PIPES", MultiSpeciesReactionLocation::Pipe, network, lookups);
  // Each later section runs only while the status is a success, so the first failure is the one
  // returned and is not overwritten.
  if (status.success) {
    status = appendMsxReactionSection(lines, "TANKS", MultiSpeciesReactionLocation::Tank, network, lookups);
  }
  if (status.success) {
    status = appendMsxSourcesSection(lines, network, lookups);
  }
  if (status.success) {
    status = appendMsxQualitySection(lines, network, lookups);
  }
  if (status.success) {
    status = appendMsxParametersSection(lines, network, lookups);
  }
  if (!status.success) {
    return status;
  }
  // These two sections look up no references and cannot fail, so they come after the last status
  // check.
  appendMsxPatternsSection(lines, model);
  appendMsxDiffusivitySection(lines, model);
  lines << QStringLiteral("[END]");
  // The only place where the caller's string receives content, once the text is complete. [END] is
  // the last line and has no line feed after it.
  text = lines.take();
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
