/*
 * Builds the inspector panel for one valve and keeps it in step with the stored valve in both
 * directions. The panel holds the valve's UUID and not the valve itself, so reads look it up anew
 * through currentValve and edits go out through editField. The constructor creates the groups and
 * lets bindValve connect them last; from then on model signals lead to refreshValve, which redraws
 * the combos with their signals blocked. The valve type decides which setting page, curve list,
 * captions and tooltips appear, and shownValveType remembers the type on display for the unit and
 * language callbacks.
 */
#include "entity_details_described_editor.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_valve.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace velto::app {

namespace {

using model::HydraulicLinkValve;
using model::HydraulicLinkValveType;

// Hands out the shared context by reference, so a caller works with the unit profile in force at
// the time of the call and not with a snapshot.
velto::units::UnitPresentationContext& valveDisplayUnits() {
  return velto::units::UnitProfileManager::instance().context;
}

// The position in this array becomes the item data of the type combo and is cast straight to
// HydraulicLinkValveType, so the order has to follow the enumerators' values. Entry 5, for
// instance, is the GPV text and selects HydraulicLinkValveType(5). QT_TRANSLATE_NOOP marks the
// texts for extraction but leaves them untranslated here.
const std::array<const char*, 7> kValveTypeChoices = {
    QT_TRANSLATE_NOOP("LiveUiText", "PRV: Pressure Reducing Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "PSV: Pressure Sustaining Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "FCV: Flow Control Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "PBV: Pressure Breaker Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "TCV: Throttle Control Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "GPV: General Purpose Valve"),
    QT_TRANSLATE_NOOP("LiveUiText", "PCV: Positional Control Valve"),
};

// These three types share one stored field, setting_pressure_head_m, and therefore one editor. A
// type added here also needs a case in onValveTypeChanged that brings that editor to the front.
bool isPressureType(HydraulicLinkValveType type) {
  return type == HydraulicLinkValveType::PRV || type == HydraulicLinkValveType::PSV ||
         type == HydraulicLinkValveType::PBV;
}

// A fraction has no unit to show; a percentage shows its symbol.
QString valvePositionSuffix(const QString& unit) {
  if (unit.isEmpty() || unit == u"1") {
    return {};
  }
  // The no-break space keeps the symbol on the same line as the number.
  return QString(QChar(0x00A0)) + velto::units::UnitDisplayText::symbol(unit);
}

QString valveNoSuffix(const QString&) {
  return {};
}

// Falls back to the first row when the value is not offered, because findData then returns -1 and
// setCurrentIndex(-1) would leave the box blank. With rows holding 0, 1 and 2, a value of 7
// selects row 0. The call changes the current index, so callers that must not trigger an edit
// block the box's signals first.
void selectDataOrFirst(QComboBox* box, int value) {
  const int index = box->findData(value);
  box->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace

// The order of the calls matters. bindHydraulicLink fills and connects widgets made by the two
// groups before it, and it sets the entity kind and UUID that addGroupEndpoints needs to find the
// two nodes. bindValve uses the combos from addGroupValveConfiguration and so comes last.
EntityInspectorValve::EntityInspectorValve(HydraulicData* data, const HydraulicLinkValve& valve,
                                           QWidget* parent)
    : EntityInspectorWidget(data, parent), valveUuid(valve.uuid) {
  addGroupOverviewImage(QStringLiteral(":/icon/valve.png"));
  // The name starts out empty; bindHydraulicLink fills it from the stored link on the next step.
  addGroupGeneral(QString());
  bindHydraulicLink(InfrastructureEntity::Valve, valveUuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Valve")));
  addGroupEndpoints();
  addGroupValveConfiguration();
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addGroupNoEntitySpecificQualityInputs(QStringLiteral("valve"));
  addGroupAlerts();
  addGroupHistory();
  addStretches();
  bindValve();
}

EntityInspectorValve::~EntityInspectorValve() = default;

// Looks the valve up by UUID at each call, so the result reflects the model as it is now. It is
// empty without a data object, with a null UUID or when the model has no such valve, and callers
// have to test for that before reading a field.
std::optional<HydraulicLinkValve> EntityInspectorValve::currentValve() const {
  if (!hydraulicData() || valveUuid.isNull()) {
    return std::nullopt;
  }
  return hydraulicData()->valve(valveUuid);
}

void EntityInspectorValve::addGroupValveConfiguration() {
  GroupBoxCollapsible* box =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Valve Configuration"));
  box->setObjectName(QStringLiteral("entityInspectorValveGroup"));
  auto* grid = new QGridLayout(box);
  valveTypeCombo = new QComboBox(box);
  valveTypeCombo->setObjectName(QStringLiteral("entityInspectorValveType"));
  for (int type = 0; type < int(kValveTypeChoices.size()); ++type) {
    EntityInspectorText::addChoice(valveTypeCombo, kValveTypeChoices[std::size_t(type)], type);
  }
  constrainComboWidth(valveTypeCombo, 14);
  settingCaptionLabel = new QLabel(box);
  settingCaptionLabel->setObjectName(QStringLiteral("entityInspectorValveSettingCaption"));
  EntityInspectorText::setCaption(settingCaptionLabel, QT_TRANSLATE_NOOP("LiveUiText", "Setting"));
  settingStack = new QStackedWidget(box);

  // Each setting editor reads and writes only while the stored type uses its field.
  using Setter = const model::HydraulicEditField<double>*;
  // The reader yields nothing and the writer returns false when the valve is gone or its type does
  // not use this field. A pressure committed after the valve has become an FCV is thus not written
  // to setting_pressure_head_m. The field descriptor is kept as a pointer, so it has to outlive
  // the editor.
  const auto settingEditor = [this](auto uses, double HydraulicLinkValve::*field, Setter setter,
                                    const char* quantity, const char* unit, double maximum, double step,
                                    int decimals, std::function<QString(const QString&)> suffix) {
    return new UnitNumericSpinBox(
        [this, uses, field]() -> std::optional<double> {
          const auto valve = currentValve();
          return valve && uses(valve->type) ? std::optional((*valve).*field) : std::nullopt;
        },
        [this, uses, setter](double value) {
          const auto valve = currentValve();
          return valve && uses(valve->type) && editField(valveUuid, *setter, value);
        },
        quantity, unit, 0.0, maximum, step, decimals, settingStack, std::move(suffix));
  };
  pressureSettingSpinBox = settingEditor(isPressureType, &HydraulicLinkValve::setting_pressure_head_m,
                                         &hydraulic_fields::valveSettingPressureHeadM, "pressure_head", "m",
                                         1000000.0, 1.0, 2, {});
  flowSettingSpinBox =
      settingEditor([](HydraulicLinkValveType type) { return type == HydraulicLinkValveType::FCV; },
                    &HydraulicLinkValve::setting_flow_m3_per_h, &hydraulic_fields::valveSettingFlowM3PerH,
                    "volumetric_flow_rate", "m3/h", 1000000.0, 1.0, 3, {});
  lossCoefficientSettingSpinBox = settingEditor(
      [](HydraulicLinkValveType type) { return type == HydraulicLinkValveType::TCV; },
      &HydraulicLinkValve::setting_loss_coefficient, &hydraulic_fields::valveSettingLossCoefficient,
      "minor_loss_coefficient", "1", 1000000.0, 0.1, 3, valveNoSuffix);
  // The limits are given in the stored unit, so the range is 0 to 100 percent even while the
  // display shows a fraction.
  positionSettingSpinBox = settingEditor(
      [](HydraulicLinkValveType type) { return type == HydraulicLinkValveType::PCV; },
      &HydraulicLinkValve::setting_position_percent, &hydraulic_fields::valveSettingPositionPercent,
      "valve_position", "%", 100.0, 1.0, 2, valvePositionSuffix);
  pressureSettingSpinBox->setObjectName(QStringLiteral("entityInspectorValvePressureSetting"));
  flowSettingSpinBox->setObjectName(QStringLiteral("entityInspectorValveFlowSetting"));
  lossCoefficientSettingSpinBox->setObjectName(QStringLiteral("entityInspectorValveLossSetting"));
  positionSettingSpinBox->setObjectName(QStringLiteral("entityInspectorValvePositionSetting"));
  for (UnitNumericSpinBox* editor :
       {pressureSettingSpinBox, flowSettingSpinBox, lossCoefficientSettingSpinBox, positionSettingSpinBox}) {
    // refreshValveMeasurements casts the current page to UnitNumericSpinBox without a check, so no
    // other kind of widget may be added to this stack.
    settingStack->addWidget(editor);
  }

  curveCaptionLabel = new QLabel(box);
  curveCaptionLabel->setObjectName(QStringLiteral("entityInspectorValveCurveCaption"));
  EntityInspectorText::setCaption(curveCaptionLabel, QT_TRANSLATE_NOOP("LiveUiText", "Curve"));
  settingCurveCombo = new QComboBox(box);
  settingCurveCombo->setObjectName(QStringLiteral("entityInspectorValveCurve"));
  constrainComboWidth(settingCurveCombo, 14);
  EntityInspectorText::addChoice(settingCurveCombo, QT_TRANSLATE_NOOP("LiveUiText", "Select curve..."),
                                 QUuid());
  // Only GPV and PCV refer to a curve, so the row stays hidden until onValveTypeChanged meets one
  // of them.
  curveCaptionLabel->hide();
  settingCurveCombo->hide();

  // The numbers 0, 1 and 2 are cast to HydraulicLinkValveInitialStatus when the user picks a row
  // and are compared with the stored status in refreshValve, so they have to equal the
  // enumerators' values.
  initialStatusCombo = new QComboBox(box);
  initialStatusCombo->setObjectName(QStringLiteral("entityInspectorValveInitialStatus"));
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Active"), 0);
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Open"), 1);
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Closed"), 2);

  diameterSpinBox = describedNumberEditor<HydraulicLinkValve>(
      entity_fields::kValveDiameter, [this] { return currentValve(); },
      [this](double value) {
        // Looking the valve up first makes the edit report false once the valve no longer exists.
        return currentValve() && editField(valveUuid, hydraulic_fields::valveDiameterMm, value);
      },
      0.0, 1000000.0, 10.0, 2, box);
  diameterSpinBox->setObjectName(QStringLiteral("entityInspectorValveDiameter"));
  // Applies to every valve type, so there is no type test as in the setting editors. It edits
  // minor_loss_coefficient, which is a different field from the TCV's setting_loss_coefficient
  // although both carry the caption "Loss Coefficient".
  minorLossSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto valve = currentValve();
        return valve ? std::optional(valve->minor_loss_coefficient) : std::nullopt;
      },
      [this](double value) {
        return currentValve() && editField(valveUuid, hydraulic_fields::valveMinorLoss, value);
      },
      "minor_loss_coefficient", "1", 0.0, 1000000.0, 0.1, 4, box);
  minorLossSpinBox->setObjectName(QStringLiteral("entityInspectorValveMinorLoss"));

  grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Valve Type"), box),
                  0, 0, 1, 2);
  grid->addWidget(valveTypeCombo, 1, 0, 1, 2);
  // Setting and curve have a row each because a PCV shows both at once.
  grid->addWidget(settingCaptionLabel, 2, 0);
  grid->addWidget(settingStack, 2, 1);
  grid->addWidget(curveCaptionLabel, 3, 0);
  grid->addWidget(settingCurveCombo, 3, 1);
  grid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Initial Status"), box), 4, 0);
  grid->addWidget(initialStatusCombo, 4, 1);
  grid->addWidget(describedCaption(entity_fields::kValveDiameter, box), 5, 0);
  grid->addWidget(diameterSpinBox, 5, 1);
  auto* lossCaption =
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Loss Coefficient"), box);
  lossCaption->setWordWrap(true);
  grid->addWidget(lossCaption, 6, 0);
  grid->addWidget(minorLossSpinBox, 6, 1);

  // The tooltips depend on the valve type as well as the language, so the whole choice is made
  // again and not just one text translated.
  velto::app::LiveUiText::bind(valveTypeCombo, [this] { refreshValveSettingTooltips(); });
  // The view is attached to the diameter editor, but its callback refreshes the other measurements
  // too. It is created after those editors because the callback uses them without a null test.
  new velto::app::UnitAwareView(diameterSpinBox, valveDisplayUnits(), [this] { refreshValveMeasurements(); });
  layoutConfiguration()->addWidget(box);
}

// Connects first and fills last. The fill at the end cannot write anything back, since
// refreshValve blocks the combos' signals while it sets them.
void EntityInspectorValve::bindValve() {
  connect(valveTypeCombo, &QComboBox::currentIndexChanged, this, [this] {
    // If the edit is turned down, the combo already shows the new type while the model keeps the
    // old one; refreshValve puts the stored type back.
    if (hydraulicData() && !editField(valveUuid, hydraulic_fields::valveType,
                                      HydraulicLinkValveType(valveTypeCombo->currentData().toInt()))) {
      refreshValve();
    }
  });
  connect(settingCurveCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!hydraulicData()) {
      return;
    }
    const auto type = HydraulicLinkValveType(valveTypeCombo->currentData().toInt());
    // Curve rows carry their UUID in Qt::UserRole + 1, not in the default role. The "Select
    // curve..." row carries a null UUID, so choosing it passes a null reference to editField.
    const QUuid curve = settingCurveCombo->currentData(Qt::UserRole + 1).toUuid();
    // The same combo serves two stored fields, and the type picks which one is written. For other
    // types the choice is ignored.
    if (type == HydraulicLinkValveType::GPV) {
      editField(valveUuid, hydraulic_fields::valveHeadLossCurveUuid, curve);
    } else if (type == HydraulicLinkValveType::PCV) {
      editField(valveUuid, hydraulic_fields::valveCharacteristicCurveUuid, curve);
    }
  });
  connect(initialStatusCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      editField(valveUuid, hydraulic_fields::valveInitialStatus,
                model::HydraulicLinkValveInitialStatus(initialStatusCombo->currentData().toInt()));
    }
  });
  if (hydraulicData()) {
    connect(hydraulicData(), &HydraulicData::signalLinkChanged, this,
            [this](InfrastructureEntity kind, const QUuid& uuid) {
              // The signal reports changes of all links, so both kind and UUID are compared before
              // redrawing.
              if (kind == InfrastructureEntity::Valve && uuid == valveUuid) {
                refreshValve();
              }
            });
    connect(hydraulicData(), &HydraulicData::signalNetworkLoaded, this, &EntityInspectorValve::refreshValve);
  }
  // Without a data object this returns early and the widgets keep the state they were built with.
  refreshValve();
}

// Switches the panel to the layout of the given type. It changes widgets only and leaves the
// stored valve alone.
void EntityInspectorValve::onValveTypeChanged(HydraulicLinkValveType type) {
  // Half-typed input belongs to the old type and is cancelled before the page changes. The
  // editors' own type test would not be enough: going from PRV to PBV, both use the pressure
  // field, so a pressure setting being typed could end up stored as a pressure drop. A refresh
  // with the same type leaves the input alone, and on the first call there is no earlier type.
  if (shownValveType && *shownValveType != type) {
    for (UnitNumericSpinBox* editor : {pressureSettingSpinBox, flowSettingSpinBox,
                                       lossCoefficientSettingSpinBox, positionSettingSpinBox}) {
      editor->cancelEdit();
    }
  }
  shownValveType = type;
  // Starts from the common case of a setting without a curve; GPV and PCV then change what
  // differs. Without this reset, a valve that was a GPV would keep its setting row hidden.
  settingCaptionLabel->show();
  settingStack->show();
  curveCaptionLabel->hide();
  settingCurveCombo->hide();
  switch (type) {
    case HydraulicLinkValveType::PRV:
    case HydraulicLinkValveType::PSV:
      EntityInspectorText::setCaption(settingCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Pressure Setting"));
      settingStack->setCurrentWidget(pressureSettingSpinBox);
      break;
    case HydraulicLinkValveType::FCV:
      EntityInspectorText::setCaption(settingCaptionLabel, QT_TRANSLATE_NOOP("LiveUiText", "Flow Setting"));
      settingStack->setCurrentWidget(flowSettingSpinBox);
      break;
    // Uses the same page as PRV and PSV under another caption, since the value is a drop and not a
    // target pressure.
    case HydraulicLinkValveType::PBV:
      EntityInspectorText::setCaption(settingCaptionLabel, QT_TRANSLATE_NOOP("LiveUiText", "Pressure Drop"));
      settingStack->setCurrentWidget(pressureSettingSpinBox);
      break;
    case HydraulicLinkValveType::TCV:
      EntityInspectorText::setCaption(settingCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Loss Coefficient"));
      settingStack->setCurrentWidget(lossCoefficientSettingSpinBox);
      break;
    case HydraulicLinkValveType::GPV:
      // A GPV is described by its curve alone, so the setting row disappears. The stack still
      // keeps its former page, which is why refreshValveMeasurements tests for GPV.
      settingCaptionLabel->hide();
      settingStack->hide();
      EntityInspectorText::setCaption(curveCaptionLabel, QT_TRANSLATE_NOOP("LiveUiText", "Head Loss Curve"));
      curveCaptionLabel->show();
      settingCurveCombo->show();
      break;
    // Shows the position and the curve together, so nothing from the common case is hidden.
    case HydraulicLinkValveType::PCV:
      EntityInspectorText::setCaption(settingCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Position Setting"));
      settingStack->setCurrentWidget(positionSettingSpinBox);
      EntityInspectorText::setCaption(curveCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Characteristic Curve"));
      curveCaptionLabel->show();
      settingCurveCombo->show();
      break;
  }
  refreshValveSettingTooltips();
}

void EntityInspectorValve::refreshValveSettingTooltips() {
  // shownValveType is empty until the first refreshValve, and a language callback may come before
  // that. The range 0 to 6 covers the seven entries of kValveTypeChoices.
  if (!shownValveType || int(*shownValveType) < 0 || int(*shownValveType) > 6) {
    return;
  }
  // Translates at the moment of the call, so the text follows the language only because this
  // method is run again when it changes.
  const auto tip = [](QWidget* widget, const char* source) {
    widget->setToolTip(QCoreApplication::translate("LiveUiText", source));
  };
  // The pressure editor and the curve combo are shared between types, so their tooltips have to be
  // replaced at each type change or they would describe the former type.
  switch (*shownValveType) {
    case HydraulicLinkValveType::PRV:
      tip(pressureSettingSpinBox,
          QT_TRANSLATE_NOOP("LiveUiText",
                            "Target downstream pressure head for the pressure reducing valve."));
      break;
    case HydraulicLinkValveType::PSV:
      tip(pressureSettingSpinBox,
          QT_TRANSLATE_NOOP("LiveUiText",
                            "Target upstream pressure head for the pressure sustaining valve."));
      break;
    case HydraulicLinkValveType::FCV:
      tip(flowSettingSpinBox, QT_TRANSLATE_NOOP("LiveUiText", "Target flow through the flow control valve."));
      break;
    case HydraulicLinkValveType::PBV:
      tip(pressureSettingSpinBox,
          QT_TRANSLATE_NOOP("LiveUiText", "Fixed pressure drop across the pressure breaker valve."));
      break;
    case HydraulicLinkValveType::TCV:
      tip(lossCoefficientSettingSpinBox,
          QT_TRANSLATE_NOOP("LiveUiText", "Throttle setting expressed as a dimensionless loss coefficient."));
      break;
    case HydraulicLinkValveType::GPV:
      tip(settingCurveCombo,
          QT_TRANSLATE_NOOP("LiveUiText", "Head-loss curve used by the general purpose valve."));
      break;
    case HydraulicLinkValveType::PCV:
      tip(positionSettingSpinBox,
          QT_TRANSLATE_NOOP("LiveUiText",
                            "Valve opening position as a percentage or fraction.<br>PCV support requires "
                            "EPANET 2.3 or newer."));
      tip(settingCurveCombo,
          QT_TRANSLATE_NOOP("LiveUiText",
                            "Optional valve-characteristic curve used by the positional control valve."));
      break;
  }
}

// Rebuilds the list and selects current. The caller has to block the combo's signals: clearing it
// and adding the first row both change the current index, and the connected handler would then
// write a null curve to the valve.
void EntityInspectorValve::populateSettingCurveCombo(HydraulicLinkValveType type, const QUuid& current) {
  settingCurveCombo->clear();
  EntityInspectorText::addChoice(settingCurveCombo, QT_TRANSLATE_NOOP("LiveUiText", "Select curve..."),
                                 QUuid());
  settingCurveCombo->setItemData(0, QUuid(), Qt::UserRole + 1);
  // A null reference means that no curve is chosen, which the first row stands for, so it is never
  // reported as missing.
  bool found = current.isNull();
  const auto list = [&](const auto& curves) {
    for (const auto& curve : curves) {
      // An unnamed curve is listed by its UUID, so the row does not come out blank.
      settingCurveCombo->addItem(curve.id.isEmpty() ? curve.uuid.toString(QUuid::WithoutBraces) : curve.id);
      settingCurveCombo->setItemData(settingCurveCombo->count() - 1, curve.uuid, Qt::UserRole + 1);
      found = found || curve.uuid == current;
    }
  };
  if (hydraulicData()) {
    const model::NetworkHydraulic& network = hydraulicData()->networkHydraulic();
    if (type == HydraulicLinkValveType::GPV) {
      list(network.curves_valve_headloss);
    } else if (type == HydraulicLinkValveType::PCV) {
      list(network.curves_valve_characteristic);
    }
  }
  // A reference to a curve that is not in the list gets a row of its own, so the panel shows it
  // and does not pretend that nothing is selected. With two curves listed, rows 0 to 2 are taken,
  // the missing one becomes row 3 and findData below selects it.
  if (!found) {
    EntityInspectorText::addFormattedChoice(settingCurveCombo,
                                            QT_TRANSLATE_NOOP("LiveUiText", "[Missing Curve] %1"),
                                            current.toString(QUuid::WithoutBraces), QVariant());
    settingCurveCombo->setItemData(settingCurveCombo->count() - 1, current, Qt::UserRole + 1);
  }
  const int index = settingCurveCombo->findData(current, Qt::UserRole + 1);
  settingCurveCombo->setCurrentIndex(index < 0 ? 0 : index);
}

// Redraws everything specific to the valve from the stored data. If the valve is gone, the panel
// keeps what it last showed.
void EntityInspectorValve::refreshValve() {
  const std::optional<HydraulicLinkValve> valve = currentValve();
  if (!valve) {
    return;
  }
  // The blockers last until the function returns and so cover all changes below. Without them,
  // setting a combo would run its handler and send the value back as an edit.
  const QSignalBlocker typeBlocker(valveTypeCombo);
  const QSignalBlocker curveBlocker(settingCurveCombo);
  const QSignalBlocker statusBlocker(initialStatusCombo);
  selectDataOrFirst(valveTypeCombo, int(valve->type));
  // Comes before refreshValveMeasurements, which reads shownValveType and the current page set
  // here.
  onValveTypeChanged(valve->type);
  // Types without a curve get a null UUID, which leaves the hidden combo with its first row alone.
  const QUuid curve = valve->type == HydraulicLinkValveType::GPV   ? valve->head_loss_curve_uuid
                      : valve->type == HydraulicLinkValveType::PCV ? valve->characteristic_curve_uuid
                                                                   : QUuid();
  populateSettingCurveCombo(valve->type, curve);
  selectDataOrFirst(initialStatusCombo, int(valve->initial_status));
  refreshValveMeasurements();
}

void EntityInspectorValve::refreshValveMeasurements() {
  const velto::units::UnitPresentationContext& context = valveDisplayUnits();
  diameterSpinBox->refreshUnits(context);
  minorLossSpinBox->refreshUnits(context);
  // Only the page in front is refreshed. The others catch up when their type is chosen, because
  // refreshValve switches the page first and then calls this method.
  if (shownValveType && *shownValveType != HydraulicLinkValveType::GPV) {
    if (auto* page = static_cast<UnitNumericSpinBox*>(settingStack->currentWidget())) {
      page->refreshUnits(context);
    }
  }
}

}  // namespace velto::app
