// The node water-quality inputs (chemical, water age) and the source-trace origin, which is a run
// option of the model rather than a field of the node.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/entity_field_descriptions.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/unit_profile_manager.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace velto::app {

QString bulkReactionOrderSuffix(double order, const QString& unitCode) {
  if (!std::isfinite(order)) {
    return velto::units::NumericText::suffix(QStringLiteral("invalid reaction order"));
  }
  if (std::abs(order - 1.0) <= 1e-12) {
    return velto::units::NumericText::suffix(unitCode);
  }
  if (order < 0.0 || std::abs(order) <= 1e-12) {
    return velto::units::NumericText::suffix(QStringLiteral("(mg/L)") + unitCode);
  }
  return velto::units::NumericText::suffix(QStringLiteral("(mg/L)^") + QString::number(1.0 - order, 'g', 12) +
                                           unitCode);
}

namespace {

// A water-quality input of a node, as the field description of each node kind gives it.
struct NodeQualityField {
  const entity_fields::NumberField<model::HydraulicNodeJunction>& junction;
  const entity_fields::NumberField<model::HydraulicNodeReservoir>& reservoir;
  const entity_fields::NumberField<model::HydraulicNodeTank>& tank;
};

const NodeQualityField kNodeQualityInitialChemical{
    entity_fields::kNodeInitialChemical<model::HydraulicNodeJunction>,
    entity_fields::kNodeInitialChemical<model::HydraulicNodeReservoir>,
    entity_fields::kNodeInitialChemical<model::HydraulicNodeTank>};
const NodeQualityField kNodeQualityInitialWaterAge{
    entity_fields::kNodeInitialWaterAge<model::HydraulicNodeJunction>,
    entity_fields::kNodeInitialWaterAge<model::HydraulicNodeReservoir>,
    entity_fields::kNodeInitialWaterAge<model::HydraulicNodeTank>};
const NodeQualityField kNodeQualitySourceConcentration{
    entity_fields::kNodeSourceConcentration<model::HydraulicNodeJunction>,
    entity_fields::kNodeSourceConcentration<model::HydraulicNodeReservoir>,
    entity_fields::kNodeSourceConcentration<model::HydraulicNodeTank>};
const NodeQualityField kNodeQualitySourceMassFlow{
    entity_fields::kNodeSourceMassFlow<model::HydraulicNodeJunction>,
    entity_fields::kNodeSourceMassFlow<model::HydraulicNodeReservoir>,
    entity_fields::kNodeSourceMassFlow<model::HydraulicNodeTank>};

std::optional<model::HydraulicNodeQualitySource> readNodeQualitySource(const HydraulicData* data,
                                                                       InfrastructureEntity kind,
                                                                       const QUuid& uuid) {
  if (!data || uuid.isNull()) {
    return std::nullopt;
  }
  const auto take = [](const auto& node) -> std::optional<model::HydraulicNodeQualitySource> {
    return node ? std::optional(node->quality_source) : std::nullopt;
  };
  switch (kind) {
    case InfrastructureEntity::Junction:
      return take(data->junction(uuid));
    case InfrastructureEntity::Reservoir:
      return take(data->reservoir(uuid));
    case InfrastructureEntity::Tank:
      return take(data->tank(uuid));
    default:
      return std::nullopt;
  }
}

std::optional<double> readNodeQualityNumber(const HydraulicData* data, InfrastructureEntity kind,
                                            const QUuid& uuid, const NodeQualityField& field) {
  if (!data || uuid.isNull()) {
    return std::nullopt;
  }
  const auto take = [](const auto& node, const auto& described) -> std::optional<double> {
    return node ? std::optional(described.value(*node)) : std::nullopt;
  };
  switch (kind) {
    case InfrastructureEntity::Junction:
      return take(data->junction(uuid), field.junction);
    case InfrastructureEntity::Reservoir:
      return take(data->reservoir(uuid), field.reservoir);
    case InfrastructureEntity::Tank:
      return take(data->tank(uuid), field.tank);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<model::HydraulicNodeQualitySource> EntityInspectorWidget::boundQualitySource() const {
  return readNodeQualitySource(hydraulicData_, entityKind, entityUuid);
}

void EntityInspectorWidget::addGroupNodeQualityInputs() {
  using Type = model::HydraulicNodeQualitySourceType;
  // The editor of a described input: it writes only while the bound node has the field.
  const auto numberEditor = [this](const NodeQualityField& field, std::function<bool(double)> set,
                                   double maximum) {
    const auto& described = field.junction;
    auto* box = new UnitNumericSpinBox(
        [this, &field] { return readNodeQualityNumber(hydraulicData_, entityKind, entityUuid, field); },
        [this, &field, set = std::move(set)](double value) {
          return readNodeQualityNumber(hydraulicData_, entityKind, entityUuid, field) && set(value);
        },
        QByteArray(described.quantity), QByteArray(described.unit), 0.0, maximum, 0.1, 6, this);
    box->setMaximumWidth(180);
    return box;
  };
  const auto sourceType = [this] { return boundQualitySource()->type; };
  initialChemicalConcentrationSpinBox = numberEditor(
      kNodeQualityInitialChemical,
      [this](double value) {
        return editField(entityUuid, hydraulic_fields::nodeInitialChemicalConcentrationMgPerL, value);
      },
      1e9);
  initialChemicalConcentrationSpinBox->setObjectName(QStringLiteral("entityInspectorInitialConcentration"));
  initialWaterAgeSpinBox = numberEditor(
      kNodeQualityInitialWaterAge,
      [this](double value) { return editField(entityUuid, hydraulic_fields::nodeInitialWaterAgeH, value); },
      1e9);
  initialWaterAgeSpinBox->setObjectName(QStringLiteral("entityInspectorInitialWaterAge"));
  qualitySourceConcentrationSpinBox = numberEditor(
      kNodeQualitySourceConcentration,
      [this, sourceType](double value) {
        const Type type = sourceType();
        return (type == Type::Concentration || type == Type::FlowPacedBooster ||
                type == Type::SetpointBooster) &&
               editField(entityUuid, hydraulic_fields::nodeQualitySourceChemicalConcentrationMgPerL, value);
      },
      1e9);
  qualitySourceConcentrationSpinBox->setObjectName(QStringLiteral("entityInspectorSourceConcentration"));
  qualitySourceMassFlowSpinBox = numberEditor(
      kNodeQualitySourceMassFlow,
      [this, sourceType](double value) {
        return sourceType() == Type::MassBooster &&
               editField(entityUuid, hydraulic_fields::nodeQualitySourceMassFlowMgPerMin, value);
      },
      1e12);
  qualitySourceMassFlowSpinBox->setObjectName(QStringLiteral("entityInspectorSourceMassFlow"));

  GroupBoxCollapsible* chemical =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Chemical — Node Inputs"));
  auto* chemicalGrid = new QGridLayout(chemical);
  qualitySourceTypeCombo = new QComboBox(chemical);
  qualitySourceTypeCombo->setObjectName(QStringLiteral("entityInspectorSourceType"));
  EntityInspectorText::addChoice(qualitySourceTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "None"), 0);
  EntityInspectorText::addChoice(qualitySourceTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Concentration"), 1);
  EntityInspectorText::addChoice(qualitySourceTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Mass Booster"), 2);
  EntityInspectorText::addChoice(qualitySourceTypeCombo,
                                 QT_TRANSLATE_NOOP("LiveUiText", "Flow-Paced Booster"), 3);
  EntityInspectorText::addChoice(qualitySourceTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Setpoint Booster"),
                                 4);
  qualitySourcePatternCombo = new QComboBox(chemical);
  qualitySourcePatternCombo->setObjectName(QStringLiteral("entityInspectorSourcePattern"));
  constrainComboWidth(qualitySourcePatternCombo, 14);
  auto* initialCaption = velto::app::LiveUiText::caption<QLabel>(
      kNodeQualityInitialChemical.junction.inspectorCaption, chemical);
  initialCaption->setWordWrap(true);
  chemicalGrid->addWidget(initialCaption, 0, 0);
  chemicalGrid->addWidget(initialChemicalConcentrationSpinBox, 0, 1);
  chemicalGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Source Type"), chemical), 1,
      0);
  chemicalGrid->addWidget(qualitySourceTypeCombo, 1, 1);
  chemicalGrid->addWidget(velto::app::LiveUiText::caption<QLabel>(
                              kNodeQualitySourceConcentration.junction.inspectorCaption, chemical),
                          2, 0);
  chemicalGrid->addWidget(qualitySourceConcentrationSpinBox, 2, 1);
  chemicalGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(kNodeQualitySourceMassFlow.junction.inspectorCaption, chemical),
      3, 0);
  chemicalGrid->addWidget(qualitySourceMassFlowSpinBox, 3, 1);
  chemicalGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Source Pattern"), chemical), 4,
      0);
  chemicalGrid->addWidget(qualitySourcePatternCombo, 4, 1);

  GroupBoxCollapsible* age =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Water Age — Node Inputs"));
  auto* ageGrid = new QGridLayout(age);
  ageGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(kNodeQualityInitialWaterAge.junction.inspectorCaption, age), 0,
      0);
  ageGrid->addWidget(initialWaterAgeSpinBox, 0, 1);

  GroupBoxCollapsible* trace =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Source Trace — Trace Origin"));
  auto* traceGrid = new QGridLayout(trace);
  sourceTraceOriginLabel = new QLabel(trace);
  sourceTraceOriginLabel->setObjectName(QStringLiteral("entityInspectorTraceOrigin"));
  sourceTraceOriginLabel->setTextFormat(Qt::PlainText);
  sourceTraceOriginLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  sourceTraceOpenButton = new QPushButton(QIcon(QStringLiteral(":/icon/target.png")), QString(), trace);
  sourceTraceOpenButton->setObjectName(QStringLiteral("entityInspectorTraceOpen"));
  sourceTraceOpenButton->setIconSize(QSize(20, 20));
  sourceTraceOpenButton->setMaximumWidth(35);
  sourceTraceUseCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Use This Node as Trace Origin"), trace);
  sourceTraceUseCheckBox->setObjectName(QStringLiteral("entityInspectorTraceUse"));
  velto::app::LiveUiText::bind(sourceTraceUseCheckBox, [this] {
    sourceTraceUseCheckBox->setToolTip(QCoreApplication::translate(
        "EntityInspectorPresentation", QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                                         "Sets this node as the Source Trace origin. Only "
                                                         "one trace origin can be configured at a time.")));
  });
  traceGrid->addWidget(velto::app::LiveUiText::caption<QLabel>(
                           QT_TRANSLATE_NOOP("LiveUiText", "Current Trace Origin:"), trace),
                       0, 0);
  traceGrid->addWidget(sourceTraceOriginLabel, 0, 1);
  traceGrid->addWidget(sourceTraceOpenButton, 0, 2);
  traceGrid->addWidget(sourceTraceUseCheckBox, 1, 0, 1, 3);
  traceGrid->setColumnStretch(1, 1);
  velto::app::LiveUiText::bind(sourceTraceOpenButton, [this] { refreshSourceTraceInputs(); });

  layoutQuality()->addWidget(chemical);
  layoutQuality()->addWidget(age);
  layoutQuality()->addWidget(trace);
  velto::units::UnitPresentationContext& context = unitContext();
  new velto::app::UnitAwareView(initialChemicalConcentrationSpinBox, context, [this] {
    const velto::units::UnitPresentationContext& current = unitContext();
    initialChemicalConcentrationSpinBox->refreshUnits(current);
    qualitySourceConcentrationSpinBox->refreshUnits(current);
    qualitySourceMassFlowSpinBox->refreshUnits(current);
    updateQualitySourceInputUi();
  });
  new velto::app::UnitAwareView(initialWaterAgeSpinBox, context,
                                [this] { initialWaterAgeSpinBox->refreshUnits(unitContext()); });

  connect(qualitySourceTypeCombo, &QComboBox::currentIndexChanged, this, [this] {
    qualitySourceConcentrationSpinBox->cancelEdit();
    qualitySourceMassFlowSpinBox->cancelEdit();
    if (hydraulicData_) {
      editField(entityUuid, hydraulic_fields::nodeQualitySourceType,
                model::HydraulicNodeQualitySourceType(qualitySourceTypeCombo->currentData().toInt()));
    }
    updateQualitySourceInputUi();
  });
  connect(qualitySourcePatternCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData_) {
      editField(entityUuid, hydraulic_fields::nodeQualitySourcePatternUuid,
                qualitySourcePatternCombo->currentData().toUuid());
    }
  });
  connect(sourceTraceOpenButton, &QPushButton::clicked, this, [this] {
    if (!hydraulicData_) {
      return;
    }
    const QUuid origin = hydraulicData_->sourceTraceOriginNodeUuid();
    if (const std::optional<InfrastructureEntity> kind =
            origin.isNull() ? std::nullopt : hydraulicData_->nodeEntityType(origin)) {
      hydraulicData_->setSelectedUuid(*kind, origin);
    }
  });
  connect(sourceTraceUseCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    if (on) {
      requestUseCurrentNodeAsSourceTraceOrigin();
    } else if (hydraulicData_ && hydraulicData_->sourceTraceOriginNodeUuid() == entityUuid) {
      hydraulicData_->setSourceTraceOriginNodeUuid(QUuid());
    }
  });
  if (hydraulicData_) {
    connect(hydraulicData_, &HydraulicData::signalNodeChanged, this,
            [this](InfrastructureEntity, const QUuid& node) {
              if (node == entityUuid) {
                refreshNodeQualityInputs();
              }
              if (!node.isNull() && node == hydraulicData_->sourceTraceOriginNodeUuid()) {
                refreshSourceTraceInputs();
              }
            });
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
            [this] { refreshNodeQualityInputs(); });
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
            [this] { refreshSourceTraceInputs(); });
    connect(hydraulicData_, &HydraulicData::signalWaterQualityOptionsChanged, this,
            [this] { refreshSourceTraceInputs(); });
  }
  refreshNodeQualityInputs();
  refreshSourceTraceInputs();
}

void EntityInspectorWidget::refreshNodeQualityInputs() {
  if (!qualitySourceTypeCombo) {
    return;
  }
  const std::optional<model::HydraulicNodeQualitySource> source = boundQualitySource();
  if (!source) {
    return;
  }
  const velto::units::UnitPresentationContext& context = unitContext();
  initialChemicalConcentrationSpinBox->refreshUnits(context);
  initialWaterAgeSpinBox->refreshUnits(context);
  const QSignalBlocker blocker(qualitySourceTypeCombo);
  const int index = qualitySourceTypeCombo->findData(int(source->type));
  qualitySourceTypeCombo->setCurrentIndex(index < 0 ? 0 : index);
  qualitySourceConcentrationSpinBox->refreshUnits(context);
  qualitySourceMassFlowSpinBox->refreshUnits(context);
  populateQualitySourcePatternCombo(source->pattern_uuid);
  updateQualitySourceInputUi();
}

void EntityInspectorWidget::updateQualitySourceInputUi() {
  if (!qualitySourceTypeCombo) {
    return;
  }
  const int type = qualitySourceTypeCombo->currentData().toInt();
  qualitySourceConcentrationSpinBox->setEnabled(type == 1 || type == 3 || type == 4);
  qualitySourceMassFlowSpinBox->setEnabled(type == 2);
  qualitySourcePatternCombo->setEnabled(type != 0);
}

void EntityInspectorWidget::populateQualitySourcePatternCombo(const QUuid& uuid) {
  if (!qualitySourcePatternCombo) {
    return;
  }
  QComboBox* box = qualitySourcePatternCombo;
  const QSignalBlocker blocker(box);
  box->clear();
  EntityInspectorText::addChoice(box, QT_TRANSLATE_NOOP("LiveUiText", "None"), QUuid());
  if (hydraulicData_) {
    for (const model::HydraulicPatternTime& pattern : hydraulicData_->networkHydraulic().patterns_time) {
      box->addItem(pattern.id.isEmpty() ? pattern.uuid.toString(QUuid::WithoutBraces) : pattern.id,
                   pattern.uuid);
    }
  }
  const int index = box->findData(uuid);
  box->setCurrentIndex(index < 0 ? 0 : index);
}

QString EntityInspectorWidget::sourceTraceNodeDisplayName(const QUuid& uuid) const {
  if (!hydraulicData_ || uuid.isNull()) {
    return QCoreApplication::translate("EntityInspectorPresentation", "None");
  }
  const std::optional<InfrastructureEntity> kind = hydraulicData_->nodeEntityType(uuid);
  const std::optional<HydraulicNodeCommonData> node =
      kind ? hydraulicData_->nodeCommonData(*kind, uuid) : std::nullopt;
  if (!node) {
    return QCoreApplication::translate("EntityInspectorPresentation", "Unknown node (%1)")
        .arg(uuid.toString(QUuid::WithoutBraces));
  }
  QString word;
  switch (*kind) {
    case InfrastructureEntity::Junction:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Junction");
      break;
    case InfrastructureEntity::Reservoir:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Reservoir");
      break;
    case InfrastructureEntity::Tank:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Tank");
      break;
    default:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Node");
      break;
  }
  return QCoreApplication::translate("EntityInspectorPresentation", "%1 %2")
      .arg(word, node->id.isEmpty() ? uuid.toString(QUuid::WithoutBraces) : node->id);
}

void EntityInspectorWidget::refreshSourceTraceInputs() {
  if (!hydraulicData_ || !sourceTraceOriginLabel || !sourceTraceOpenButton || !sourceTraceUseCheckBox) {
    return;
  }
  const QUuid origin = hydraulicData_->sourceTraceOriginNodeUuid();
  sourceTraceOriginLabel->setText(sourceTraceNodeDisplayName(origin));
  const bool isThis = !origin.isNull() && origin == entityUuid;
  sourceTraceOpenButton->setEnabled(!isThis && !origin.isNull() &&
                                    hydraulicData_->nodeEntityType(origin).has_value());
  sourceTraceOpenButton->setToolTip(
      isThis ? QCoreApplication::translate("EntityInspectorPresentation",
                                           "This node is already open in the Inspector")
             : QCoreApplication::translate("EntityInspectorPresentation", "Open Trace Origin in Inspector"));
  const QSignalBlocker blocker(sourceTraceUseCheckBox);
  sourceTraceUseCheckBox->setChecked(isThis);
}

void EntityInspectorWidget::requestUseCurrentNodeAsSourceTraceOrigin() {
  if (!hydraulicData_ || entityUuid.isNull()) {
    return;
  }
  const QUuid origin = hydraulicData_->sourceTraceOriginNodeUuid();
  if (origin.isNull() || origin == entityUuid) {
    if (!hydraulicData_->setSourceTraceOriginNodeUuid(entityUuid)) {
      refreshSourceTraceInputs();
    }
    return;
  }
  const QSignalBlocker blocker(sourceTraceUseCheckBox);
  sourceTraceUseCheckBox->setChecked(false);
  if (sourceTraceConfirmation) {
    sourceTraceConfirmation->close();
  }
  QWidget* owner = window() ? window() : this;
  auto* box = new QMessageBox(owner);
  box->setIcon(QMessageBox::Question);
  box->setTextFormat(Qt::RichText);
  QPushButton* accept = box->addButton(QString(), QMessageBox::AcceptRole);
  QPushButton* reject = box->addButton(QString(), QMessageBox::RejectRole);
  box->setDefaultButton(accept);
  box->setEscapeButton(reject);
  const QString originName = sourceTraceNodeDisplayName(origin);
  // The texts read this inspector; the guard keeps them from running once it is gone.
  const QPointer<EntityInspectorWidget> self(this);
  velto::app::LiveUiText::bind(box, [self, box, accept, reject, originName] {
    if (!self) {
      return;
    }
    const QString thisName = self->sourceTraceNodeDisplayName(self->entityUuid);
    box->setWindowTitle(
        QCoreApplication::translate("EntityInspectorPresentation", "Change Source Trace Origin?"));
    box->setText(QCoreApplication::translate(
                     "EntityInspectorPresentation",
                     "Source Trace currently uses <b>%1</b> as its origin.<br><br>Replace it with <b>%2</b>?")
                     .arg(originName.toHtmlEscaped(), thisName.toHtmlEscaped()));
    accept->setText(QCoreApplication::translate("EntityInspectorPresentation", "Use %1").arg(thisName));
    reject->setText(QCoreApplication::translate("EntityInspectorPresentation", "Cancel"));
  });
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  sourceTraceConfirmation = box;
  // The answer may come after this inspector was deleted (the box belongs to the window): then it
  // does nothing.
  connect(box, &QMessageBox::finished, this, [this, box, accept] {
    if (box->clickedButton() == accept && hydraulicData_->setSourceTraceOriginNodeUuid(entityUuid)) {
      return;
    }
    refreshSourceTraceInputs();
  });
  box->open();
}

void EntityInspectorWidget::addGroupNoEntitySpecificQualityInputs(const QString& word) {
  GroupBoxCollapsible* box =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Water Quality Inputs"));
  auto* grid = new QGridLayout(box);
  auto* label = new QLabel(box);
  label->setWordWrap(true);
  grid->addWidget(label, 0, 0);
  velto::app::LiveUiText::bind(label, [label, word] {
    QString shown = word;
    if (word == QLatin1String("pipe")) {
      shown = QCoreApplication::translate("EntityInspectorPresentation", "pipe");
    } else if (word == QLatin1String("pump")) {
      shown = QCoreApplication::translate("EntityInspectorPresentation", "pump");
    } else if (word == QLatin1String("valve")) {
      shown = QCoreApplication::translate("EntityInspectorPresentation", "valve");
    }
    label->setText(
        QCoreApplication::translate("EntityInspectorPresentation",
                                    "EPANET defines no %1-specific water-quality input parameters.")
            .arg(shown));
  });
  layoutQuality()->addWidget(box);
}

}  // namespace velto::app
