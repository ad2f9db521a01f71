/*
 * Checks a network's multi-species model, and the output selection of a run over it, and collects
 * what is wrong as statuses. The model check makes four passes, over identities, references,
 * numbers and expressions, which append to one shared list, so a single call can report problems
 * from all of them. No pass relies on an earlier one having succeeded, so each has to cope with
 * null or repeated UUIDs and unresolved references. analyzeExpression is the scanner behind the
 * expression pass: it yields the symbols that are looked up among the model's identifiers and
 * followed from term to term in search of cycles.
 */
#include "epanet_msx_validator.h"
#include "checked_list_detach.h"
#include "epanet_network_validator_support.h"
#include "epanet_status_helpers.h"

#include <velto/model/value_rule_table.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <utility>
#include <vector>

namespace velto::simulation {

using namespace velto::model;
using EpanetNetworkValidatorSupport::uuidText;
using Stage = HydraulicSimulationStatusEnums::Stage;
using Operation = HydraulicSimulationStatusEnums::Operation;
using EntityType = HydraulicSimulationStatusEnums::EntityType;

namespace {

// The names the engine gives the hydraulic variables; identifiers may not take them.
const QSet<QString>& hydraulicVariable() {
  // Held in upper case because lookups convert the candidate with toUpper first, so `len` and
  // `Len` both match LEN. A name added here also becomes forbidden as an identifier, since
  // reservedSymbol returns this same set.
  static const QSet<QString> names{QStringLiteral("D"),  QStringLiteral("Q"),  QStringLiteral("U"),
                                   QStringLiteral("RE"), QStringLiteral("US"), QStringLiteral("FF"),
                                   QStringLiteral("AV"), QStringLiteral("KC"), QStringLiteral("LEN")};
  return names;
}

const QSet<QString>& reservedSymbol() {
  return hydraulicVariable();
}

// Functions an expression may use without the model defining them, looked up in upper case. A name
// missing here is read as an ordinary symbol: `MIN(a)` yields the symbols MIN and a, and MIN then
// has to be an identifier of the model.
const QSet<QString>& mathFunction() {
  static const QSet<QString> names{
      QStringLiteral("COS"),  QStringLiteral("SIN"),   QStringLiteral("TAN"),  QStringLiteral("COT"),
      QStringLiteral("ABS"),  QStringLiteral("SGN"),   QStringLiteral("SQRT"), QStringLiteral("LOG"),
      QStringLiteral("EXP"),  QStringLiteral("ASIN"),  QStringLiteral("ACOS"), QStringLiteral("ATAN"),
      QStringLiteral("ACOT"), QStringLiteral("SINH"),  QStringLiteral("COSH"), QStringLiteral("TANH"),
      QStringLiteral("COTH"), QStringLiteral("LOG10"), QStringLiteral("STEP")};
  return names;
}

// One input line of the engine holds at most this many bytes.
constexpr qsizetype kMaximumLineBytes = 1023;

// The entity of the status is the network, not the record at fault, so whatever identifies that
// record has to be put into `message` or `details`.
HydraulicSimulationStatus msxValidationFailure(const NetworkHydraulic& network, const QString& message,
                                               const QStringList& details = {}) {
  HydraulicSimulationStatus status =
      makeEpanetStatus(Stage::ConfigureOptions, Operation::ConfigureMultiSpecies,
                       EntityType::MultiSpeciesSolver, network.name, network.uuid, message);
  status.details = details;
  return status;
}

// Narrower than QChar::isLetter, which also accepts letters such as é; analyzeExpression rejects
// those as unsupported characters.
bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a number starting at `at`; returns the position after it, or -1 with the error message.
qsizetype readNumber(const QString& text, qsizetype at, QString& error) {
  // Reads digits with an optional point and exponent. Started at 0, `1.5e-3` counts two mantissa
  // digits and returns 6; `.5` and `5.` pass with one digit, and a lone `.` fails with none. A
  // leading sign is not part of the number: the caller steps over it as an operator.
  const qsizetype size = text.size();
  qsizetype digits = 0;
  while (at < size && isAsciiDigit(text.at(at))) {
    ++at;
    ++digits;
  }
  if (at < size && text.at(at) == QLatin1Char('.')) {
    ++at;
    while (at < size && isAsciiDigit(text.at(at))) {
      ++at;
      ++digits;
    }
  }
  if (digits == 0) {
    error = QStringLiteral("expression contains an invalid number");
    return -1;
  }
  if (at < size && (text.at(at) == QLatin1Char('e') || text.at(at) == QLatin1Char('E'))) {
    ++at;
    if (at < size && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
      ++at;
    }
    const qsizetype exponentStart = at;
    while (at < size && isAsciiDigit(text.at(at))) {
      ++at;
    }
    // An e right after the mantissa is read as an exponent, not as the start of a name. So `2e`
    // and `2e+` fail here, and so does `2exp(x)`, which has to be written `2*exp(x)`.
    if (at == exponentStart) {
      error = QStringLiteral("expression contains an invalid scientific-notation exponent");
      return -1;
    }
  }
  return at;
}

// ---- Identity pass ----

struct IdentityState {
  QSet<QUuid> uuids;     // every record UUID seen so far
  QSet<QString> msxIds;  // species, constants, parameters and terms
  // Kept apart from msxIds, so a pattern may share its ID with a species, though not its UUID.
  QSet<QString> patternIds;
};

// The ID has to stay one token in the MSX text: white space would split it, `;` starts a comment
// and square brackets delimit section names.
bool isValidIdentifier(const QString& id) {
  if (id.isEmpty()) {
    return false;
  }
  for (const QChar c : id) {
    if (c.isSpace() || c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
        c == QLatin1Char(']')) {
      return false;
    }
  }
  return true;
}

// Tests one record against those seen before and then adds it to `state`, so of two clashing
// records the later one is reported. UUID and ID are judged independently: a record without a UUID
// can fail for its ID as well.
void validateIdentity(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures,
                      IdentityState& state, const QString& label, const QString& id, const QUuid& uuid,
                      bool isPattern) {
  const QString idLine = QStringLiteral("ID: %1").arg(id);
  const QString labelledIdLine = QStringLiteral("%1 ID: %2").arg(label, id);
  if (uuid.isNull()) {
    failures.append(
        msxValidationFailure(network, QStringLiteral("Multi-species %1 has no UUID").arg(label), {idLine}));
  } else if (state.uuids.contains(uuid)) {
    failures.append(
        msxValidationFailure(network, QStringLiteral("Multi-species UUID is duplicated"),
                             {labelledIdLine, QStringLiteral("Duplicate UUID: %1").arg(uuidText(uuid))}));
  } else {
    state.uuids.insert(uuid);
  }
  if (!isValidIdentifier(id)) {
    failures.append(msxValidationFailure(
        network, QStringLiteral("Multi-species %1 has an invalid identifier").arg(label),
        {idLine,
         QStringLiteral("Identifiers must be non-empty single MSX tokens without whitespace, comments, "
                        "quotes, or section delimiters")}));
    // An unusable ID is not recorded, so two empty IDs give two invalid-identifier failures and no
    // duplicate failure.
    return;
  }
  // Compared in upper case, whereas duplicates below are compared exactly: `len` clashes with LEN,
  // but `cl2` and `CL2` count as two IDs. A reserved ID is still recorded, so a second identical
  // one is reported both as reserved and as duplicated.
  if (!isPattern && reservedSymbol().contains(id.toUpper())) {
    failures.append(msxValidationFailure(
        network, QStringLiteral("Multi-species %1 uses a reserved MSX identifier").arg(label), {idLine}));
  }
  QSet<QString>& ids = isPattern ? state.patternIds : state.msxIds;
  if (ids.contains(id)) {
    failures.append(msxValidationFailure(
        network, QStringLiteral("Multi-species identifier is duplicated in the MSX namespace"),
        {labelledIdLine}));
  } else {
    ids.insert(id);
  }
}

// Fits record types that have `id` and `uuid`. Reactions are checked for their UUID alone, in
// validateIdentityPass itself.
template <class Record>
void validateIdentities(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures,
                        IdentityState& state, const QList<Record>& records, const QString& label,
                        bool isPattern = false) {
  for (const Record& record : records) {
    validateIdentity(network, failures, state, label, record.id, record.uuid, isPattern);
  }
}

// One state spans all the lists, which makes IDs unique across species, constants, parameters and
// terms, and UUIDs unique across patterns and reactions too. The order of the lists decides which
// record is blamed: a constant named like a species is reported as a constant with a duplicated
// ID.
void validateIdentityPass(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures) {
  const NetworkMultiSpecies& model = network.multi_species;
  IdentityState state;
  validateIdentities(network, failures, state, model.species, QStringLiteral("species"));
  validateIdentities(network, failures, state, model.constants, QStringLiteral("constant"));
  validateIdentities(network, failures, state, model.parameters, QStringLiteral("parameter"));
  validateIdentities(network, failures, state, model.terms, QStringLiteral("term"));
  validateIdentities(network, failures, state, model.patterns, QStringLiteral("pattern"), true);
  for (const MultiSpeciesReaction& reaction : model.reactions) {
    if (reaction.uuid.isNull()) {
      failures.append(msxValidationFailure(network, QStringLiteral("Multi-species reaction has no UUID")));
    } else if (state.uuids.contains(reaction.uuid)) {
      failures.append(
          msxValidationFailure(network, QStringLiteral("Multi-species UUID is duplicated"),
                               {QStringLiteral("Reaction UUID: %1").arg(uuidText(reaction.uuid))}));
    } else {
      state.uuids.insert(reaction.uuid);
    }
  }
}

// ---- References and assignments ----

struct TargetSet {
  // The UUIDs that one kind of reference may name, and those that are enabled. reference() accepts
  // a UUID at once only when both sets hold it.
  QSet<QUuid> all;
  QSet<QUuid> enabled;
};

template <class Record>
TargetSet recordTargets(const QList<Record>& records) {
  return {EpanetNetworkValidatorSupport::entityUuids(records),
          EpanetNetworkValidatorSupport::enabledEntityUuids(records)};
}

TargetSet libraryTargets(QSet<QUuid> uuids) {
  TargetSet targets{std::move(uuids), {}};
  // Copied from `targets.all`, because `uuids` has been moved from by now.
  targets.enabled = targets.all;  // library records cannot be disabled
  return targets;
}

// Checks what the model's records point at. The constructor gathers the target sets once, and
// run() then tests each reference by hash lookup instead of searching the lists. The object keeps
// references to the network and the failure list, so both must outlive it; run() is const although
// it appends to that list.
class AssignmentChecks {
public:
  AssignmentChecks(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures)
      : network_(network), failures_(failures) {
    const NetworkMultiSpecies& model = network.multi_species;
    species_ = libraryTargets(EpanetNetworkValidatorSupport::entityUuids(model.species));
    parameters_ = libraryTargets(EpanetNetworkValidatorSupport::entityUuids(model.parameters));
    patterns_ = libraryTargets(EpanetNetworkValidatorSupport::entityUuids(model.patterns));
    for (const MultiSpeciesSpecies& species : model.species) {
      speciesTypes_.insert(species.uuid, species.type);  // a repeated UUID is an identity failure
    }
    // Nodes, pipes and tanks can be disabled, so they need an enabled set of their own, unlike the
    // library records above.
    nodes_ = {EpanetNetworkValidatorSupport::nodeUuids(network),
              EpanetNetworkValidatorSupport::enabledNodeUuids(network)};
    pipes_ = recordTargets(network.links_pipes);
    tanks_ = recordTargets(network.nodes_tanks);
  }

  // Each list is handled alike: resolve the references, then refuse a second record with the same
  // key. An unresolved reference does not skip the duplicate check, which goes by the UUIDs alone.
  void run() const {
    const NetworkMultiSpecies& model = network_.multi_species;
    checkReactions(model.reactions);
    QSet<std::pair<QUuid, QUuid>> pairs;
    pairs.reserve(model.parameter_overrides_pipes.size());
    for (const auto& record : model.parameter_overrides_pipes) {
      reference(pipes_, record.pipe_uuid, "parameter-override pipe");
      reference(parameters_, record.parameter_uuid, "parameter-override parameter");
      duplicate(pairs, {record.pipe_uuid, record.parameter_uuid},
                "Multi-species pipe parameter override is duplicated");
    }
    // The set is emptied between lists because a key has a meaning only within one list. Node
    // initial qualities and sources, for example, both use (node, species), and a node may have
    // one of each for the same species.
    pairs.clear();
    pairs.reserve(model.parameter_overrides_tanks.size());
    for (const auto& record : model.parameter_overrides_tanks) {
      reference(tanks_, record.tank_uuid, "parameter-override tank");
      reference(parameters_, record.parameter_uuid, "parameter-override parameter");
      duplicate(pairs, {record.tank_uuid, record.parameter_uuid},
                "Multi-species tank parameter override is duplicated");
    }
    pairs.clear();
    pairs.reserve(model.initial_quality_global.size());
    for (const auto& record : model.initial_quality_global) {
      reference(species_, record.species_uuid, "global initial-quality species");
      // There is one global value per species, so a null UUID fills the second half of the key and
      // the species alone decides.
      duplicate(pairs, {record.species_uuid, QUuid()},
                "Multi-species global initial quality is duplicated for a species");
    }
    pairs.clear();
    pairs.reserve(model.initial_quality_nodes.size());
    for (const auto& record : model.initial_quality_nodes) {
      reference(nodes_, record.node_uuid, "initial-quality node");
      reference(species_, record.species_uuid, "initial-quality species");
      wallSpecies(record.species_uuid,
                  "Wall species cannot define node initial quality because EPANET-MSX ignores it");
      duplicate(pairs, {record.node_uuid, record.species_uuid},
                "Multi-species node initial quality is duplicated");
    }
    pairs.clear();
    pairs.reserve(model.initial_quality_pipes.size());
    for (const auto& record : model.initial_quality_pipes) {
      reference(pipes_, record.pipe_uuid, "initial-quality pipe");
      reference(species_, record.species_uuid, "initial-quality species");
      duplicate(pairs, {record.pipe_uuid, record.species_uuid},
                "Multi-species pipe initial quality is duplicated");
    }
    pairs.clear();
    pairs.reserve(model.sources.size());
    for (const auto& record : model.sources) {
      reference(nodes_, record.node_uuid, "source node");
      reference(species_, record.species_uuid, "source species");
      // A null pattern UUID is accepted as a source without a pattern; only one that is given has
      // to resolve.
      if (!record.pattern_uuid.isNull()) {
        reference(patterns_, record.pattern_uuid, "source pattern");
      }
      wallSpecies(record.species_uuid,
                  "Wall species cannot define a node source because EPANET-MSX ignores it");
      duplicate(pairs, {record.node_uuid, record.species_uuid},
                "Multi-species node source is duplicated for a species");
    }
  }

private:
  void checkReactions(const QList<MultiSpeciesReaction>& reactions) const {
    // A species may have one reaction for each location: a Tank reaction and one elsewhere can
    // stand together, two Tank reactions cannot.
    QSet<std::pair<QUuid, qint32>> seen;
    for (const MultiSpeciesReaction& reaction : reactions) {
      reference(species_, reaction.species_uuid, "reaction species");
      const QString speciesLine = QStringLiteral("Species UUID: %1").arg(uuidText(reaction.species_uuid));
      if (reaction.location == MultiSpeciesReactionLocation::Tank && isWall(reaction.species_uuid)) {
        failures_.append(
            msxValidationFailure(network_,
                                 QStringLiteral("Wall species cannot define a tank reaction because "
                                                "EPANET-MSX tank chemistry only processes bulk species"),
                                 {speciesLine}));
      }
      // The location is held as its integer value, which is also what the `Location:` detail below
      // prints.
      const auto key = std::pair{reaction.species_uuid, static_cast<qint32>(reaction.location)};
      if (seen.contains(key)) {
        failures_.append(msxValidationFailure(
            network_,
            QStringLiteral(
                "Multi-species model defines more than one reaction for the same species and location"),
            {speciesLine, QStringLiteral("Location: %1").arg(key.second)}));
      } else {
        seen.insert(key);
      }
    }
  }

  void reference(const TargetSet& targets, const QUuid& reference, const char* label) const {
    // The common case, a reference to an enabled record, without building a status.
    if (!reference.isNull() && targets.enabled.contains(reference) && targets.all.contains(reference)) {
      return;
    }
    HydraulicSimulationStatus status = EpanetNetworkValidatorSupport::validateReference(
        targets.all, targets.enabled, reference, EntityType::MultiSpeciesSolver, network_.name, network_.uuid,
        QString::fromLatin1(label), false);
    if (!status.success) {
      // The shared helper words the failure; stage and operation are then overwritten so that it
      // is filed like the failures of msxValidationFailure.
      status.stage = Stage::ConfigureOptions;
      status.operation = Operation::ConfigureMultiSpecies;
      failures_.append(status);
    }
  }

  // A species UUID that the model does not hold counts as not wall, so an unresolved species is
  // left to reference() and draws no wall-species failure on top.
  bool isWall(const QUuid& species) const {
    const auto found = speciesTypes_.constFind(species);
    return found != speciesTypes_.cend() && *found == MultiSpeciesSpeciesType::WALL;
  }

  void wallSpecies(const QUuid& species, const char* message) const {
    if (isWall(species)) {
      failures_.append(msxValidationFailure(network_, QString::fromLatin1(message)));
    }
  }

  // The first record of a pair is accepted; every later one with the same pair fails.
  void duplicate(QSet<std::pair<QUuid, QUuid>>& seen, const std::pair<QUuid, QUuid>& key,
                 const char* message) const {
    // An insertion that leaves the size unchanged has met an equal key. This takes one lookup
    // where `contains` followed by `insert` would take two. Three records with the same key give
    // two failures.
    const qsizetype before = seen.size();
    seen.insert(key);
    if (seen.size() == before) {
      failures_.append(msxValidationFailure(network_, QString::fromLatin1(message)));
    }
  }

  const NetworkHydraulic& network_;
  QList<HydraulicSimulationStatus>& failures_;
  TargetSet species_;
  TargetSet parameters_;
  TargetSet patterns_;
  TargetSet nodes_;
  TargetSet pipes_;
  TargetSet tanks_;
  // Lets isWall find a type by UUID without searching the species list for each record.
  QHash<QUuid, MultiSpeciesSpeciesType> speciesTypes_;
};

// ---- Numerics ----

class NumericChecks {
public:
  NumericChecks(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures)
      : network_(network), failures_(failures) {}

  void finite(double value, const QString& fieldPath) const { check(value, fieldPath, false); }
  void nonNegative(double value, const QString& fieldPath) const { check(value, fieldPath, true); }
  // The caller evaluates the limit and passes only the outcome, so `message` has to state the
  // limit itself.
  void bounded(bool passes, const char* fieldPath, const char* message) const {
    if (!passes) {
      failures_.append(msxValidationFailure(network_, QString::fromLatin1(message),
                                            {QStringLiteral("Field: %1").arg(QLatin1String(fieldPath))}));
    }
  }
  void rejected(const QString& message, const QStringList& details) const {
    failures_.append(msxValidationFailure(network_, message, details));
  }

private:
  void check(double value, const QString& fieldPath, bool nonNegative) const {
    // isfinite rules out NaN and both infinities. With `nonNegative` zero still passes: 0.0 is
    // accepted and -0.1 is not.
    const bool passes = std::isfinite(value) && (!nonNegative || value >= 0.0);
    if (!passes) {
      failures_.append(msxValidationFailure(
          network_, QStringLiteral("Multi-species model contains an invalid numeric value"),
          {QStringLiteral("Field: %1").arg(fieldPath),
           nonNegative ? QStringLiteral("Value must be finite and non-negative")
                       : QStringLiteral("Value must be finite")}));
    }
  }

  const NetworkHydraulic& network_;
  QList<HydraulicSimulationStatus>& failures_;
};

// Indices are zero-based: the fourth source appears as `multi_species.sources[3].value`.
QString indexedPath(const char* pattern, qsizetype index) {
  return QString::fromLatin1(pattern).arg(index);
}

void validateSpeciesNumerics(const NumericChecks& checks, const QList<MultiSpeciesSpecies>& species) {
  for (qsizetype i = 0; i < species.size(); ++i) {
    const MultiSpeciesSpecies& s = species.at(i);
    checks.nonNegative(s.absolute_tolerance, indexedPath("multi_species.species[%1].absolute_tolerance", i));
    checks.nonNegative(s.relative_tolerance, indexedPath("multi_species.species[%1].relative_tolerance", i));
    const auto& diffusivity = s.molecular_diffusivity_m2_per_s;
    const auto& dispersion = s.longitudinal_dispersion_coefficient_m2_per_s;
    // Both coefficients are optional, and an absent one is not checked.
    if (diffusivity.has_value()) {
      checks.nonNegative(*diffusivity,
                         indexedPath("multi_species.species[%1].molecular_diffusivity_m2_per_s", i));
    }
    if (dispersion.has_value()) {
      checks.nonNegative(
          *dispersion,
          indexedPath("multi_species.species[%1].longitudinal_dispersion_coefficient_m2_per_s", i));
    }
    const QStringList speciesLine = checkedListOf({QStringLiteral("Species: %1").arg(s.id)});
    // This test and the next go by presence, not value, so a coefficient set to 0 counts as
    // defined. They are independent of each other: a wall species with both coefficients gets two
    // failures.
    if (s.type == MultiSpeciesSpeciesType::WALL && (diffusivity.has_value() || dispersion.has_value())) {
      checks.rejected(QStringLiteral("Multi-species dispersion coefficients are valid only for bulk species"),
                      speciesLine);
    }
    if (diffusivity.has_value() && dispersion.has_value()) {
      checks.rejected(
          QStringLiteral("Multi-species species cannot define both molecular diffusivity and fixed "
                         "longitudinal dispersion"),
          speciesLine);
    }
  }
}

// `valueOf` picks the field to test, because parameters keep theirs in `default_value` and the
// other records in `value`. `pattern` is a field path whose %1 takes the record's index.
template <class Record, class ValueOf>
void validateValues(const NumericChecks& checks, const QList<Record>& records, const char* pattern,
                    bool nonNegative, ValueOf valueOf) {
  for (qsizetype i = 0; i < records.size(); ++i) {
    if (nonNegative) {
      checks.nonNegative(valueOf(records.at(i)), indexedPath(pattern, i));
    } else {
      checks.finite(valueOf(records.at(i)), indexedPath(pattern, i));
    }
  }
}

// Constants, parameters, overrides and pattern multipliers need only be finite and may be
// negative. Tolerances, dispersion coefficients, initial qualities and source values must also be
// at least zero.
void validateNumerics(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures) {
  const NetworkMultiSpecies& model = network.multi_species;
  const MultiSpeciesOptions& options = model.options;
  const NumericChecks checks(network, failures);
  // The isfinite test is there for infinity, which would pass the comparison; NaN fails the
  // comparison anyway. A step of 0.001 passes and 0.0005 does not.
  checks.bounded(std::isfinite(options.timestep_s) && options.timestep_s >= 0.001,
                 "multi_species.options.timestep_s",
                 "Multi-species timestep must be finite and at least 0.001 seconds");
  // The limit comes from the shared rule table, while the message spells it out as text, so a
  // change in the table has to be followed here.
  checks.bounded(
      velto::model::value_rule_table::kPecletNumberThreshold.run.passes(options.peclet_number_threshold),
      "multi_species.options.peclet_number_threshold",
      "Multi-species Peclet-number threshold must be finite and at least 1");
  checks.bounded(options.maximum_segments >= 50, "multi_species.options.maximum_segments",
                 "Multi-species maximum segment count must be at least 50");
  checks.nonNegative(options.default_absolute_tolerance,
                     QStringLiteral("multi_species.options.default_absolute_tolerance"));
  checks.nonNegative(options.default_relative_tolerance,
                     QStringLiteral("multi_species.options.default_relative_tolerance"));
  validateSpeciesNumerics(checks, model.species);
  const auto value = [](const auto& record) { return record.value; };
  validateValues(checks, model.constants, "multi_species.constants[%1].value", false, value);
  validateValues(checks, model.parameters, "multi_species.parameters[%1].default_value", false,
                 [](const MultiSpeciesParameter& parameter) { return parameter.default_value; });
  validateValues(checks, model.parameter_overrides_pipes, "multi_species.parameter_overrides_pipes[%1].value",
                 false, value);
  validateValues(checks, model.parameter_overrides_tanks, "multi_species.parameter_overrides_tanks[%1].value",
                 false, value);
  for (qsizetype p = 0; p < model.patterns.size(); ++p) {
    const MultiSpeciesPattern& pattern = model.patterns.at(p);
    // Needs a failure of its own, since the loop below has nothing to look at in an empty pattern.
    if (pattern.multipliers.isEmpty()) {
      checks.rejected(QStringLiteral("Multi-species pattern must contain at least one multiplier"),
                      {QStringLiteral("Pattern: %1").arg(pattern.id)});
    }
    for (qsizetype m = 0; m < pattern.multipliers.size(); ++m) {
      checks.finite(pattern.multipliers.at(m),
                    QStringLiteral("multi_species.patterns[%1].multipliers[%2]").arg(p).arg(m));
    }
  }
  validateValues(checks, model.initial_quality_global, "multi_species.initial_quality_global[%1].value", true,
                 value);
  validateValues(checks, model.initial_quality_nodes, "multi_species.initial_quality_nodes[%1].value", true,
                 value);
  validateValues(checks, model.initial_quality_pipes, "multi_species.initial_quality_pipes[%1].value", true,
                 value);
  validateValues(checks, model.sources, "multi_species.sources[%1].value", true, value);
}

// ---- Expressions ----

using TermGraph = QHash<QString, QStringList>;

// Depth first from `start`, without recursion so that a long chain of terms cannot exhaust the
// stack. States: 1 on the current path, 2 finished. On a cycle, `cycle` holds it with the
// repeated term at both ends.
bool findTermCycle(const QString& start, const TermGraph& graph, QHash<QString, int>& states,
                   QStringList& path, QStringList& cycle) {
  // `next` is the index of the first dependency not yet looked at, so the walk resumes there once
  // a deeper term is finished.
  struct Frame {
    QString term;
    qsizetype next = 0;
  };
  std::vector<Frame> stack;
  // State, path and stack change together. `path` lists the terms on the stack in order, and
  // cutting a cycle out of it relies on a term in state 1 being found there.
  const auto enter = [&](const QString& term) {
    states.insert(term, 1);
    path.append(term);
    stack.push_back(Frame{term, 0});
  };
  enter(start);
  while (!stack.empty()) {
    // This reference points into the vector, and the push_back in `enter` may invalidate it. That
    // is why `next` is advanced before `enter` is called and the frame is not touched after it.
    Frame& frame = stack.back();
    const QStringList& dependencies = graph.value(frame.term);
    if (frame.next >= dependencies.size()) {
      path.removeLast();
      states.insert(frame.term, 2);
      stack.pop_back();
      continue;
    }
    const QString dependency = dependencies.at(frame.next++);
    if (!graph.contains(dependency)) {
      continue;  // species, constants and parameters are never followed
    }
    const int state = states.value(dependency, 0);
    // With A = B + 1 and B = A * 2, started at A, the path is [A, B] when B names A, which is in
    // state 1. The path from A onwards plus the appended A gives A -> B -> A. A term that names
    // itself gives A -> A.
    if (state == 1) {
      cycle = path.mid(path.indexOf(dependency));
      cycle.append(dependency);
      return true;
    }
    // A dependency in state 2 is passed over: all it leads to has been searched without meeting a
    // cycle. A term shared by many others is therefore expanded only once.
    if (state == 0) {
      enter(dependency);
    }
  }
  return false;
}

// The line limit is in bytes, and QString counts UTF-16 units: é has size 1 but takes two bytes in
// UTF-8.
qsizetype utf8Length(const QString& text) {
  return text.toUtf8().size();
}

void validateExpressions(const NetworkHydraulic& network, QList<HydraulicSimulationStatus>& failures) {
  const NetworkMultiSpecies& model = network.multi_species;
  // All identifiers are gathered before an expression is read, so a term may name one that stands
  // later in the list. Symbols are matched exactly, including case.
  QSet<QString> known;
  for (const auto& record : model.species) {
    known.insert(record.id);
  }
  for (const auto& record : model.constants) {
    known.insert(record.id);
  }
  for (const auto& record : model.parameters) {
    known.insert(record.id);
  }
  for (const auto& record : model.terms) {
    known.insert(record.id);
  }

  TermGraph graph;
  for (const MultiSpeciesTerm& term : model.terms) {
    const QString termLine = QStringLiteral("Term: %1").arg(term.id);
    const ExpressionAnalysis analysis = analyzeExpression(term.expression);
    // A term whose expression cannot be read gets no entry in the graph, so the cycle search
    // treats it as a dead end.
    if (!analysis.ok) {
      failures.append(msxValidationFailure(network,
                                           QStringLiteral("Multi-species term has an invalid expression"),
                                           {termLine, analysis.message}));
      continue;
    }
    // The 1 stands for the space between ID and expression: a two-byte ID leaves 1020 bytes for
    // the expression. A term that is too long still enters the graph below.
    if (utf8Length(term.id) + 1 + utf8Length(term.expression) > kMaximumLineBytes) {
      failures.append(msxValidationFailure(
          network, QStringLiteral("Multi-species term exceeds the EPANET-MSX input line limit"), {termLine}));
    }
    QStringList dependencies;
    for (const QString& symbol : analysis.symbols) {
      if (known.contains(symbol)) {
        dependencies.append(symbol);
      } else {
        failures.append(msxValidationFailure(
            network, QStringLiteral("Multi-species term references an unknown expression symbol"),
            {termLine, QStringLiteral("Symbol: %1").arg(symbol)}));
      }
    }
    // Unknown symbols are left out. The known ones may also be species, constants or parameters;
    // findTermCycle skips those because they have no key in the graph.
    graph.insert(term.id, dependencies);
  }

  for (const MultiSpeciesReaction& reaction : model.reactions) {
    const QString reactionLine = QStringLiteral("Reaction UUID: %1").arg(uuidText(reaction.uuid));
    const ExpressionAnalysis analysis = analyzeExpression(reaction.expression);
    if (!analysis.ok) {
      failures.append(msxValidationFailure(network,
                                           QStringLiteral("Multi-species reaction has an invalid expression"),
                                           {reactionLine, analysis.message}));
      continue;
    }
    for (const QString& symbol : analysis.symbols) {
      if (!known.contains(symbol)) {
        failures.append(msxValidationFailure(
            network, QStringLiteral("Multi-species reaction references an unknown expression symbol"),
            {reactionLine, QStringLiteral("Symbol: %1").arg(symbol)}));
      }
    }
    // Stays empty when no species has this UUID. The unresolved reference is the business of
    // AssignmentChecks, and the length is then measured without an ID.
    QString speciesId;
    for (const MultiSpeciesSpecies& species : model.species) {
      if (species.uuid == reaction.species_uuid) {
        speciesId = species.id;
        break;
      }
    }
    // Measured with the keyword FORMULA whatever the reaction's type.
    const QString line = QStringLiteral("FORMULA %1 ").arg(speciesId) + reaction.expression;
    // FORMULA is longer than the keywords RATE and EQUIL, so the measure is an upper bound for
    // those types. For a species CL2 the prefix takes 7 + 1 + 3 + 1 = 12 bytes, which leaves 1011
    // for the expression.
    if (utf8Length(line) > kMaximumLineBytes) {
      failures.append(msxValidationFailure(
          network, QStringLiteral("Multi-species reaction exceeds the EPANET-MSX input line limit"),
          {reactionLine}));
    }
  }

  // Shared by all the searches below, so a term finished in one is not expanded again in another;
  // `path` and `cycle` start afresh for each.
  QHash<QString, int> states;
  for (const MultiSpeciesTerm& term : model.terms) {
    if (states.contains(term.id)) {
      continue;
    }
    QStringList path;
    QStringList cycle;
    if (graph.contains(term.id) && findTermCycle(term.id, graph, states, path, cycle)) {
      failures.append(msxValidationFailure(
          network, QStringLiteral("Multi-species terms contain a cyclic expression dependency"),
          {QStringLiteral("Cycle: %1").arg(cycle.join(QStringLiteral(" -> ")))}));
      // Only the first cycle is reported. The search that found it leaves its terms in state 1,
      // and a further search that met one of them would take it for part of its own path.
      return;
    }
  }
}

// The options are not looked at: a model in which nothing but options was set counts as empty, and
// validateEpanetMultiSpeciesModel then returns before the numeric checks.
bool isEmptyModel(const NetworkMultiSpecies& model) {
  return model.species.isEmpty() && model.constants.isEmpty() && model.parameters.isEmpty() &&
         model.parameter_overrides_pipes.isEmpty() && model.parameter_overrides_tanks.isEmpty() &&
         model.terms.isEmpty() && model.reactions.isEmpty() && model.patterns.isEmpty() &&
         model.initial_quality_global.isEmpty() && model.initial_quality_nodes.isEmpty() &&
         model.initial_quality_pipes.isEmpty() && model.sources.isEmpty();
}

}  // namespace

// Scans once from left to right, checking characters, numbers and parentheses and collecting the
// names the model has to define, each once and in order of first appearance. `K1*CL2 + exp(-K1*Q)`
// yields K1 and CL2: exp is a function, the second K1 is already seen, and Q is a hydraulic
// variable.
ExpressionAnalysis analyzeExpression(const QString& expression) {
  ExpressionAnalysis analysis;
  const auto fail = [&](const QString& message) {
    analysis.ok = false;
    analysis.message = message;
    // Drops the symbols gathered before the error, so a failed analysis carries none.
    analysis.symbols.clear();
    return analysis;
  };
  if (expression.trimmed().isEmpty()) {
    return fail(QStringLiteral("expression must not be empty"));
  }
  QSet<QString> seen;
  qsizetype depth = 0;
  const qsizetype size = expression.size();
  qsizetype at = 0;
  while (at < size) {
    const QChar c = expression.at(at);
    // Has to come before the isSpace test, which also accepts newline and carriage return and
    // would let them through. A line break would split the expression over two input lines, and
    // `;` would turn the rest of it into a comment.
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(';')) {
      return fail(QStringLiteral("expression must not contain newlines or MSX comment delimiters"));
    }
    if (c.isSpace() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') ||
        c == QLatin1Char('/') || c == QLatin1Char('^')) {
      ++at;
    } else if (c == QLatin1Char('(')) {
      ++depth;
      ++at;
    } else if (c == QLatin1Char(')')) {
      // Tested at each closing parenthesis and not just at the end, because `)(` finishes at depth
      // 0 too.
      if (--depth < 0) {
        return fail(QStringLiteral("expression has an unmatched closing parenthesis"));
      }
      ++at;
    } else if (isAsciiDigit(c) || c == QLatin1Char('.')) {
      QString error;
      at = readNumber(expression, at, error);
      // A failed read returns -1, which must not reach the next turn of the loop as a position.
      if (at < 0) {
        return fail(error);
      }
    } else if (isAsciiLetter(c) || c == QLatin1Char('_')) {
      const qsizetype start = at;
      while (at < size && (isAsciiLetter(expression.at(at)) || isAsciiDigit(expression.at(at)) ||
                           expression.at(at) == QLatin1Char('_'))) {
        ++at;
      }
      const QString identifier = expression.mid(start, at - start);
      // Only the comparison with functions and hydraulic variables ignores case; the symbol is
      // kept as written, so `k1` and `K1` are two symbols.
      const QString upper = identifier.toUpper();
      if (!mathFunction().contains(upper) && !hydraulicVariable().contains(upper) &&
          !seen.contains(identifier)) {
        seen.insert(identifier);
        analysis.symbols.append(identifier);
      }
    } else {
      return fail(QStringLiteral("expression contains an unsupported character '%1'").arg(c));
    }
  }
  if (depth != 0) {
    return fail(QStringLiteral("expression has unbalanced parentheses"));
  }
  return analysis;
}

HydraulicSimulationStatus validateEpanetMultiSpeciesModel(const NetworkHydraulic& network,
                                                          QList<HydraulicSimulationStatus>* failures) {
  QList<HydraulicSimulationStatus> found;
  const NetworkMultiSpecies& model = network.multi_species;
  // An empty model leaves `found` empty and skips every pass, as well as the demand for at least
  // one species.
  if (isEmptyModel(model)) {
    return EpanetNetworkValidatorSupport::handBackFailures(found, failures);
  }
  // Not a reason to stop: the passes below still run and add what else they find.
  if (model.species.isEmpty()) {
    found.append(msxValidationFailure(
        network, QStringLiteral("A non-empty multi-species model must define at least one species")));
  }
  validateIdentityPass(network, found);
  AssignmentChecks(network, found).run();
  validateNumerics(network, found);
  validateExpressions(network, found);
  return EpanetNetworkValidatorSupport::handBackFailures(found, failures);
}

// Looks at the selection and at whether there are species at all; the rest of the model is left to
// validateEpanetMultiSpeciesModel. An empty selection adds no failure.
HydraulicSimulationStatus validateEpanetMultiSpeciesRun(const NetworkHydraulic& network,
                                                        const MultiSpeciesRunOptions& options,
                                                        QList<HydraulicSimulationStatus>* failures) {
  QList<HydraulicSimulationStatus> found;
  const QSet<QUuid> species = EpanetNetworkValidatorSupport::entityUuids(network.multi_species.species);
  if (network.multi_species.species.isEmpty()) {
    found.append(msxValidationFailure(
        network,
        QStringLiteral("multi_species_run requires a multi-species model with at least one species")));
  }
  QSet<QUuid> selected;
  for (const QUuid& uuid : options.output_species_uuids) {
    if (uuid.isNull()) {
      found.append(msxValidationFailure(
          network, QStringLiteral("multi_species_run contains a null output-species UUID")));
      // A null UUID is not recorded in `selected`, so two of them give two null failures and no
      // duplicate.
      continue;
    }
    if (!species.contains(uuid)) {
      found.append(msxValidationFailure(
          network,
          QStringLiteral("multi_species_run selects an unresolved species UUID %1").arg(uuidText(uuid))));
    }
    // An unresolved UUID gets this far and is recorded too: the same unknown UUID selected twice
    // gives two unresolved failures and one duplicate.
    if (selected.contains(uuid)) {
      found.append(msxValidationFailure(
          network, QStringLiteral("multi_species_run selects the same output species more than once"),
          {QStringLiteral("Species UUID: %1").arg(uuidText(uuid))}));
      continue;
    }
    selected.insert(uuid);
  }
  return EpanetNetworkValidatorSupport::handBackFailures(found, failures);
}

}  // namespace velto::simulation
