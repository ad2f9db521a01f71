/*
 * Translates the unit names stored in a project's JSON into this program's unit codes, one per
 * quantity, and finds the built-in flow profile that agrees with them. selections walks a fixed
 * key table and passes each row to assignSelection, which normalizes the text and keeps it only
 * where the quantity's field allows that unit. The resulting object, quantity key to unit code, is
 * what matchingBuiltinId takes as input. Texts that fit no quantity go to an optional list instead
 * of stopping the conversion.
 */
#include <velto/epanet_js/epanet_js_unit_profile.h>

#include <velto/units/unit_profile.h>
#include <velto/units/unit_tables.h>

#include <QJsonValue>

#include <array>
#include <string_view>

namespace velto::epanet_js::EpanetJsUnitProfile {

namespace {

// Linear search by exact key. The result points into the shared unit_fields table, so callers must
// not free it, and it is null for an unknown key.
const velto::units::UnitField* epanetJsUnitField(std::string_view key) {
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    if (field.key == key) {
      return &field;
    }
  }
  return nullptr;
}

// The field holds its units as one semicolon-separated text, so "m;ft" gives "m" and "ft". An
// empty text gives one empty string, which no non-empty code matches.
QStringList epanetJsAllowedUnits(const velto::units::UnitField& field) {
  return QString::fromUtf8(field.allowedUnits.data(), static_cast<qsizetype>(field.allowedUnits.size()))
      .split(QLatin1Char(';'));
}

// The allowed unit that the code names, exactly or else ignoring case (PSI, FT, HP as EPANET
// writes them); empty when none does.
QString epanetJsPlacedUnit(const velto::units::UnitField& field, const QString& code) {
  const QStringList allowed = epanetJsAllowedUnits(field);
  // The exact pass comes first so that, among units differing only in case, the one spelled like
  // the code wins over an earlier one in the list.
  if (allowed.contains(code)) {
    return code;
  }
  for (const QString& unit : allowed) {
    if (unit.compare(code, Qt::CaseInsensitive) == 0) {
      // Returns the field's own spelling, not the caller's, because matchingBuiltinId later
      // compares units case-sensitively.
      return unit;
    }
  }
  return {};
}

// One project key can set several quantities: "length" also supplies distance and vertical_offset.
struct EpanetJsUnitKeyRow {
  const char* projectKey;
  QStringList quantities;
};

const QList<EpanetJsUnitKeyRow>& epanetJsUnitKeyRows() {
  static const QList<EpanetJsUnitKeyRow> rows{
      {"flow", {"volumetric_flow_rate"}},
      {"baseDemand", {"base_demand_flow_rate"}},
      {"customerDemand", {"customer_demand_flow_rate"}},
      {"length", {"length", "distance", "vertical_offset"}},
      {"level", {"water_level"}},
      {"initialLevel", {"tank_initial_level"}},
      {"minLevel", {"tank_minimum_level"}},
      {"maxLevel", {"tank_maximum_level"}},
      {"elevation", {"elevation", "altitude"}},
      {"head", {"hydraulic_head", "head_gain"}},
      {"headloss", {"head_loss"}},
      {"diameter", {"link_diameter"}},
      {"roughness", {"darcy_weisbach_roughness_height"}},
      {"tankDiameter", {"tank_diameter"}},
      {"velocity", {"velocity"}},
      {"pressure", {"pressure_head"}},
      {"volume", {"volume"}},
      {"minVolume", {"tank_minimum_volume"}},
      {"power", {"power"}},
      {"waterAge", {"water_age"}},
      {"chemicalConcentration", {"chemical_mass_concentration"}},
  };
  return rows;
}

// Decides whether a difference in this quantity rules out a built-in profile. Quantities outside
// the group and the list may differ without affecting the match.
bool epanetJsComparedQuantity(std::string_view key, const velto::units::UnitField& field) {
  if (field.group == "Power and electrical") {
    return true;
  }
  for (std::string_view name : velto::units::profile_chosen_quantities) {
    if (name == key) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Maps the spellings of a unit to one code, for example " m³/h " to "m^3/h" and then to "m3/h".
// Text that matches no row comes back trimmed, with any superscript three replaced but its case
// kept, so "PSI" stays "PSI" and is left to the case-insensitive lookup in epanetJsPlacedUnit.
QString normalizeUnit(const QString& text) {
  QString trimmed = text.trimmed();
  // The superscript three is the converters' "^3" (m³/h reads as m^3/h there too).
  trimmed.replace(QChar(0x00B3), QStringLiteral("^3"));
  const QString lower = trimmed.toLower();
  QString compact = lower;
  compact.remove(QLatin1Char(' '));
  const auto is = [&lower](const QStringList& words) { return words.contains(lower); };
  // These prefixed spellings are tested on the original case, since lower-casing would make "ML/d"
  // and "ml/d" the same.
  if (trimmed == QLatin1String("Ml/d") || trimmed == QLatin1String("ML/d") || lower == QLatin1String("mld")) {
    return QStringLiteral("ML/d");
  }
  if (trimmed == QLatin1String("Mgal/d") || trimmed == QLatin1String("MGal/d") ||
      lower == QLatin1String("mgd")) {
    return QStringLiteral("MUSgal/d");
  }
  struct Row {
    QStringList words;
    QString code;
  };
  // Words must be written in lower case because they are compared with the lowered text; the codes
  // keep their exact case.
  static const QList<Row> rows{
      {{"imgal/d", "imgd"}, "MImpgal/d"},
      {{"gal/min", "usgal/min", "gpm"}, "US gal/min"},
      {{"ft^3/s", "ft3/s", "cfs"}, "ft3/s"},
      {{"acft/d", "acre-ft/d", "afd"}, "acre.ft/d"},
      {{"l/s", "lps"}, "L/s"},
      {{"l/min", "lpm"}, "L/min"},
      {{"m^3/h", "m3/h", "cmh"}, "m3/h"},
      {{"m^3/d", "m3/d", "cmd"}, "m3/d"},
      {{"m^3/s", "m3/s", "cms"}, "m3/s"},
      {{"m^3", "m3"}, "m3"},
      {{"ft^3", "ft3"}, "ft3"},
      {{"mwc", "mh2o"}, "m"},
      {{"fwc", "ftwc"}, "ft"},
      {{"meter", "metre"}, "m"},
      {{"foot", "feet"}, "ft"},
  };
  for (const Row& row : rows) {
    if (is(row.words)) {
      return row.code;
    }
  }
  // Only this test ignores inner spaces, so "0.001 ft" and "milli ft" are both recognized.
  if (compact == QLatin1String("millift") || compact == QLatin1String("millifeet") ||
      compact == QLatin1String("milli-ft") || compact == QLatin1String("0.001ft")) {
    return QStringLiteral("millift");
  }
  static const QList<Row> later{
      {{"millimeter", "millimetre"}, "mm"},
      {{"inch", "inches"}, "in"},
      {{"usgal", "gal"}, "US gal"},
      {{"kw"}, "kW"},
      {{"kpa"}, "kPa"},
      {{"\u03bcg/l", "\u00b5g/l", "ug/l"}, "ug/L"},
      {{"mg/l"}, "mg/L"},
      {{"g/m^3", "g/m3"}, "g/m3"},
      {{"h", "hr", "hrs", "hour", "hours"}, "h"},
      {{"minute", "minutes"}, "min"},
      {{"s", "sec", "second", "seconds"}, "s"},
      {{"day", "days"}, "d"},
  };
  for (const Row& row : later) {
    if (is(row.words)) {
      return row.code;
    }
  }
  return trimmed;
}

// Tries each quantity separately, since their allowed units can differ. The text is reported only
// if none of them accepts it; one acceptance is enough to keep it off the list.
void assignSelection(const QJsonObject& projectUnits, QJsonObject& selection, QStringList* unmapped,
                     const QString& projectKey, const QStringList& quantityKeys) {
  // A missing key or a value that is not a string reads as empty, and is skipped without being
  // reported.
  const QString text = projectUnits.value(projectKey).toString().trimmed();
  if (text.isEmpty()) {
    return;
  }
  const QString code = normalizeUnit(text);
  bool placed = false;
  for (const QString& quantity : quantityKeys) {
    // The byte array must stay alive while the string_view made from it is in use.
    const QByteArray key = quantity.toUtf8();
    const velto::units::UnitField* field = epanetJsUnitField(std::string_view(key.constData(), key.size()));
    if (code.isEmpty() || field == nullptr) {
      continue;
    }
    const QString unit = epanetJsPlacedUnit(*field, code);
    if (unit.isEmpty()) {
      continue;
    }
    // Set even when the quantity already has a unit: the earlier choice is kept, but the text
    // still counts as placed.
    placed = true;
    if (!selection.contains(quantity)) {
      selection.insert(quantity, unit);
    }
  }
  if (!placed && unmapped != nullptr) {
    // Reports the text as the project wrote it, not the normalized code, in a form such as
    // "pressure = xyz".
    unmapped->append(QStringLiteral("%1 = %2").arg(projectKey, text));
  }
}

QJsonObject selections(const QJsonObject& projectUnits, QStringList* unmapped) {
  QJsonObject selection;
  for (const EpanetJsUnitKeyRow& row : epanetJsUnitKeyRows()) {
    const QString key = QString::fromUtf8(row.projectKey);
    // Roughness can be unitless, given as empty or "1". Skipping it here keeps "1" from being
    // looked up as a length unit and possibly reported as unmapped.
    if (key == QLatin1String("roughness")) {
      const QString roughness = normalizeUnit(projectUnits.value(key).toString());
      if (roughness.isEmpty() || roughness == QLatin1String("1")) {
        continue;
      }
    }
    assignSelection(projectUnits, selection, unmapped, key, row.quantities);
  }
  return selection;
}

// Picks a candidate by flow unit alone, then rejects it at the first compared quantity whose unit
// differs. Returns an empty string when there is no flow unit, no template for it, or a mismatch.
// Quantities absent from the selection are not checked, so a selection holding only a flow unit
// matches on that alone.
QString matchingBuiltinId(const QJsonObject& selection) {
  const QString flow = selection.value(QStringLiteral("volumetric_flow_rate")).toString();
  if (flow.isEmpty()) {
    return {};
  }
  // Kept optional because 0 is a valid template index and cannot stand for "not found".
  std::optional<std::uint64_t> index;
  for (std::uint64_t i = 0; i < velto::units::flow_template_units.size(); ++i) {
    const std::string_view unit = velto::units::flow_template_units.at(i);
    if (flow == QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()))) {
      index = i;
      break;
    }
  }
  if (!index) {
    return {};
  }
  const velto::units::UnitProfile profile = velto::units::flowTemplateProfile(*index);
  for (auto entry = selection.begin(); entry != selection.end(); ++entry) {
    const QByteArray key = entry.key().toUtf8();
    const std::string_view keyView(key.constData(), key.size());
    const velto::units::UnitField* field = epanetJsUnitField(keyView);
    // Keys without a field are ignored here rather than treated as a mismatch.
    if (field == nullptr || !epanetJsComparedQuantity(keyView, *field)) {
      continue;
    }
    const std::string_view resolved = velto::units::resolvedUnit(profile, keyView);
    if (entry.value().toString() !=
        QString::fromUtf8(resolved.data(), static_cast<qsizetype>(resolved.size()))) {
      return {};
    }
  }
  return QString::fromStdString(profile.id);
}

}  // namespace velto::epanet_js::EpanetJsUnitProfile
