/*
 * Turns the multi-species part of a network into the text of an EPANET-MSX input file. The work
 * starts in retrieveEpanetMsxText, which validates the model and the run options, builds UUID
 * lookup tables once, and then lets one helper per section append to a shared list of lines that
 * is joined at the very end. Model records point at each other by UUID while the text names things
 * by ID, so helpers that follow such references return a status, and the first failure ends the
 * export with the output text left empty. Concentrations are multiplied by a per-species scale on
 * the way out, and the same scale has to be divided out again when results are read.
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

// Maps from model UUIDs to the IDs written in the text, filled once per export by buildMsxLookups.
// Tanks appear in both nodeIds and tankIds: a source or an initial quality may name any node, but
// a tank parameter override is looked up in tankIds, so the UUID of a junction fails there.
// speciesRecords keeps whole records because scaling needs the type and units of a species, not
// just its ID.
struct MsxLookups {
  QHash<QUuid, QString> nodeIds;
  QHash<QUuid, QString> tankIds;
  QHash<QUuid, QString> pipeIds;
  QHash<QUuid, QString> speciesIds;
  QHash<QUuid, QString> parameterIds;
  QHash<QUuid, QString> patternIds;
  QHash<QUuid, MultiSpeciesSpecies> speciesRecords;
};

// Uses 15 significant digits, so a decimal such as 0.1 is written as 0.1 and not as
// 0.10000000000000001. QString::number ignores the user's locale, which keeps the decimal
// separator a point.
QString msxNumber(double value) {
  return QString::number(value, 'g', 15);
}

// Inserting a UUID that is already present replaces the earlier entry, so with duplicate UUIDs the
// last record read wins. Pumps and valves are left out, since no section written here refers to
// them.
MsxLookups buildMsxLookups(const NetworkHydraulic& network) {
  MsxLookups lookups;
  for (const auto& node : network.nodes_junctions) {
    lookups.nodeIds.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_reservoirs) {
    lookups.nodeIds.insert(node.uuid, node.id);
  }
  for (const auto& node : network.nodes_tanks) {
    lookups.nodeIds.insert(node.uuid, node.id);
    // The second entry lets tank overrides reject other node types while sources and initial
    // quality still accept tanks as nodes.
    lookups.tankIds.insert(node.uuid, node.id);
  }
  for (const auto& pipe : network.links_pipes) {
    lookups.pipeIds.insert(pipe.uuid, pipe.id);
  }
  const NetworkMultiSpecies& model = network.multi_species;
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

// Looks up one reference and writes the ID to the output argument only on success. A null UUID
// gets no special treatment and is searched for like any other, so callers with an optional
// reference must test for null first. The kind text ends up in the message, for example
// "unresolved source node UUID", and is the only hint of which reference failed.
HydraulicSimulationStatus resolveMsxIdOrFail(const QHash<QUuid, QString>& map, const QUuid& uuid,
                                             const NetworkHydraulic& network, const char* kind, QString& id) {
  const auto found = map.constFind(uuid);
  if (found == map.constEnd()) {
    return makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureMultiSpecies,
                            E::EntityType::MultiSpeciesSolver, network.name, network.uuid,
                            QStringLiteral("Multi-species model references an unresolved %1 UUID %2")
                                .arg(QString::fromLatin1(kind), uuid.toString(QUuid::WithoutBraces)));
  }
  id = *found;
  return makeEpanetSuccess();
}

// The scale of the species a value belongs to; 1 when the species is unknown.
double msxScaleOf(const MsxLookups& lookups, const QUuid& speciesUuid, MultiSpeciesAreaUnits areaUnits) {
  // Callers resolve the species through speciesIds first, and both maps are filled in the same
  // loop, so the fallback of 1 does not come into play for them.
  const auto found = lookups.speciesRecords.constFind(speciesUuid);
  return found == lookups.speciesRecords.constEnd() ? 1.0 : epanetMsxConcentrationScale(*found, areaUnits);
}

// The keyword must describe the same unit that epanetMsxConcentrationScale converts wall values
// to, because the engine reads those numbers in the unit named here.
const char* msxAreaUnitsKeyword(MultiSpeciesAreaUnits units) {
  switch (units) {
    case MultiSpeciesAreaUnits::M2:
      return "M2";
    case MultiSpeciesAreaUnits::CM2:
      return "CM2";
    // Values without a case of their own also land here. A new area unit therefore needs a case
    // here as well as a factor in epanetMsxConcentrationScale, or its numbers and its keyword
    // would disagree. The other keyword functions below fall back in the same way, each to its own
    // default.
    default:
      return "FT2";
  }
}

const char* msxRateUnitsKeyword(MultiSpeciesRateUnits units) {
  switch (units) {
    case MultiSpeciesRateUnits::MIN:
      return "MIN";
    case MultiSpeciesRateUnits::HR:
      return "HR";
    case MultiSpeciesRateUnits::DAY:
      return "DAY";
    default:
      return "SEC";
  }
}

const char* msxSolverKeyword(MultiSpeciesSolver solver) {
  switch (solver) {
    case MultiSpeciesSolver::RK5:
      return "RK5";
    case MultiSpeciesSolver::ROS2:
      return "ROS2";
    default:
      return "EUL";
  }
}

// UG and MOLE are the two units whose values get rescaled on export; MG and MMOL values are
// written with a mass factor of 1.
const char* msxUnitsKeyword(MultiSpeciesUnits units) {
  switch (units) {
    case MultiSpeciesUnits::UG:
      return "UG";
    case MultiSpeciesUnits::MOLE:
      return "MOLE";
    case MultiSpeciesUnits::MMOL:
      return "MMOL";
    default:
      return "MG";
  }
}

const char* msxReactionKeyword(MultiSpeciesReactionType type) {
  switch (type) {
    case MultiSpeciesReactionType::FORMULA:
      return "FORMULA";
    case MultiSpeciesReactionType::EQUIL:
      return "EQUIL";
    default:
      return "RATE";
  }
}

const char* msxSourceKeyword(MultiSpeciesSourceType type) {
  switch (type) {
    case MultiSpeciesSourceType::MASS:
      return "MASS";
    case MultiSpeciesSourceType::FLOWPACED:
      return "FLOWPACED";
    case MultiSpeciesSourceType::SETPOINT:
      return "SETPOINT";
    default:
      return "CONC";
  }
}

// Joins the fields with single blanks and adds no quoting. Expressions may contain blanks, so they
// have to be passed as the last field, while a blank inside an ID would be read as a field
// boundary.
QString msxLine(std::initializer_list<QString> fields) {
  QStringList list;
  for (const QString& field : fields) {
    list.append(field);
  }
  return list.join(QLatin1Char(' '));
}

// Writes the settings that apply to the whole model. The empty string at the end becomes the blank
// line that separates this section from the next, as in the other section helpers. Any coupling
// other than NONE is written as FULL.
void appendMsxOptionsSection(QStringList& lines, const MultiSpeciesOptions& options) {
  lines << QStringLiteral("[OPTIONS]")
        << QStringLiteral("AREA_UNITS ") + QLatin1String(msxAreaUnitsKeyword(options.area_units))
        << QStringLiteral("RATE_UNITS ") + QLatin1String(msxRateUnitsKeyword(options.rate_units))
        << QStringLiteral("SOLVER ") + QLatin1String(msxSolverKeyword(options.solver))
        << QStringLiteral("COUPLING ") +
               QLatin1String(options.coupling == MultiSpeciesCoupling::NONE ? "NONE" : "FULL")
        << QStringLiteral("TIMESTEP ") + msxNumber(options.timestep_s)
        << QStringLiteral("SEGMENTS ") + QString::number(options.maximum_segments)
        << QStringLiteral("PECLET ") + msxNumber(options.peclet_number_threshold) << QString();
}

// Writes one line per species in the order type, ID, units, absolute tolerance, relative
// tolerance.
void appendMsxSpeciesSection(QStringList& lines, const NetworkHydraulic& network) {
  const MultiSpeciesOptions& options = network.multi_species.options;
  lines << QStringLiteral("[SPECIES]");
  for (const MultiSpeciesSpecies& species : network.multi_species.species) {
    // A tolerance of zero or less on the species means that it has none of its own, and the
    // model-wide default is used in its place. The relative tolerance follows the same rule.
    const double absolute =
        species.absolute_tolerance > 0.0 ? species.absolute_tolerance : options.default_absolute_tolerance;
    const double relative =
        species.relative_tolerance > 0.0 ? species.relative_tolerance : options.default_relative_tolerance;
    // The absolute tolerance is a concentration, so it is scaled like one: 0.01 on a bulk species
    // in UG is written as 10. The relative tolerance is a plain ratio and must stay unscaled. A
    // default tolerance goes through the same scaling, so its written value differs between
    // species with different units.
    lines << msxLine({QLatin1String(species.type == MultiSpeciesSpeciesType::WALL ? "WALL" : "BULK"),
                      species.id, QLatin1String(msxUnitsKeyword(species.units)),
                      msxNumber(absolute * epanetMsxConcentrationScale(species, options.area_units)),
                      msxNumber(relative)});
  }
  lines << QString();
}

// Constants and parameters are written without any unit conversion, so their values must already
// suit the expressions that use them. The terms follow as an ID and an expression each, in model
// order.
void appendMsxCoefficientsAndTerms(QStringList& lines, const NetworkMultiSpecies& model) {
  lines << QStringLiteral("[COEFFICIENTS]");
  for (const MultiSpeciesConstant& constant : model.constants) {
    lines << msxLine({QStringLiteral("CONSTANT"), constant.id, msxNumber(constant.value)});
  }
  for (const MultiSpeciesParameter& parameter : model.parameters) {
    lines << msxLine({QStringLiteral("PARAMETER"), parameter.id, msxNumber(parameter.default_value)});
  }
  lines << QString() << QStringLiteral("[TERMS]");
  for (const MultiSpeciesTerm& term : model.terms) {
    lines << msxLine({term.id, term.expression});
  }
  lines << QString();
}

// Called once for pipes and once for tanks; each call picks the reactions whose location matches
// and keeps their model order. The header is written even when no reaction matches. On failure the
// list holds a half-written section, which the caller must discard.
HydraulicSimulationStatus appendMsxReactionSection(QStringList& lines, const char* section,
                                                   MultiSpeciesReactionLocation location,
                                                   const NetworkHydraulic& network,
                                                   const MsxLookups& lookups) {
  lines << QStringLiteral("[%1]").arg(QLatin1String(section));
  for (const MultiSpeciesReaction& reaction : network.multi_species.reactions) {
    if (reaction.location != location) {
      continue;
    }
    QString species;
    HydraulicSimulationStatus status =
        resolveMsxIdOrFail(lookups.speciesIds, reaction.species_uuid, network, "reaction species", species);
    if (!status.success) {
      return status;
    }
    lines << msxLine({QLatin1String(msxReactionKeyword(reaction.type)), species, reaction.expression});
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Writes one line per source, with the pattern ID added only when there is one. Each reference is
// resolved only if the one before it succeeded, so the status returned names the first reference
// that failed.
HydraulicSimulationStatus appendMsxSourcesSection(QStringList& lines, const NetworkHydraulic& network,
                                                  const MsxLookups& lookups) {
  lines << QStringLiteral("[SOURCES]");
  for (const MultiSpeciesNodeSource& source : network.multi_species.sources) {
    QString species;
    QString node;
    HydraulicSimulationStatus status =
        resolveMsxIdOrFail(lookups.speciesIds, source.species_uuid, network, "source species", species);
    if (status.success) {
      status = resolveMsxIdOrFail(lookups.nodeIds, source.node_uuid, network, "source node", node);
    }
    QString pattern;
    // A null pattern UUID means that the source has no pattern, which is valid. A UUID that is set
    // but unknown is an error.
    if (status.success && !source.pattern_uuid.isNull()) {
      status =
          resolveMsxIdOrFail(lookups.patternIds, source.pattern_uuid, network, "source pattern", pattern);
    }
    if (!status.success) {
      return status;
    }
    // Strengths carry no area factor: sources feed bulk species only.
    double factor = 1.0;
    // Applies the mass part of epanetMsxConcentrationScale without its area part: a strength of 2
    // becomes 2000 for a species in UG and 0.002 for one in MOLE. A change to the mass factors
    // there has to be made here too.
    const auto record = lookups.speciesRecords.constFind(source.species_uuid);
    if (record != lookups.speciesRecords.constEnd()) {
      factor = record->units == MultiSpeciesUnits::UG     ? 1000.0
               : record->units == MultiSpeciesUnits::MOLE ? 0.001
                                                          : 1.0;
    }
    QString line = msxLine(
        {QLatin1String(msxSourceKeyword(source.type)), node, species, msxNumber(source.value * factor)});
    if (!source.pattern_uuid.isNull()) {
      line += QLatin1Char(' ') + pattern;
    }
    lines << line;
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Writes the network-wide values first, then those of single nodes and pipes, so that a specific
// value comes after the general one it replaces. The three loops share one pattern: resolve the
// references, stop at the first failure, and write the scaled value.
HydraulicSimulationStatus appendMsxQualitySection(QStringList& lines, const NetworkHydraulic& network,
                                                  const MsxLookups& lookups) {
  const NetworkMultiSpecies& model = network.multi_species;
  const MultiSpeciesAreaUnits area = model.options.area_units;
  lines << QStringLiteral("[QUALITY]");
  for (const MultiSpeciesGlobalInitialQuality& quality : model.initial_quality_global) {
    QString species;
    HydraulicSimulationStatus status = resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network,
                                                          "initial-quality species", species);
    if (!status.success) {
      return status;
    }
    // For a wall species in UG with CM2 as the area unit the scale is 1000 * 0.0001 = 0.1, so a
    // value of 2 per square metre is written as 0.2 per square centimetre.
    lines << msxLine({QStringLiteral("GLOBAL"), species,
                      msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  for (const MultiSpeciesNodeInitialQuality& quality : model.initial_quality_nodes) {
    QString species;
    QString node;
    HydraulicSimulationStatus status = resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network,
                                                          "initial-quality species", species);
    if (status.success) {
      status = resolveMsxIdOrFail(lookups.nodeIds, quality.node_uuid, network, "initial-quality node", node);
    }
    if (!status.success) {
      return status;
    }
    lines << msxLine({QStringLiteral("NODE"), node, species,
                      msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  for (const MultiSpeciesPipeInitialQuality& quality : model.initial_quality_pipes) {
    QString species;
    QString pipe;
    HydraulicSimulationStatus status = resolveMsxIdOrFail(lookups.speciesIds, quality.species_uuid, network,
                                                          "initial-quality species", species);
    if (status.success) {
      // The keyword written below is LINK, but the lookup covers pipes alone, so a pump or valve
      // UUID ends the export with a failure.
      status = resolveMsxIdOrFail(lookups.pipeIds, quality.pipe_uuid, network, "initial-quality pipe", pipe);
    }
    if (!status.success) {
      return status;
    }
    lines << msxLine({QStringLiteral("LINK"), pipe, species,
                      msxNumber(quality.value * msxScaleOf(lookups, quality.species_uuid, area))});
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Writes the parameter values that differ from the defaults in the coefficients section, for
// single pipes and then for single tanks. As with those defaults, no unit scaling is applied.
HydraulicSimulationStatus appendMsxParametersSection(QStringList& lines, const NetworkHydraulic& network,
                                                     const MsxLookups& lookups) {
  const NetworkMultiSpecies& model = network.multi_species;
  lines << QStringLiteral("[PARAMETERS]");
  for (const MultiSpeciesParameterOverridePipe& entry : model.parameter_overrides_pipes) {
    QString pipe;
    QString parameter;
    HydraulicSimulationStatus status =
        resolveMsxIdOrFail(lookups.pipeIds, entry.pipe_uuid, network, "parameter-override pipe", pipe);
    if (status.success) {
      status = resolveMsxIdOrFail(lookups.parameterIds, entry.parameter_uuid, network,
                                  "parameter-override parameter", parameter);
    }
    if (!status.success) {
      return status;
    }
    lines << msxLine({QStringLiteral("PIPE"), pipe, parameter, msxNumber(entry.value)});
  }
  for (const MultiSpeciesParameterOverrideTank& entry : model.parameter_overrides_tanks) {
    QString tank;
    QString parameter;
    // Searches tankIds and not nodeIds, so the UUID of a reservoir or junction is reported as
    // unresolved.
    HydraulicSimulationStatus status =
        resolveMsxIdOrFail(lookups.tankIds, entry.tank_uuid, network, "parameter-override tank", tank);
    if (status.success) {
      status = resolveMsxIdOrFail(lookups.parameterIds, entry.parameter_uuid, network,
                                  "parameter-override parameter", parameter);
    }
    if (!status.success) {
      return status;
    }
    lines << msxLine({QStringLiteral("TANK"), tank, parameter, msxNumber(entry.value)});
  }
  lines << QString();
  return makeEpanetSuccess();
}

// Splits each pattern over several lines that all begin with its ID, which the engine reads as
// continuations of the same pattern. With 14 multipliers the lines hold 6, 6 and 2 values. A
// pattern without multipliers produces no line at all.
void appendMsxPatternsSection(QStringList& lines, const NetworkMultiSpecies& model) {
  constexpr qsizetype kMultipliersPerLine = 6;
  lines << QStringLiteral("[PATTERNS]");
  for (const MultiSpeciesPattern& pattern : model.patterns) {
    for (qsizetype first = 0; first < pattern.multipliers.size(); first += kMultipliersPerLine) {
      QString line = pattern.id;
      // Stops the last line at the end of the list when fewer than six multipliers remain.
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
  // Dividing by 0.09290304, the square metres in a square foot, gives ft2/s, and the second
  // division makes the result relative. For example, 1.2e-9 m2/s is about 1.2917e-8 ft2/s, which
  // is written as roughly 1.0013.
  return squareMetresPerSecond / 0.09290304 / 1.29e-08;
}

// Leaves the section out entirely, header included, when no species has either coefficient.
void appendMsxDiffusivitySection(QStringList& lines, const NetworkMultiSpecies& model) {
  bool needed = false;
  for (const MultiSpeciesSpecies& species : model.species) {
    // Tests whether a coefficient is present, not how large it is, so one explicitly set to 0
    // still brings in the section and gets its line.
    needed = needed || species.molecular_diffusivity_m2_per_s ||
             species.longitudinal_dispersion_coefficient_m2_per_s;
  }
  if (!needed) {
    return;
  }
  lines << QStringLiteral("[DIFFUSIVITY]");
  for (const MultiSpeciesSpecies& species : model.species) {
    if (species.molecular_diffusivity_m2_per_s) {
      lines << msxLine(
          {species.id, msxNumber(msxRelativeDiffusivity(*species.molecular_diffusivity_m2_per_s))});
    }
    // A species with both coefficients gets two lines, and the trailing FIXED keyword is what
    // tells the second from the first. Both values go through the same relative conversion.
    if (species.longitudinal_dispersion_coefficient_m2_per_s) {
      lines << msxLine(
          {species.id,
           msxNumber(msxRelativeDiffusivity(*species.longitudinal_dispersion_coefficient_m2_per_s)),
           QStringLiteral("FIXED")});
    }
  }
  lines << QString();
}

}  // namespace

// Gives the factor that turns a model value into the unit written for the engine. Model amounts
// are in mg or mmol, per square metre for wall species, so a wall species in UG with FT2 gets 1000
// * 0.09290304 = 92.90304. EpanetMsxProject::run uses the same factor as a divisor for results, so
// a change here acts on both directions together.
double epanetMsxConcentrationScale(const MultiSpeciesSpecies& species, MultiSpeciesAreaUnits areaUnits) {
  double mass = 1.0;
  if (species.units == MultiSpeciesUnits::UG) {
    mass = 1000.0;
  } else if (species.units == MultiSpeciesUnits::MOLE) {
    mass = 0.001;
  }
  // A bulk concentration is an amount per volume, so the area unit must not affect it.
  if (species.type != MultiSpeciesSpeciesType::WALL) {
    return mass;
  }
  // Stays 1 for M2, since model wall values are already per square metre.
  double area = 1.0;
  if (areaUnits == MultiSpeciesAreaUnits::FT2) {
    area = 0.09290304;
  } else if (areaUnits == MultiSpeciesAreaUnits::CM2) {
    area = 0.0001;
  }
  return mass * area;
}

// Produces the complete input text, or a failed status and an empty text. The text is assigned
// only after the last section has been written, so a caller can't receive part of a file.
HydraulicSimulationStatus retrieveEpanetMsxText(const NetworkHydraulic& network,
                                                const MultiSpeciesRunOptions& options, QString& text) {
  // Cleared before the first check, so text from an earlier call does not survive a failure.
  text.clear();
  HydraulicSimulationStatus status = validateEpanetMultiSpeciesModel(network);
  if (!status.success) {
    return status;
  }
  status = validateEpanetMultiSpeciesRun(network, options);
  if (!status.success) {
    return status;
  }
  // Built after validation and shared by the helpers that need to resolve references. It holds
  // copies of the IDs, so it reflects the network as it was at this point.
  const MsxLookups lookups = buildMsxLookups(network);
  const NetworkMultiSpecies& model = network.multi_species;
  QStringList lines;
  if (!network.title_line_1.isEmpty()) {
    lines << QStringLiteral("[TITLE]") << network.title_line_1 << QString();
  }
  appendMsxOptionsSection(lines, model.options);
  appendMsxSpeciesSection(lines, network);
  appendMsxCoefficientsAndTerms(lines, model);
  // From here to the parameters section, each step runs only if the previous one succeeded, which
  // keeps the first failure in status until it is returned below.
  status = appendMsxReactionSection(lines, "PIPES", MultiSpeciesReactionLocation::Pipe, network, lookups);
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
  // Patterns and diffusivities refer to no other records, so these helpers have nothing to resolve
  // and return no status.
  appendMsxPatternsSection(lines, model);
  appendMsxDiffusivitySection(lines, model);
  lines << QStringLiteral("[END]");
  text = lines.join(QLatin1Char('\n'));
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
