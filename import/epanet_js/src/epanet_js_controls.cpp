#include "epanet_js_internal.h"

#include <velto/epanet_js/epanet_js_units.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace velto::epanet_js {

using velto::model::HydraulicControlActionType;
using velto::model::HydraulicControlLinkSetting;
using velto::model::HydraulicControlRule;
using velto::model::HydraulicControlRuleAction;
using velto::model::HydraulicControlRuleObject;
using velto::model::HydraulicControlRuleOperator;
using velto::model::HydraulicControlRulePremise;
using velto::model::HydraulicControlRuleStatus;
using velto::model::HydraulicControlRuleVariable;
using velto::model::HydraulicControlSimple;
using velto::model::HydraulicControlSimpleType;
using velto::model::HydraulicLinkValveType;
using velto::model::NetworkHydraulic;

namespace {

void reportEpanetJsControl(EpanetJsProjectConversionResult& result, const QString& table, const QString& code,
                           const QString& message) {
  appendEpanetJsError(result, code, message, table);
}

void reportEpanetJsRawControl(EpanetJsProjectConversionResult& result, const QString& code,
                              const QString& message) {
  appendEpanetJsError(result, code, message, QStringLiteral("raw_controls"));
}

// The first row's "data" as trimmed text; empty when the table is absent or holds no row.
QString epanetJsControlsData(const EpanetJsProjectSnapshot& snapshot, const QString& table) {
  const EpanetJsTableSnapshot* controls = snapshot.table(table);
  if (controls == nullptr || controls->rows.isEmpty()) {
    return {};
  }
  return epanetJsCellText(controls->rows.constFirst(), QStringLiteral("data")).trimmed();
}

std::optional<double> epanetJsControlNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

const QString& epanetJsRawNumberPattern() {
  static const QString pattern = QStringLiteral("[-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][-+]?\\d+)?");
  return pattern;
}

// Pumps and tanks are all imported before the controls, so one set of each serves every lookup.
struct EpanetJsControlLookups {
  QSet<QUuid> pumps;
  QSet<QUuid> tanks;
  QHash<QUuid, qsizetype> valves;
};

thread_local const EpanetJsControlLookups* epanetJsActiveControlLookups = nullptr;

bool epanetJsLookupHasPump(const NetworkHydraulic& network, const QUuid& uuid) {
  return epanetJsActiveControlLookups != nullptr ? epanetJsActiveControlLookups->pumps.contains(uuid)
                                                 : EpanetJsControls::networkHasPump(network, uuid);
}

bool epanetJsLookupHasTank(const NetworkHydraulic& network, const QUuid& uuid) {
  return epanetJsActiveControlLookups != nullptr ? epanetJsActiveControlLookups->tanks.contains(uuid)
                                                 : EpanetJsControls::networkHasTank(network, uuid);
}

const velto::model::HydraulicLinkValve* epanetJsLookupValve(const NetworkHydraulic& network,
                                                            const QUuid& uuid) {
  if (epanetJsActiveControlLookups == nullptr) {
    return EpanetJsControls::networkValveByUuid(network, uuid);
  }
  const auto position = epanetJsActiveControlLookups->valves.constFind(uuid);
  return position == epanetJsActiveControlLookups->valves.constEnd() ? nullptr
                                                                     : &network.links_valves.at(*position);
}

class EpanetJsControlLookupScope {
public:
  explicit EpanetJsControlLookupScope(const NetworkHydraulic& network) {
    lookups.pumps = EpanetJsConversionCommon::uuidMembershipIndex(network.links_pumps);
    lookups.tanks = EpanetJsConversionCommon::uuidMembershipIndex(network.nodes_tanks);
    for (qsizetype i = 0; i < network.links_valves.size(); ++i) {
      if (!lookups.valves.contains(network.links_valves.at(i).uuid)) {
        lookups.valves.insert(network.links_valves.at(i).uuid, i);
      }
    }
    previous = epanetJsActiveControlLookups;
    epanetJsActiveControlLookups = &lookups;
  }
  ~EpanetJsControlLookupScope() { epanetJsActiveControlLookups = previous; }
  EpanetJsControlLookupScope(const EpanetJsControlLookupScope&) = delete;
  EpanetJsControlLookupScope& operator=(const EpanetJsControlLookupScope&) = delete;

private:
  EpanetJsControlLookups lookups;
  const EpanetJsControlLookups* previous = nullptr;
};

double epanetJsSpecificGravity(const EpanetJsProjectConversionResult& result) {
  return result.network.options_hydraulic.specific_gravity;
}

QString epanetJsControlUnit(const QJsonObject& projectSettings, const QString& key) {
  return EpanetJsConversionCommon::firstUnit(EpanetJsConversionCommon::projectUnitsObject(projectSettings),
                                             {key});
}

std::optional<qint32> epanetJsPlaceholder(const QString& digits) {
  bool ok = false;
  const qint32 value = digits.toInt(&ok, 10);
  return ok ? std::optional<qint32>(value) : std::nullopt;
}

}  // namespace

namespace EpanetJsControls {

bool networkHasPump(const NetworkHydraulic& network, const QUuid& uuid) {
  for (const auto& pump : network.links_pumps) {
    if (pump.uuid == uuid) {
      return true;
    }
  }
  return false;
}

bool networkHasTank(const NetworkHydraulic& network, const QUuid& uuid) {
  for (const auto& tank : network.nodes_tanks) {
    if (tank.uuid == uuid) {
      return true;
    }
  }
  return false;
}

const velto::model::HydraulicLinkValve* networkValveByUuid(const NetworkHydraulic& network,
                                                           const QUuid& uuid) {
  for (const auto& valve : network.links_valves) {
    if (valve.uuid == uuid) {
      return &valve;
    }
  }
  return nullptr;
}

// ---- structured controls ----

QString structuredControlSourceId(const QJsonObject& object, qsizetype index) {
  const QJsonValue id = object.value(QStringLiteral("id"));
  if (id.isString() && !id.toString().trimmed().isEmpty()) {
    return id.toString().trimmed();
  }
  return QStringLiteral("control-%1").arg(index + 1);
}

bool importStructuredPumpLevelAction(const QJsonObject& actionObject, const QString& sourceId,
                                     const QString& identity, const QString& actionName,
                                     HydraulicControlSimpleType type, HydraulicControlActionType action,
                                     const QUuid& pumpUuid, const QUuid& tankUuid, const QString& levelUnit,
                                     EpanetJsProjectConversionResult& result) {
  const auto level = EpanetJsConversionCommon::finiteDouble(actionObject.value(QStringLiteral("level")));
  const auto metres = level ? EpanetJsUnits::lengthToM(*level, levelUnit) : std::nullopt;
  if (!metres) {
    reportEpanetJsControl(
        result, QStringLiteral("controls"), QStringLiteral("invalid-level-setting-control-level"),
        QCoreApplication::translate(
            "EpanetJsImport", "epanet-js level-setting control '%1' has an invalid %2 level for unit '%3'.")
            .arg(sourceId, actionName, levelUnit));
    return false;
  }
  HydraulicControlSimple control;
  control.id = QStringLiteral("%1_%2").arg(identity, actionName.toUpper());
  control.uuid = EpanetJsConversionCommon::uuidV5(
      result.network.uuid, QStringLiteral("epanet-js/controls/%1/%2").arg(identity, actionName).toUtf8());
  control.type = type;
  control.link_uuid = pumpUuid;
  control.action = action;
  control.trigger_node_uuid = tankUuid;
  control.trigger_water_level_m = *metres;
  const QJsonValue setting = actionObject.value(QStringLiteral("setting"));
  if (actionObject.contains(QStringLiteral("setting")) && !setting.isNull()) {
    const auto speed = EpanetJsConversionCommon::finiteDouble(setting);
    if (!speed || *speed < 0.0) {
      reportEpanetJsControl(
          result, QStringLiteral("controls"), QStringLiteral("invalid-level-setting-control-setting"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js level-setting control '%1' has an invalid %2 pump setting.")
              .arg(sourceId, actionName));
      return false;
    }
    control.action = HydraulicControlActionType::SetSpeed;
    control.setting.pump_speed_ratio = *speed;
  }
  result.network.controls_simple.append(control);
  return true;
}

void importStructuredControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                              EpanetJsProjectConversionResult& result) {
  const QString table = QStringLiteral("controls");
  const QString data = epanetJsControlsData(snapshot, table);
  if (data.isEmpty()) {
    return;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    reportEpanetJsControl(
        result, table, QStringLiteral("invalid-controls-json"),
        QCoreApplication::translate("EpanetJsImport", "epanet-js controls.data is not a valid JSON array."));
    return;
  }
  const QString levelUnit = epanetJsControlUnit(projectSettings, QStringLiteral("level"));
  const QJsonArray controls = document.array();
  QSet<QString> identities;
  for (qsizetype i = 0; i < controls.size(); ++i) {
    if (!controls.at(i).isObject()) {
      reportEpanetJsControl(
          result, table, QStringLiteral("invalid-structured-control"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js structured control %1 is not an object.")
              .arg(i + 1));
      continue;
    }
    const QJsonObject object = controls.at(i).toObject();
    const QString sourceId = structuredControlSourceId(object, i);
    // Two controls under one identity would share their UUIDs; a repeat takes its position.
    QString identity = sourceId;
    if (identities.contains(identity)) {
      identity = QStringLiteral("%1#%2").arg(sourceId).arg(i + 1);
      // A literal id may already read like a derived one ("c#3"); the position is added again.
      while (identities.contains(identity)) {
        identity += QStringLiteral("#%1").arg(i + 1);
      }
      appendEpanetJsWarning(
          result, QStringLiteral("duplicate-structured-control-id"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js structured control %1 repeats id '%2'; VELTO derived its "
                                      "identity from its position.")
              .arg(QString::number(i + 1), sourceId),
          table);
    }
    identities.insert(identity);
    const QString type = object.value(QStringLiteral("type")).toString().trimmed().toLower();
    if (type != QLatin1String("level-setting")) {
      reportEpanetJsControl(
          result, table, QStringLiteral("unsupported-structured-control-type"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js structured control '%1' uses unsupported type '%2'.")
              .arg(sourceId, type));
      continue;
    }
    const auto linkId =
        EpanetJsConversionCommon::integerValue(object.value(QStringLiteral("linkId")).toVariant());
    const auto tankId =
        EpanetJsConversionCommon::integerValue(object.value(QStringLiteral("tankId")).toVariant());
    const QUuid pump = linkId ? result.idMap.uuidFor(QStringLiteral("pumps"), *linkId) : QUuid();
    const QUuid tank = tankId ? result.idMap.uuidFor(QStringLiteral("tanks"), *tankId) : QUuid();
    if (pump.isNull() || !epanetJsLookupHasPump(result.network, pump)) {
      reportEpanetJsControl(
          result, table, QStringLiteral("missing-level-setting-link-reference"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js level-setting control '%1' references a missing or non-pump link.")
              .arg(sourceId));
      continue;
    }
    if (tank.isNull() || !epanetJsLookupHasTank(result.network, tank)) {
      reportEpanetJsControl(
          result, table, QStringLiteral("missing-level-setting-tank-reference"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js level-setting control '%1' references a missing tank.")
              .arg(sourceId));
      continue;
    }
    const QJsonValue on = object.value(QStringLiteral("on"));
    const QJsonValue off = object.value(QStringLiteral("off"));
    if (on.isObject()) {
      importStructuredPumpLevelAction(on.toObject(), sourceId, identity, QStringLiteral("on"),
                                      HydraulicControlSimpleType::BelowLevel,
                                      HydraulicControlActionType::TurnOn, pump, tank, levelUnit, result);
    }
    if (off.isObject()) {
      importStructuredPumpLevelAction(off.toObject(), sourceId, identity, QStringLiteral("off"),
                                      HydraulicControlSimpleType::AboveLevel,
                                      HydraulicControlActionType::TurnOff, pump, tank, levelUnit, result);
    }
    if (!on.isObject() && !off.isObject()) {
      reportEpanetJsControl(
          result, table, QStringLiteral("empty-level-setting-control"),
          QCoreApplication::translate(
              "EpanetJsImport", "epanet-js level-setting control '%1' has neither an on nor off action.")
              .arg(sourceId));
    }
  }
}

// ---- raw simple controls ----

std::optional<qint64> rawControlAssetId(const QJsonArray& assetReferences, qint32 placeholder,
                                        bool isActionTarget, const QString& sourceId,
                                        EpanetJsProjectConversionResult& result) {
  if (placeholder < 0 || placeholder >= assetReferences.size() ||
      !assetReferences.at(placeholder).isObject()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-control-asset-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' references missing asset placeholder "
                                    "%2.")
            .arg(sourceId, QString::number(placeholder)));
    return std::nullopt;
  }
  const QJsonObject reference = assetReferences.at(placeholder).toObject();
  const auto id =
      EpanetJsConversionCommon::integerValue(reference.value(QStringLiteral("assetId")).toVariant());
  if (!id || *id <= 0) {
    reportEpanetJsRawControl(result, QStringLiteral("invalid-raw-control-asset-reference"),
                             QCoreApplication::translate(
                                 "EpanetJsImport",
                                 "epanet-js raw simple control '%1' has an invalid asset id at placeholder "
                                 "%2.")
                                 .arg(sourceId, QString::number(placeholder)));
    return std::nullopt;
  }
  if (reference.value(QStringLiteral("isActionTarget")).toBool(false) != isActionTarget) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-control-asset-role"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' has an unexpected asset role at "
                                    "placeholder %2.")
            .arg(sourceId, QString::number(placeholder)));
    return std::nullopt;
  }
  return id;
}

bool applyRawSimpleControlAction(const QString& actionText, const QUuid& linkUuid,
                                 const QJsonObject& projectSettings, const QString& sourceId,
                                 HydraulicControlSimple& control, EpanetJsProjectConversionResult& result) {
  const QString word = actionText.trimmed().toUpper();
  if (word == QLatin1String("OPEN")) {
    control.action = HydraulicControlActionType::TurnOn;
    return true;
  }
  if (word == QLatin1String("CLOSED") || word == QLatin1String("CLOSE")) {
    control.action = HydraulicControlActionType::TurnOff;
    return true;
  }
  const auto value = epanetJsControlNumber(actionText);
  if (!value || *value < 0.0) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-simple-control-action"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' has unsupported action '%2'.")
            .arg(sourceId, actionText));
    return false;
  }
  control.action = HydraulicControlActionType::SetSpeed;
  if (epanetJsLookupHasPump(result.network, linkUuid)) {
    control.setting.pump_speed_ratio = *value;
    return true;
  }
  const velto::model::HydraulicLinkValve* valve = epanetJsLookupValve(result.network, linkUuid);
  if (valve == nullptr) {
    reportEpanetJsRawControl(result, QStringLiteral("unsupported-raw-simple-control-setting-target"),
                             QCoreApplication::translate(
                                 "EpanetJsImport",
                                 "epanet-js raw simple control '%1' uses numeric setting %2 on a link type "
                                 "that cannot accept a numeric VELTO simple-control setting.")
                                 .arg(sourceId)
                                 .arg(*value));
    return false;
  }
  switch (valve->type) {
    case HydraulicLinkValveType::PRV:
    case HydraulicLinkValveType::PSV:
    case HydraulicLinkValveType::PBV: {
      const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("pressure"));
      const auto head = EpanetJsUnits::pressureToHeadM(*value, unit, epanetJsSpecificGravity(result));
      if (!head) {
        reportEpanetJsRawControl(
            result, QStringLiteral("unsupported-raw-control-valve-pressure-unit"),
            QCoreApplication::translate("EpanetJsImport",
                                        "VELTO cannot convert the pressure setting in epanet-js raw simple "
                                        "control '%1' with unit '%2'.")
                .arg(sourceId, unit));
        return false;
      }
      control.setting.valve_pressure_head_m = *head;
      return true;
    }
    case HydraulicLinkValveType::FCV: {
      const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("flow"));
      const auto flow = EpanetJsUnits::flowToM3PerH(*value, unit);
      if (!flow) {
        reportEpanetJsRawControl(result, QStringLiteral("unsupported-raw-control-valve-flow-unit"),
                                 QCoreApplication::translate(
                                     "EpanetJsImport",
                                     "VELTO cannot convert the flow setting in epanet-js raw simple control "
                                     "'%1' with unit '%2'.")
                                     .arg(sourceId, unit));
        return false;
      }
      control.setting.valve_flow_m3_per_h = *flow;
      return true;
    }
    case HydraulicLinkValveType::TCV:
      control.setting.valve_loss_coefficient = *value;
      return true;
    case HydraulicLinkValveType::PCV:
      control.setting.valve_position_percent = *value;
      return true;
    case HydraulicLinkValveType::GPV:
      break;
  }
  reportEpanetJsRawControl(result, QStringLiteral("unsupported-raw-control-gpv-setting"),
                           QCoreApplication::translate(
                               "EpanetJsImport",
                               "epanet-js raw simple control '%1' uses a numeric GPV setting that the VELTO "
                               "simple-control model cannot represent faithfully.")
                               .arg(sourceId));
  return false;
}

bool importRawSimpleLevelControl(const QJsonObject& object, qint64 index, const QJsonObject& projectSettings,
                                 EpanetJsProjectConversionResult& result) {
  const QString sourceId = QStringLiteral("raw-simple-%1").arg(index + 1);
  const QString text = object.value(QStringLiteral("template")).toString().trimmed();
  static const QRegularExpression grammar(
      QStringLiteral(
          "^\\s*LINK\\s+\\{\\{(\\d+)\\}\\}\\s+(OPEN|CLOSED|CLOSE|%1)\\s+IF\\s+NODE\\s+\\{\\{(\\d+)\\}\\}\\s+"
          "(BELOW|ABOVE)\\s+(%1)\\s*$")
          .arg(epanetJsRawNumberPattern()),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = grammar.match(text);
  if (!match.hasMatch()) {
    return false;
  }
  const auto linkPlaceholder = epanetJsPlaceholder(match.captured(1));
  const auto nodePlaceholder = epanetJsPlaceholder(match.captured(3));
  if (!linkPlaceholder || !nodePlaceholder) {
    return false;
  }
  const QJsonArray references = object.value(QStringLiteral("assetReferences")).toArray();
  const auto linkId = rawControlAssetId(references, *linkPlaceholder, true, sourceId, result);
  const auto nodeId = rawControlAssetId(references, *nodePlaceholder, false, sourceId, result);
  if (!linkId || !nodeId) {
    return true;
  }
  const QUuid linkUuid = result.idMap.linkUuid(*linkId);
  const QUuid nodeUuid = result.idMap.nodeUuid(*nodeId);
  if (linkUuid.isNull()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("missing-raw-control-link-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' references missing or ambiguous link "
                                    "id %2.")
            .arg(sourceId, QString::number(*linkId)));
    return true;
  }
  if (nodeUuid.isNull()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("missing-raw-control-node-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' references missing or ambiguous node "
                                    "id %2.")
            .arg(sourceId, QString::number(*nodeId)));
    return true;
  }
  const auto threshold = epanetJsControlNumber(match.captured(5));
  if (!threshold) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-control-trigger-value"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' has an invalid trigger value.")
            .arg(sourceId));
    return true;
  }
  HydraulicControlSimple control;
  control.id = QStringLiteral("RAW_SIMPLE_%1").arg(index + 1);
  control.uuid = EpanetJsConversionCommon::uuidV5(
      result.network.uuid, QStringLiteral("epanet-js/raw-controls/simple/%1").arg(index).toUtf8());
  control.type = match.captured(4).compare(QLatin1String("BELOW"), Qt::CaseInsensitive) == 0
                     ? HydraulicControlSimpleType::BelowLevel
                     : HydraulicControlSimpleType::AboveLevel;
  control.link_uuid = linkUuid;
  control.trigger_node_uuid = nodeUuid;
  control.action = HydraulicControlActionType::SetSpeed;
  const QStringList tables = result.idMap.nodeTablesForId(*nodeId);
  if (tables.size() != 1) {
    reportEpanetJsRawControl(
        result, QStringLiteral("ambiguous-raw-control-node-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw simple control '%1' cannot determine the node type for id "
                                    "%2.")
            .arg(sourceId, QString::number(*nodeId)));
    return true;
  }
  if (tables.constFirst() == QLatin1String("junctions")) {
    const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("pressure"));
    const auto head = EpanetJsUnits::pressureToHeadM(*threshold, unit, epanetJsSpecificGravity(result));
    if (!head) {
      reportEpanetJsRawControl(
          result, QStringLiteral("unsupported-raw-control-pressure-unit"),
          QCoreApplication::translate("EpanetJsImport",
                                      "VELTO cannot convert the junction-pressure trigger in epanet-js raw "
                                      "simple control '%1' with unit '%2'.")
              .arg(sourceId, unit));
      return true;
    }
    control.trigger_pressure_head_m = *head;
  } else {
    const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("level"));
    const auto level = EpanetJsUnits::lengthToM(*threshold, unit);
    if (!level) {
      reportEpanetJsRawControl(result, QStringLiteral("unsupported-raw-control-level-unit"),
                               QCoreApplication::translate(
                                   "EpanetJsImport",
                                   "VELTO cannot convert the tank/reservoir level trigger in epanet-js raw "
                                   "simple control '%1' with unit '%2'.")
                                   .arg(sourceId, unit));
      return true;
    }
    control.trigger_water_level_m = *level;
  }
  if (applyRawSimpleControlAction(match.captured(2), linkUuid, projectSettings, sourceId, control, result)) {
    result.network.controls_simple.append(control);
  }
  return true;
}

// ---- raw rule values and times ----

std::optional<HydraulicControlRuleStatus> rawRuleStatus(const QString& text) {
  const QString word = text.trimmed().toUpper();
  if (word == QLatin1String("OPEN")) {
    return HydraulicControlRuleStatus::Open;
  }
  if (word == QLatin1String("CLOSED") || word == QLatin1String("CLOSE")) {
    return HydraulicControlRuleStatus::Closed;
  }
  if (word == QLatin1String("ACTIVE")) {
    return HydraulicControlRuleStatus::Active;
  }
  return std::nullopt;
}

std::optional<qint64> rawRuleTimeSeconds(const QString& text, bool clockTime) {
  QString value = text.trimmed().toUpper();
  int meridiem = 0;  // 1 AM, 2 PM
  if (value.endsWith(QLatin1String(" AM"))) {
    meridiem = 1;
  } else if (value.endsWith(QLatin1String(" PM"))) {
    meridiem = 2;
  }
  if (meridiem != 0) {
    value.chop(3);
    value = value.trimmed();
  }
  double hours = 0.0;
  double minutes = 0.0;
  double seconds = 0.0;
  if (value.contains(QLatin1Char(':'))) {
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) {
      return std::nullopt;
    }
    const auto h = epanetJsControlNumber(parts.at(0));
    const auto m = epanetJsControlNumber(parts.at(1));
    const auto s = parts.size() == 3 ? epanetJsControlNumber(parts.at(2)) : std::optional<double>(0.0);
    if (!h || !m || !s || *h < 0.0 || *m < 0.0 || *m >= 60.0 || *s < 0.0 || *s >= 60.0) {
      return std::nullopt;
    }
    hours = *h;
    minutes = *m;
    seconds = *s;
  } else {
    const auto h = epanetJsControlNumber(value);
    if (!h || *h < 0.0) {
      return std::nullopt;
    }
    hours = *h;
  }
  if (meridiem != 0) {
    if (hours != std::floor(hours) || hours < 1.0 || hours > 12.0) {
      return std::nullopt;
    }
    if (hours == 12.0) {
      hours = meridiem == 1 ? 0.0 : 12.0;
    } else if (meridiem == 2) {
      hours += 12.0;
    }
  }
  const double total = std::round(3600.0 * hours + 60.0 * minutes + seconds);
  if (clockTime && total >= 86400.0) {
    return std::nullopt;
  }
  // 2^63 is exactly representable; anything at or past it does not fit.
  if (!std::isfinite(total) || total >= 9223372036854775808.0) {
    return std::nullopt;
  }
  return static_cast<qint64>(total);
}

bool assignRawRuleLinkSetting(const QUuid& linkUuid, double value, const QJsonObject& projectSettings,
                              const QString& ruleId, HydraulicControlLinkSetting& setting,
                              EpanetJsProjectConversionResult& result) {
  if (!std::isfinite(value) || value < 0.0) {
    return false;
  }
  if (epanetJsLookupHasPump(result.network, linkUuid)) {
    setting.pump_speed_ratio = value;
    return true;
  }
  const velto::model::HydraulicLinkValve* valve = epanetJsLookupValve(result.network, linkUuid);
  if (valve == nullptr) {
    return false;
  }
  switch (valve->type) {
    case HydraulicLinkValveType::PRV:
    case HydraulicLinkValveType::PSV:
    case HydraulicLinkValveType::PBV: {
      const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("pressure"));
      const auto head = EpanetJsUnits::pressureToHeadM(value, unit, epanetJsSpecificGravity(result));
      if (!head) {
        reportEpanetJsRawControl(
            result, QStringLiteral("unsupported-raw-rule-valve-pressure-unit"),
            QCoreApplication::translate(
                "EpanetJsImport",
                "VELTO cannot convert the valve pressure setting in epanet-js raw rule '%1' with unit '%2'.")
                .arg(ruleId, unit));
        return false;
      }
      setting.valve_pressure_head_m = *head;
      return true;
    }
    case HydraulicLinkValveType::FCV: {
      const QString unit = epanetJsControlUnit(projectSettings, QStringLiteral("flow"));
      const auto flow = EpanetJsUnits::flowToM3PerH(value, unit);
      if (!flow) {
        reportEpanetJsRawControl(
            result, QStringLiteral("unsupported-raw-rule-valve-flow-unit"),
            QCoreApplication::translate(
                "EpanetJsImport",
                "VELTO cannot convert the valve flow setting in epanet-js raw rule '%1' with unit '%2'.")
                .arg(ruleId, unit));
        return false;
      }
      setting.valve_flow_m3_per_h = *flow;
      return true;
    }
    case HydraulicLinkValveType::TCV:
      setting.valve_loss_coefficient = value;
      return true;
    case HydraulicLinkValveType::PCV:
      setting.valve_position_percent = value;
      return true;
    case HydraulicLinkValveType::GPV:
      break;
  }
  return false;
}

bool assignRawRulePremiseValue(HydraulicControlRulePremise& premise, const QString& valueText,
                               const QJsonObject& projectSettings, const QString& ruleId,
                               EpanetJsProjectConversionResult& result) {
  using Variable = HydraulicControlRuleVariable;
  switch (premise.variable) {
    case Variable::Status:
      premise.status = rawRuleStatus(valueText);
      return premise.status.has_value();
    case Variable::Time:
    case Variable::ClockTime:
    case Variable::FillTime:
    case Variable::DrainTime: {
      const auto seconds = rawRuleTimeSeconds(valueText, premise.variable == Variable::ClockTime);
      if (!seconds) {
        return false;
      }
      const auto stored = static_cast<quint64>(*seconds);
      if (premise.variable == Variable::Time) {
        premise.elapsed_time_s = stored;
      } else if (premise.variable == Variable::ClockTime) {
        premise.time_of_day_s = stored;
      } else if (premise.variable == Variable::FillTime) {
        premise.fill_time_s = stored;
      } else {
        premise.drain_time_s = stored;
      }
      return true;
    }
    default:
      break;
  }
  const auto value = epanetJsControlNumber(valueText);
  if (!value) {
    return false;
  }
  std::optional<double> converted;
  switch (premise.variable) {
    case Variable::Demand:
    case Variable::Flow:
      converted =
          EpanetJsUnits::flowToM3PerH(*value, epanetJsControlUnit(projectSettings, QStringLiteral("flow")));
      if (converted) {
        (premise.variable == Variable::Demand ? premise.demand_m3_per_h : premise.flow_m3_per_h) = converted;
      }
      return converted.has_value();
    case Variable::Head:
    case Variable::Grade:
      premise.hydraulic_head_m =
          EpanetJsUnits::lengthToM(*value, epanetJsControlUnit(projectSettings, QStringLiteral("head")));
      return premise.hydraulic_head_m.has_value();
    case Variable::Level:
      premise.water_level_m =
          EpanetJsUnits::lengthToM(*value, epanetJsControlUnit(projectSettings, QStringLiteral("level")));
      return premise.water_level_m.has_value();
    case Variable::Pressure:
      premise.pressure_head_m = EpanetJsUnits::pressureToHeadM(
          *value, epanetJsControlUnit(projectSettings, QStringLiteral("pressure")),
          epanetJsSpecificGravity(result));
      return premise.pressure_head_m.has_value();
    case Variable::Setting:
      return assignRawRuleLinkSetting(premise.object_uuid, *value, projectSettings, ruleId,
                                      premise.link_setting, result);
    case Variable::Power:
      reportEpanetJsRawControl(
          result, QStringLiteral("unsupported-raw-rule-power-premise"),
          QCoreApplication::translate(
              "EpanetJsImport",
              "epanet-js raw rule '%1' uses a POWER premise that the current VELTO EPANET "
              "rule builder cannot execute.")
              .arg(ruleId));
      return false;
    default:
      return false;
  }
}

// ---- raw rules ----

QList<RawRuleStatement> rawRuleStatements(const QString& text) {
  static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
  QStringList lines;
  for (QString line : text.split(lineBreaks)) {
    const qsizetype comment = line.indexOf(QLatin1Char(';'));
    if (comment >= 0) {
      line.truncate(comment);
    }
    line = line.trimmed();
    if (!line.isEmpty()) {
      lines << line;
    }
  }
  const QString joined = lines.join(QLatin1Char(' '));
  static const QRegularExpression statement(
      QStringLiteral(
          "\\b(RULE|IF|THEN|ELSE|AND|OR|PRIORITY|DISABLED|ENABLED)\\b(?:\\s+(.+?))?(?=\\b(?:RULE|IF|THEN|"
          "ELSE|AND|OR|PRIORITY|DISABLED|ENABLED)\\b|$)"),
      QRegularExpression::CaseInsensitiveOption);
  QList<RawRuleStatement> statements;
  auto matches = statement.globalMatch(joined);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    statements.append({match.captured(1).trimmed().toUpper(), match.captured(2).trimmed()});
  }
  return statements;
}

std::optional<HydraulicControlRuleVariable> rawRuleVariable(const QString& word) {
  static const QStringList words = {
      QStringLiteral("DEMAND"),   QStringLiteral("HEAD"),      QStringLiteral("GRADE"),
      QStringLiteral("LEVEL"),    QStringLiteral("PRESSURE"),  QStringLiteral("FLOW"),
      QStringLiteral("STATUS"),   QStringLiteral("SETTING"),   QStringLiteral("POWER"),
      QStringLiteral("TIME"),     QStringLiteral("CLOCKTIME"), QStringLiteral("FILLTIME"),
      QStringLiteral("DRAINTIME")};
  const qsizetype index = words.indexOf(word.trimmed().toUpper());
  if (index < 0) {
    return std::nullopt;
  }
  return static_cast<HydraulicControlRuleVariable>(index);
}

std::optional<HydraulicControlRuleOperator> rawRuleComparison(const QString& token) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QString text = token.trimmed().toUpper().replace(blanks, QStringLiteral(" "));
  if (text == QLatin1String("=") || text == QLatin1String("IS")) {
    return HydraulicControlRuleOperator::Equal;
  }
  if (text == QLatin1String("<>") || text == QLatin1String("!=") || text == QLatin1String("IS NOT")) {
    return HydraulicControlRuleOperator::NotEqual;
  }
  if (text == QLatin1String("<=")) {
    return HydraulicControlRuleOperator::LessOrEqual;
  }
  if (text == QLatin1String(">=")) {
    return HydraulicControlRuleOperator::GreaterOrEqual;
  }
  if (text == QLatin1String("<") || text == QLatin1String("BELOW")) {
    return HydraulicControlRuleOperator::Less;
  }
  if (text == QLatin1String(">") || text == QLatin1String("ABOVE")) {
    return HydraulicControlRuleOperator::Greater;
  }
  return std::nullopt;
}

bool rawRuleObjectMatchesTable(const QString& word, const QString& table) {
  const QString object = word.trimmed().toUpper();
  if (object == QLatin1String("NODE")) {
    return table == QLatin1String("junctions") || table == QLatin1String("reservoirs") ||
           table == QLatin1String("tanks");
  }
  if (object == QLatin1String("LINK")) {
    return table == QLatin1String("pipes") || table == QLatin1String("pumps") ||
           table == QLatin1String("valves");
  }
  static const QHash<QString, QString> single = {{QStringLiteral("JUNCTION"), QStringLiteral("junctions")},
                                                 {QStringLiteral("RESERVOIR"), QStringLiteral("reservoirs")},
                                                 {QStringLiteral("TANK"), QStringLiteral("tanks")},
                                                 {QStringLiteral("PIPE"), QStringLiteral("pipes")},
                                                 {QStringLiteral("PUMP"), QStringLiteral("pumps")},
                                                 {QStringLiteral("VALVE"), QStringLiteral("valves")}};
  const auto found = single.constFind(object);
  return found != single.constEnd() && *found == table;
}

bool rawRuleVariableAllowedForObject(HydraulicControlRuleObject object, HydraulicControlRuleVariable variable,
                                     const QUuid& objectUuid, const NetworkHydraulic& network) {
  using Variable = HydraulicControlRuleVariable;
  switch (object) {
    case HydraulicControlRuleObject::System:
      return variable == Variable::Demand || variable == Variable::Time || variable == Variable::ClockTime;
    case HydraulicControlRuleObject::Link:
      return variable == Variable::Flow || variable == Variable::Status || variable == Variable::Setting ||
             variable == Variable::Power;
    case HydraulicControlRuleObject::Node:
      if (variable == Variable::FillTime || variable == Variable::DrainTime) {
        return epanetJsLookupHasTank(network, objectUuid);
      }
      return variable == Variable::Demand || variable == Variable::Head || variable == Variable::Grade ||
             variable == Variable::Level || variable == Variable::Pressure;
  }
  return false;
}

std::optional<qint64> rawRuleAssetId(const QJsonArray& assetReferences, qint32 placeholder,
                                     bool isActionTarget, const QString& ruleId,
                                     EpanetJsProjectConversionResult& result) {
  if (placeholder < 0 || placeholder >= assetReferences.size() ||
      !assetReferences.at(placeholder).isObject()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-rule-asset-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw rule '%1' references missing asset placeholder %2.")
            .arg(ruleId, QString::number(placeholder)));
    return std::nullopt;
  }
  const QJsonObject reference = assetReferences.at(placeholder).toObject();
  const auto id =
      EpanetJsConversionCommon::integerValue(reference.value(QStringLiteral("assetId")).toVariant());
  if (!id || *id <= 0) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-rule-asset-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw rule '%1' has an invalid asset id at placeholder %2.")
            .arg(ruleId, QString::number(placeholder)));
    return std::nullopt;
  }
  if (reference.value(QStringLiteral("isActionTarget")).toBool(false) != isActionTarget) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-rule-asset-role"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw rule '%1' has an unexpected asset role at placeholder %2.")
            .arg(ruleId, QString::number(placeholder)));
    return std::nullopt;
  }
  return id;
}

std::optional<QUuid> rawRuleResolveObjectUuid(const QString& objectWord, qint32 placeholder,
                                              bool isActionTarget, const QJsonArray& assetReferences,
                                              const QString& ruleId,
                                              EpanetJsProjectConversionResult& result) {
  const auto id = rawRuleAssetId(assetReferences, placeholder, isActionTarget, ruleId, result);
  if (!id) {
    return std::nullopt;
  }
  const QString word = objectWord.trimmed().toUpper();
  const bool node = word == QLatin1String("NODE") || word == QLatin1String("JUNCTION") ||
                    word == QLatin1String("RESERVOIR") || word == QLatin1String("TANK");
  QStringList tables;
  for (const QString& table : node ? result.idMap.nodeTablesForId(*id) : result.idMap.linkTablesForId(*id)) {
    if (rawRuleObjectMatchesTable(word, table)) {
      tables << table;
    }
  }
  if (tables.size() > 1) {
    reportEpanetJsRawControl(
        result, QStringLiteral("ambiguous-raw-rule-asset-reference"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw rule '%1' cannot unambiguously resolve %2 id %3.")
            .arg(ruleId, objectWord, QString::number(*id)));
    return std::nullopt;
  }
  if (tables.isEmpty()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("missing-raw-rule-asset-reference"),
        QCoreApplication::translate("EpanetJsImport", "epanet-js raw rule '%1' references missing %2 id %3.")
            .arg(ruleId, objectWord, QString::number(*id)));
    return std::nullopt;
  }
  return result.idMap.uuidFor(tables.constFirst(), *id);
}

// The object of a matched premise or action: its kind word in group 1, its {{n}} placeholder in
// group 2.
std::optional<QUuid> rawRuleMatchedObjectUuid(const QRegularExpressionMatch& match, bool isActionTarget,
                                              const QJsonArray& assetReferences, const QString& ruleId,
                                              EpanetJsProjectConversionResult& result) {
  const auto placeholder = epanetJsPlaceholder(match.captured(2));
  if (!placeholder) {
    return std::nullopt;
  }
  return rawRuleResolveObjectUuid(match.captured(1), *placeholder, isActionTarget, assetReferences, ruleId,
                                  result);
}

namespace {

const QString& epanetJsRawComparisonPattern() {
  static const QString pattern = QStringLiteral("(IS\\s+NOT|<=|>=|<>|!=|=|<|>|IS|BELOW|ABOVE)");
  return pattern;
}

}  // namespace

bool importRawRulePremise(const RawRuleStatement& statement, const QJsonArray& assetReferences,
                          const QJsonObject& projectSettings, const QString& ruleId,
                          HydraulicControlRule& rule, EpanetJsProjectConversionResult& result) {
  HydraulicControlRulePremise premise;
  if (statement.keyword == QLatin1String("IF")) {
    premise.logical_operator = velto::model::HydraulicControlRuleLogicalOperator::If;
  } else if (statement.keyword == QLatin1String("AND")) {
    premise.logical_operator = velto::model::HydraulicControlRuleLogicalOperator::And;
  } else if (statement.keyword == QLatin1String("OR")) {
    premise.logical_operator = velto::model::HydraulicControlRuleLogicalOperator::Or;
  } else {
    return false;
  }
  // The value is taken to the end and trimmed: a lazy group before trailing blanks would
  // backtrack over every blank of a long text.
  static const QRegularExpression system(
      QStringLiteral("^SYSTEM\\s+(DEMAND|TIME|CLOCKTIME)\\s+%1\\s+(.+)$").arg(epanetJsRawComparisonPattern()),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression element(
      QStringLiteral(
          "^(NODE|JUNCTION|RESERVOIR|TANK|LINK|PIPE|PUMP|VALVE)\\s+\\{\\{(\\d+)\\}\\}\\s+(DEMAND|HEAD|GRADE|"
          "LEVEL|PRESSURE|FLOW|STATUS|SETTING|POWER|FILLTIME|DRAINTIME)\\s+%1\\s+(.+)$")
          .arg(epanetJsRawComparisonPattern()),
      QRegularExpression::CaseInsensitiveOption);
  QString valueText;
  if (const QRegularExpressionMatch match = system.match(statement.text); match.hasMatch()) {
    const auto variable = rawRuleVariable(match.captured(1));
    const auto comparison = rawRuleComparison(match.captured(2));
    if (!variable || !comparison ||
        !rawRuleVariableAllowedForObject(HydraulicControlRuleObject::System, *variable, QUuid(),
                                         result.network)) {
      return false;
    }
    premise.object_type = HydraulicControlRuleObject::System;
    premise.variable = *variable;
    premise.comparison = *comparison;
    valueText = match.captured(3).trimmed();
  } else {
    const QRegularExpressionMatch found = element.match(statement.text);
    if (!found.hasMatch()) {
      return false;
    }
    const auto uuid = rawRuleMatchedObjectUuid(found, false, assetReferences, ruleId, result);
    if (!uuid) {
      return false;
    }
    const QString word = found.captured(1).toUpper();
    premise.object_type = word == QLatin1String("NODE") || word == QLatin1String("JUNCTION") ||
                                  word == QLatin1String("RESERVOIR") || word == QLatin1String("TANK")
                              ? HydraulicControlRuleObject::Node
                              : HydraulicControlRuleObject::Link;
    premise.object_uuid = *uuid;
    const auto variable = rawRuleVariable(found.captured(3));
    const auto comparison = rawRuleComparison(found.captured(4));
    if (!variable || !comparison ||
        !rawRuleVariableAllowedForObject(premise.object_type, *variable, *uuid, result.network)) {
      return false;
    }
    premise.variable = *variable;
    premise.comparison = *comparison;
    valueText = found.captured(5).trimmed();
  }
  if (!assignRawRulePremiseValue(premise, valueText, projectSettings, ruleId, result)) {
    return false;
  }
  rule.premises.append(premise);
  return true;
}

bool importRawRuleAction(const RawRuleStatement& statement, const QJsonArray& assetReferences,
                         const QJsonObject& projectSettings, const QString& ruleId,
                         QList<HydraulicControlRuleAction>& actions,
                         EpanetJsProjectConversionResult& result) {
  static const QRegularExpression grammar(
      QStringLiteral(
          "^(LINK|PIPE|PUMP|VALVE)\\s+\\{\\{(\\d+)\\}\\}\\s+(?:(STATUS|SETTING)\\s*=\\s*)?(OPEN|CLOSED|"
          "CLOSE|ACTIVE|%1)\\s*$")
          .arg(epanetJsRawNumberPattern()),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = grammar.match(statement.text);
  if (!match.hasMatch()) {
    return false;
  }
  const auto uuid = rawRuleMatchedObjectUuid(match, true, assetReferences, ruleId, result);
  if (!uuid) {
    return false;
  }
  HydraulicControlRuleAction action;
  action.link_uuid = *uuid;
  const QString attribute = match.captured(3).trimmed().toUpper();
  const QString valueText = match.captured(4).trimmed();
  const auto status = rawRuleStatus(valueText);
  const bool statusAction = attribute == QLatin1String("STATUS") || (attribute.isEmpty() && status);
  if (statusAction) {
    if (!status) {
      return false;
    }
    action.status = status;
  } else {
    const auto value = epanetJsControlNumber(valueText);
    if (!value || !assignRawRuleLinkSetting(*uuid, *value, projectSettings, ruleId, action.setting, result)) {
      return false;
    }
  }
  actions.append(action);
  return true;
}

bool importRawRule(const QJsonObject& object, qint64 index, const QJsonObject& projectSettings,
                   EpanetJsProjectConversionResult& result) {
  const QList<RawRuleStatement> statements =
      rawRuleStatements(object.value(QStringLiteral("template")).toString().trimmed());
  if (statements.isEmpty()) {
    return false;
  }
  QString name;
  for (const RawRuleStatement& statement : statements) {
    if (statement.keyword != QLatin1String("RULE")) {
      continue;
    }
    if (!name.isEmpty()) {
      return false;
    }
    name = statement.text.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0, QString::SectionSkipEmpty)
               .trimmed();
  }
  HydraulicControlRule rule;
  rule.id = name.isEmpty() ? QStringLiteral("RAW_RULE_%1").arg(index + 1) : name;
  rule.uuid = EpanetJsConversionCommon::uuidV5(
      result.network.uuid, QStringLiteral("epanet-js/raw-controls/rules/%1").arg(index).toUtf8());
  if (object.contains(QStringLiteral("enabled"))) {
    rule.enabled = object.value(QStringLiteral("enabled")).toBool(true);
  }
  const QJsonArray references = object.value(QStringLiteral("assetReferences")).toArray();
  enum class Section { Premises, Then, Else };
  Section section = Section::Premises;
  for (const RawRuleStatement& statement : statements) {
    const QString& keyword = statement.keyword;
    if (keyword == QLatin1String("RULE")) {
      continue;
    }
    if (keyword == QLatin1String("DISABLED") || keyword == QLatin1String("ENABLED")) {
      rule.enabled = keyword == QLatin1String("ENABLED");
    } else if (keyword == QLatin1String("PRIORITY")) {
      const auto priority = epanetJsControlNumber(statement.text);
      if (!priority || statement.text.isEmpty()) {
        return false;
      }
      rule.priority = *priority;
    } else if (keyword == QLatin1String("THEN")) {
      if (!importRawRuleAction(statement, references, projectSettings, rule.id, rule.actions_then, result)) {
        return false;
      }
      section = Section::Then;
    } else if (keyword == QLatin1String("ELSE")) {
      if (section != Section::Then ||
          !importRawRuleAction(statement, references, projectSettings, rule.id, rule.actions_else, result)) {
        return false;
      }
      section = Section::Else;
    } else if (keyword == QLatin1String("AND") && section != Section::Premises) {
      auto& actions = section == Section::Then ? rule.actions_then : rule.actions_else;
      if (!importRawRuleAction(statement, references, projectSettings, rule.id, actions, result)) {
        return false;
      }
    } else if (section != Section::Premises ||
               !importRawRulePremise(statement, references, projectSettings, rule.id, rule, result)) {
      return false;
    }
  }
  if (rule.premises.isEmpty() || rule.actions_then.isEmpty() ||
      rule.premises.constFirst().logical_operator != velto::model::HydraulicControlRuleLogicalOperator::If) {
    return false;
  }
  result.network.controls_rules.append(rule);
  return true;
}

void importRawControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                       EpanetJsProjectConversionResult& result) {
  const QString data = epanetJsControlsData(snapshot, QStringLiteral("raw_controls"));
  if (data.isEmpty()) {
    return;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    reportEpanetJsRawControl(
        result, QStringLiteral("invalid-raw-controls-json"),
        QCoreApplication::translate("EpanetJsImport",
                                    "epanet-js raw_controls.data is not a valid JSON object."));
    return;
  }
  const QJsonObject root = document.object();
  const QJsonArray simple = root.value(QStringLiteral("simple")).toArray();
  for (qsizetype i = 0; i < simple.size(); ++i) {
    if (!simple.at(i).isObject()) {
      reportEpanetJsRawControl(
          result, QStringLiteral("invalid-raw-simple-control"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js raw simple control %1 is not an object.")
              .arg(i + 1));
      continue;
    }
    const QJsonObject control = simple.at(i).toObject();
    if (!importRawSimpleLevelControl(control, i, projectSettings, result)) {
      reportEpanetJsRawControl(
          result, QStringLiteral("unsupported-raw-simple-control"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js raw simple control %1 uses a template that VELTO does not "
                                      "translate yet: %2")
              .arg(QString::number(i + 1), control.value(QStringLiteral("template")).toString()));
    }
  }
  const QJsonArray rules = root.value(QStringLiteral("rules")).toArray();
  for (qsizetype i = 0; i < rules.size(); ++i) {
    if (!rules.at(i).isObject()) {
      reportEpanetJsRawControl(
          result, QStringLiteral("invalid-raw-rule"),
          QCoreApplication::translate("EpanetJsImport", "epanet-js raw rule %1 is not an object.")
              .arg(i + 1));
      continue;
    }
    const QJsonObject rule = rules.at(i).toObject();
    if (!importRawRule(rule, i, projectSettings, result)) {
      reportEpanetJsRawControl(
          result, QStringLiteral("unsupported-raw-rule"),
          QCoreApplication::translate("EpanetJsImport",
                                      "epanet-js raw rule %1 uses syntax or semantics that VELTO cannot "
                                      "translate faithfully: %2")
              .arg(QString::number(i + 1), rule.value(QStringLiteral("template")).toString()));
    }
  }
}

void importControls(const EpanetJsProjectSnapshot& snapshot, const QJsonObject& projectSettings,
                    EpanetJsProjectConversionResult& result) {
  const EpanetJsControlLookupScope lookups(result.network);
  importStructuredControls(snapshot, projectSettings, result);
  importRawControls(snapshot, projectSettings, result);
}

}  // namespace EpanetJsControls

}  // namespace velto::epanet_js
