// The elevation group (junction elevation, reservoir head, tank bottom) and the terrain elevation
// lookup through the inspector's own map server transport.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/entity_field_descriptions.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/map/interface_server_map.h>
#include <velto/units/unit_profile_manager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace velto::app {

namespace {

// The kind's own texts; the offset's and the total's captions and quantities are those of the
// kind's field descriptions.
struct ElevationTexts {
  // The members are plain pointers to untranslated source texts and quantity keys, so copying the
  // struct copies no text. The offset's tool tip, for one, is translated only in the binding that
  // shows it.
  const char* title;
  const char* directChoice;
  const char* offsetCaption;
  const char* offsetToolTip;
  const char* totalCaption;
  const char* totalKey;
  const char* offsetKey;
};

// Node is deduced from both field descriptions, so the offset and the total must belong to the
// same node type; pairing a junction's offset with a tank's total does not compile.
template <class Node>
ElevationTexts describedElevationTexts(const char* title, const char* directChoice,
                                       const entity_fields::NumberField<Node>& offset,
                                       const char* offsetToolTip,
                                       const entity_fields::NumberField<Node>& total) {
  // The initialisation goes by position and all members have the same type, so a swapped pair
  // would still compile. The total's quantity comes before the offset's because totalKey is
  // declared before offsetKey.
  return ElevationTexts{title,          directChoice,           offset.inspectorCaption,
                        offsetToolTip,  total.inspectorCaption, total.quantity,
                        offset.quantity};
}

// An empty result means that the kind has no elevation group; addGroupElevation then builds
// nothing.
std::optional<ElevationTexts> elevationTexts(InfrastructureEntity kind) {
  switch (kind) {
    case InfrastructureEntity::Junction:
      // QT_TRANSLATE_NOOP only marks a literal for translation and yields it unchanged. The
      // context named here has to match the one used when the text is translated, or the lookup
      // finds nothing.
      return describedElevationTexts(
          QT_TRANSLATE_NOOP("LiveUiText", "Elevation"), QT_TRANSLATE_NOOP("LiveUiText", "Total Elevation"),
          entity_fields::kJunctionElevationOffset,
          QT_TRANSLATE_NOOP(
              "LiveUiText",
              "Distance from <i>Terrain Elevation</i>.<br>Positive: Above Ground.<br>Negative: Below "
              "Ground."),
          entity_fields::kJunctionElevationResolved);
    case InfrastructureEntity::Reservoir:
      return describedElevationTexts(
          QT_TRANSLATE_NOOP("LiveUiText", "Head"), QT_TRANSLATE_NOOP("LiveUiText", "Total Head"),
          entity_fields::kReservoirHeadOffset,
          QT_TRANSLATE_NOOP(
              "LiveUiText",
              "Hydraulic head relative to <i>Terrain Elevation</i>. Positive values are above terrain."),
          entity_fields::kReservoirHeadResolved);
    case InfrastructureEntity::Tank:
      return describedElevationTexts(
          QT_TRANSLATE_NOOP("LiveUiText", "Bottom Elevation"),
          QT_TRANSLATE_NOOP("LiveUiText", "Bottom Elevation"), entity_fields::kTankBottomOffset,
          QT_TRANSLATE_NOOP(
              "LiveUiText",
              "Tank bottom relative to terrain. Positive = above ground, negative = below ground."),
          entity_fields::kTankBottomResolved);
    default:
      return std::nullopt;
  }
}

// The four stored values of the bound node (input type, direct total, terrain elevation, offset)
// and the elevation they give by the model's rule.
struct ElevationRecord {
  model::HydraulicNodeElevationInputType inputType;
  // The total as stored for direct entry. It is kept apart from the effective value, which is what
  // the total field shows.
  double direct;
  double terrain;
  double offset;
  double effective;
};

// Brings the three node types, whose members have different names, into one shape. The node is
// looked up anew at each call and nothing is cached, so callers see the latest edit. The result is
// empty without data, for a kind without elevation, and for an id that is not found.
std::optional<ElevationRecord> readElevation(const HydraulicData* data, InfrastructureEntity kind,
                                             const QUuid& uuid) {
  if (!data) {
    return std::nullopt;
  }
  switch (kind) {
    case InfrastructureEntity::Junction:
      if (const auto node = data->junction(uuid)) {
        // The order must follow ElevationRecord: input type, direct, terrain, offset, effective.
        // The last four are all doubles, so the compiler would not notice two of them changing
        // places.
        return ElevationRecord{
            node->elevation_input_type, node->elevation_m,
            entity_fields::kNodeTerrainElevation<model::HydraulicNodeJunction>.value(*node),
            entity_fields::kJunctionElevationOffset.value(*node),
            entity_fields::kJunctionElevationResolved.value(*node)};
      }
      break;
    case InfrastructureEntity::Reservoir:
      if (const auto node = data->reservoir(uuid)) {
        return ElevationRecord{
            node->head_input_type, node->hydraulic_head_m,
            entity_fields::kNodeTerrainElevation<model::HydraulicNodeReservoir>.value(*node),
            entity_fields::kReservoirHeadOffset.value(*node),
            entity_fields::kReservoirHeadResolved.value(*node)};
      }
      break;
    case InfrastructureEntity::Tank:
      if (const auto node = data->tank(uuid)) {
        return ElevationRecord{node->elevation_input_type, node->bottom_elevation_m,
                               entity_fields::kNodeTerrainElevation<model::HydraulicNodeTank>.value(*node),
                               entity_fields::kTankBottomOffset.value(*node),
                               entity_fields::kTankBottomResolved.value(*node)};
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Turns the datum id of a terrain reply into display text. The comparison is exact and
// case-sensitive: "egm96" becomes "EGM96", an empty id becomes "unknown vertical datum", and an id
// not listed here is returned as it came. The result can therefore hold text from the server,
// which rich text has to escape.
QString datumText(const QString& datum) {
  if (datum == QLatin1String("egm2008")) {
    return QStringLiteral("EGM2008");
  }
  if (datum == QLatin1String("egm96")) {
    return QStringLiteral("EGM96");
  }
  if (datum == QLatin1String("wgs84-ellipsoid")) {
    return QCoreApplication::translate("EntityInspectorPresentation", "WGS84 ellipsoid");
  }
  if (datum == QLatin1String("local")) {
    return QCoreApplication::translate("EntityInspectorPresentation", "local datum");
  }
  if (datum.isEmpty() || datum == QLatin1String("unknown")) {
    return QCoreApplication::translate("EntityInspectorPresentation", "unknown vertical datum");
  }
  return datum;
}

// Selectors for elevationFieldValue, which lets one getter serve several spin boxes. They are
// unrelated to the 0 and 1 stored as data in the input combo.
constexpr int kFieldDirect = 1;
constexpr int kFieldTerrain = 2;
constexpr int kFieldOffset = 3;
constexpr int kFieldTotal = 4;
// The elevation fields' range in metres, either side of 0.
constexpr double kElevationFieldLimitM = 10000.0;

}  // namespace

// The getter behind the spin boxes. It reads the bound node each time, so a box shows a change
// made elsewhere as soon as it is refreshed, and it gives no value once the node is gone.
std::optional<double> EntityInspectorWidget::elevationFieldValue(int field) const {
  const std::optional<ElevationRecord> record = readElevation(hydraulicData_, entityKind, entityUuid);
  if (!record) {
    return std::nullopt;
  }
  switch (field) {
    case kFieldDirect:
      return record->direct;
    case kFieldTerrain:
      return record->terrain;
    case kFieldOffset:
      return record->offset;
    // kFieldTotal arrives here, as would any number without a case of its own.
    default:
      return record->effective;
  }
}

// An empty result compares unequal to every input type, so a caller comparing it with one type
// must expect "no node" to count as different.
std::optional<model::HydraulicNodeElevationInputType> EntityInspectorWidget::boundElevationInputType() const {
  const std::optional<ElevationRecord> record = readElevation(hydraulicData_, entityKind, entityUuid);
  return record ? std::optional(record->inputType) : std::nullopt;
}

// The four setters from here on share one pattern: the entity kind picks the field descriptor and
// editField does the write. They return false without data or for a kind that has no such field,
// and otherwise pass on what editField returns.
bool EntityInspectorWidget::setElevationInputType(model::HydraulicNodeElevationInputType value) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return editField(entityUuid, hydraulic_fields::junctionElevationInputType, value);
    case InfrastructureEntity::Reservoir:
      return editField(entityUuid, hydraulic_fields::reservoirHeadInputType, value);
    case InfrastructureEntity::Tank:
      return editField(entityUuid, hydraulic_fields::tankElevationInputType, value);
    default:
      return false;
  }
}

// Writes the direct total and leaves the input type alone. The total box calls it only while
// direct entry is chosen.
bool EntityInspectorWidget::setElevationValue(double value) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return editField(entityUuid, hydraulic_fields::junctionElevationM, value);
    case InfrastructureEntity::Reservoir:
      return editField(entityUuid, hydraulic_fields::reservoirHeadM, value);
    case InfrastructureEntity::Tank:
      return editField(entityUuid, hydraulic_fields::tankBottomElevationM, value);
    default:
      return false;
  }
}

// Has two callers: the terrain box for a typed value, and the reply handler for a retrieved one
// when no switch of the input type is waiting. A waiting switch goes through
// setNodeTerrainElevationInput instead.
bool EntityInspectorWidget::setTerrainElevation(double value) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return editField(entityUuid, hydraulic_fields::junctionTerrainElevationM, value);
    case InfrastructureEntity::Reservoir:
      return editField(entityUuid, hydraulic_fields::reservoirTerrainElevationM, value);
    case InfrastructureEntity::Tank:
      return editField(entityUuid, hydraulic_fields::tankTerrainElevationM, value);
    default:
      return false;
  }
}

// The offset is signed. With a terrain elevation of 120 m, an offset of -1.5 m gives a calculated
// total of 118.5 m.
bool EntityInspectorWidget::setElevationOffset(double value) {
  if (!hydraulicData_) {
    return false;
  }
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      return editField(entityUuid, hydraulic_fields::junctionElevationOffsetM, value);
    case InfrastructureEntity::Reservoir:
      return editField(entityUuid, hydraulic_fields::reservoirHeadOffsetM, value);
    case InfrastructureEntity::Tank:
      return editField(entityUuid, hydraulic_fields::tankBottomOffsetM, value);
    default:
      return false;
  }
}

// Builds the group for the bound kind. All widgets are created before the signals are connected,
// and the first refresh comes last, because it needs the combo and all three spin boxes to exist.
void EntityInspectorWidget::addGroupElevation() {
  const std::optional<ElevationTexts> texts = elevationTexts(entityKind);
  if (!texts) {
    return;
  }
  elevationGroup = EntityInspectorText::group(texts->title);
  elevationGroup->setObjectName(QStringLiteral("entityInspectorElevationGroup"));
  auto* grid = new QGridLayout(elevationGroup);
  elevationInputCombo = new QComboBox(elevationGroup);
  elevationInputCombo->setObjectName(QStringLiteral("entityInspectorElevationInput"));
  // The data values 0 and 1 are cast to HydraulicNodeElevationInputType when the choice changes
  // and looked up with findData when it is shown, so they must stay equal to the enum's values.
  // Other methods here test for 0 and 1 directly.
  EntityInspectorText::addChoice(elevationInputCombo, texts->directChoice, 0);
  EntityInspectorText::addChoice(elevationInputCombo,
                                 QT_TRANSLATE_NOOP("LiveUiText", "Terrain Elevation + Offset"), 1);
  terrainButton = new QPushButton(elevationGroup);
  terrainButton->setObjectName(QStringLiteral("entityInspectorTerrainButton"));
  velto::app::LiveUiText::bind(terrainButton, [this] { refreshTerrainElevationPresentation(); });
  terrainStatusLabel = new QLabel(elevationGroup);
  terrainStatusLabel->setObjectName(QStringLiteral("entityInspectorTerrainStatus"));
  // The status can contain the dataset and datum names from the server's reply; plain text keeps
  // them from being read as markup.
  terrainStatusLabel->setTextFormat(Qt::PlainText);
  terrainStatusLabel->setWordWrap(true);
  terrainStatusLabel->setVisible(false);
  // The transport is made once and reused if the group is built again. Connecting inside this
  // block matters too: a second connection would handle each reply twice. If there is no factory,
  // or it yields nothing, the pointer stays null and requestTerrainElevation reports that.
  if (!mapServerTransport) {
    const map::MapServerTransport transport = guiMapServerTransport();
    mapServerTransport = transport.factory ? transport.factory(this) : nullptr;
    if (mapServerTransport) {
      connect(mapServerTransport, &map::InterfaceServerMap::signalTerrainElevationDataReceived, this,
              &EntityInspectorWidget::handleTerrainElevationResponse);
      connect(mapServerTransport, &map::InterfaceServerMap::signalTerrainElevationFailed, this,
              &EntityInspectorWidget::handleTerrainElevationError);
    }
  }
  // Every node kind's terrain elevation is described alike.
  const auto& terrain = entity_fields::kNodeTerrainElevation<model::HydraulicNodeJunction>;
  terrainCaption = velto::app::LiveUiText::caption<QLabel>(terrain.inspectorCaption, elevationGroup);
  offsetCaption = velto::app::LiveUiText::caption<QLabel>(texts->offsetCaption, elevationGroup);
  offsetCaption->setWordWrap(true);
  totalCaption = velto::app::LiveUiText::caption<QLabel>(texts->totalCaption, elevationGroup);
  totalCaption->setWordWrap(true);
  // Makes a spin box that works on metres, with a getter bound to one field. The field number is
  // captured by value because the box calls the getter long after this method has returned. The
  // range of -10000 to 10000 m is also the limit for accepting a retrieved height.
  const auto spin = [this](int field, const char* key, std::function<bool(double)> setter) {
    auto* box = new UnitNumericSpinBox([this, field] { return elevationFieldValue(field); },
                                       std::move(setter), QByteArray(key), "m", -kElevationFieldLimitM,
                                       kElevationFieldLimitM, 0.1, 3, this);
    return box;
  };
  terrainElevationSpin =
      spin(kFieldTerrain, terrain.quantity, [this](double value) { return setTerrainElevation(value); });
  terrainElevationSpin->setObjectName(QStringLiteral("entityInspectorTerrainElevation"));
  offsetSpin =
      spin(kFieldOffset, texts->offsetKey, [this](double value) { return setElevationOffset(value); });
  offsetSpin->setObjectName(QStringLiteral("entityInspectorElevationOffset"));
  // Under terrain plus offset the total is derived, so the setter refuses to write it and returns
  // false. Without this test a calculated value could be stored over the direct total.
  totalSpin = spin(kFieldTotal, texts->totalKey, [this](double value) {
    if (!elevationInputCombo || elevationInputCombo->currentData().toInt() != 0) {
      return false;
    }
    return setElevationValue(value);
  });
  totalSpin->setObjectName(QStringLiteral("entityInspectorElevationTotal"));
  // The binding runs after the local texts object is gone, so it captures the pointer itself. The
  // literal it points to lives as long as the program.
  const char* offsetToolTip = texts->offsetToolTip;
  velto::app::LiveUiText::bind(offsetSpin, [this, offsetToolTip] {
    offsetSpin->setToolTip(QCoreApplication::translate("LiveUiText", offsetToolTip));
  });
  // This tool tip depends on the chosen way as well as on the language. The binding covers the
  // language; updateElevationModeUi sets the same text when the way changes.
  velto::app::LiveUiText::bind(totalSpin, [this] {
    const bool calculated = elevationInputCombo->currentData().toInt() == 1;
    totalSpin->setToolTip(
        calculated
            ? QCoreApplication::translate(
                  "EntityInspectorPresentation",
                  QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                    "Calculated automatically from <i>Terrain Elevation</i> + <i>Offset</i>"))
            : QString());
  });
  grid->addWidget(elevationInputCombo, 0, 0, 1, 2);
  grid->addWidget(terrainButton, 1, 0, 1, 2);
  grid->addWidget(terrainStatusLabel, 2, 0, 1, 2);
  grid->addWidget(terrainCaption, 3, 0);
  grid->addWidget(terrainElevationSpin, 3, 1);
  grid->addWidget(offsetCaption, 4, 0);
  grid->addWidget(offsetSpin, 4, 1);
  grid->addWidget(totalCaption, 5, 0);
  grid->addWidget(totalSpin, 5, 1);
  if (entityKind == InfrastructureEntity::Reservoir) {
    headPatternCombo = new QComboBox(elevationGroup);
    headPatternCombo->setObjectName(QStringLiteral("entityInspectorHeadPattern"));
    velto::app::LiveUiText::bind(headPatternCombo, [this] {
      headPatternCombo->setToolTip(QCoreApplication::translate(
          "EntityInspectorPresentation",
          QT_TRANSLATE_NOOP(
              "EntityInspectorPresentation",
              "Select a time pattern for variable reservoir head, or Constant for a fixed head.")));
    });
    constrainComboWidth(headPatternCombo, 14);
    // Each entry carries the pattern mode in Qt::UserRole and the pattern's id in the role after
    // it. The node's id, the mode and the pattern are all read before the first edit, so a refresh
    // set off by that edit cannot change what the second one writes.
    connect(headPatternCombo, &QComboBox::currentIndexChanged, this, [this] {
      if (!hydraulicData_) {
        return;
      }
      const QUuid uuid = entityUuid;
      const auto mode = model::HydraulicTimePatternMode(headPatternCombo->currentData(Qt::UserRole).toInt());
      const QUuid pattern = headPatternCombo->currentData(Qt::UserRole + 1).toUuid();
      editField(uuid, hydraulic_fields::reservoirHeadPatternMode, mode);
      editField(uuid, hydraulic_fields::reservoirHeadPatternUuid, pattern);
    });
    grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Head Pattern"),
                                                            elevationGroup),
                    6, 0);
    grid->addWidget(headPatternCombo, 6, 1);
  }
  connect(terrainButton, &QPushButton::clicked, this, &EntityInspectorWidget::requestTerrainElevation);
  // Connected only after the choices were added: the first entry added to an empty combo makes it
  // current and emits this signal, which would otherwise run the change handler during
  // construction.
  connect(elevationInputCombo, &QComboBox::currentIndexChanged, this,
          &EntityInspectorWidget::onElevationInputTypeChanged);
  connect(elevationGroup, &GroupBoxCollapsible::signalExpanded, this, &EntityInspectorWidget::onGroupExpand);
  layoutConfiguration()->addWidget(elevationGroup);
  // Fills the fields from the stored node and, through updateElevationModeUi, hides the rows that
  // do not apply. The unit view below gets the same method as its callback, since it also passes
  // the current unit context to the three boxes.
  refreshHydraulicNodeElevation();
  new velto::app::UnitAwareView(elevationGroup, velto::units::UnitProfileManager::instance().context,
                                [this] { refreshHydraulicNodeElevation(); });
}

// Brings the widgets in line with the stored node, and never the other way round. If the widgets
// or the node are missing it returns before changing anything.
void EntityInspectorWidget::refreshHydraulicNodeElevation() {
  if (!hydraulicData_ || entityUuid.isNull() || !elevationInputCombo || !terrainElevationSpin ||
      !offsetSpin || !totalSpin) {
    return;
  }
  const std::optional<model::HydraulicNodeElevationInputType> inputType = boundElevationInputType();
  if (!inputType) {
    return;
  }
  // The blockers last until the method returns. Without the first one, setting the combo would
  // call onElevationInputTypeChanged, which stores a type or starts a terrain lookup.
  const QSignalBlocker comboBlocker(elevationInputCombo);
  const QSignalBlocker terrainBlocker(terrainElevationSpin);
  const QSignalBlocker offsetBlocker(offsetSpin);
  const QSignalBlocker totalBlocker(totalSpin);
  // A switch to the terrain way waiting for its height shows the way chosen over the stored one.
  const int shownType = terrainSwitchPending
                            ? int(model::HydraulicNodeElevationInputType::TerrainElevationOffset)
                            : int(*inputType);
  const int index = elevationInputCombo->findData(shownType);
  // A stored type that has no entry in the combo is shown as the first choice, direct entry.
  elevationInputCombo->setCurrentIndex(index < 0 ? 0 : index);
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  terrainElevationSpin->refreshUnits(context);
  offsetSpin->refreshUnits(context);
  totalSpin->refreshUnits(context);
  if (headPatternCombo) {
    if (const auto reservoir = hydraulicData_->reservoir(entityUuid)) {
      populateTimePatternCombo(headPatternCombo, reservoir->head_pattern_mode, reservoir->head_pattern_uuid);
    }
  }
  // Has to be called explicitly, because the combo's signal is blocked here and nothing else would
  // adjust the rows to the index just set.
  updateElevationModeUi();
}

// Follows the combo, not the stored input type. While a switch waits for its height the two
// differ, and the terrain rows are already shown although the node still holds a direct total.
void EntityInspectorWidget::updateElevationModeUi() {
  if (!elevationInputCombo) {
    return;
  }
  const bool terrainWay = elevationInputCombo->currentData().toInt() == 1;
  terrainButton->setVisible(terrainWay);
  terrainButton->setEnabled(terrainWay && !terrainRequestActive);
  terrainStatusLabel->setVisible(terrainWay && !terrainStatusLabel->text().isEmpty());
  // The casts give captions and spin boxes one common pointer type, which the braced list needs
  // for its element type to be deduced.
  for (QWidget* widget : {static_cast<QWidget*>(terrainCaption), static_cast<QWidget*>(terrainElevationSpin),
                          static_cast<QWidget*>(offsetCaption), static_cast<QWidget*>(offsetSpin)}) {
    widget->setVisible(terrainWay);
  }
  // With terrain plus offset the total is only displayed; it becomes editable again with direct
  // entry.
  totalSpin->setReadOnly(terrainWay);
  if (terrainWay) {
    totalSpin->setToolTip(QCoreApplication::translate(
        "EntityInspectorPresentation",
        QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                          "Calculated automatically from <i>Terrain Elevation</i> + <i>Offset</i>")));
    // The binding is idle in read-only mode; re-reading shows terrain + offset.
    totalSpin->cancelEdit();
    totalSpin->refresh(totalSpin->presentation());
  } else {
    totalSpin->setToolTip(QString());
  }
}

// Reads the choice from the combo and ignores the index passed in. Direct entry is stored at once;
// a change to the terrain way is only noted here and stored later, together with the height.
void EntityInspectorWidget::onElevationInputTypeChanged(int) {
  if (!elevationInputCombo) {
    return;
  }
  const auto type = model::HydraulicNodeElevationInputType(elevationInputCombo->currentData().toInt());
  const auto terrainWay = model::HydraulicNodeElevationInputType::TerrainElevationOffset;
  // The terrain way counts from the terrain under the node, so the switch waits for a retrieved
  // height and is stored with it (handleTerrainElevationResponse): a failed lookup leaves the
  // node's total as it was instead of a total from a terrain elevation nobody retrieved.
  if (type == terrainWay && boundElevationInputType() != terrainWay) {
    // Set before the request goes out, because the request can fail within the call. The error
    // handler then clears the flag and puts the combo back before control returns here; setting
    // the flag afterwards would leave a switch waiting for nothing.
    terrainSwitchPending = true;
    if (terrainRequestActive) {
      // A lookup still running for this node answers the switch.
      terrainRequestUuid = entityUuid;
      // Covers a quick change to terrain, back to direct and to terrain again. Going back cleared
      // the request's id, and setting it again lets the first reply count, so no second request is
      // needed. The handler still compares coordinates, so a height for another position is
      // refused.
      updateElevationModeUi();
    } else {
      requestTerrainElevation();
    }
    return;
  }
  // Back before the height came: the lookup's answer is dropped.
  if (terrainSwitchPending) {
    // A null id no longer matches the bound node, so the reply handler discards the height. The
    // request itself is not cancelled: it stays active, and the button disabled, until an answer
    // arrives.
    terrainSwitchPending = false;
    terrainRequestUuid = QUuid();
  }
  setElevationInputType(type);
  refreshHydraulicNodeElevation();
}

// Expanding sets the visibility of the rows again from the combo, whatever the expansion did to
// the group's children. Signals from other groups are ignored.
void EntityInspectorWidget::onGroupExpand(GroupBoxCollapsible* group) {
  if (group && group == elevationGroup) {
    updateElevationModeUi();
  }
}

// Rereads the total after its parts have changed. Direct entry needs no update, as that total does
// not depend on terrain or offset. The box keeps its current unit presentation.
void EntityInspectorWidget::updateCalculatedElevation() {
  if (elevationInputCombo && totalSpin && elevationInputCombo->currentData().toInt() == 1) {
    totalSpin->refresh(totalSpin->presentation());
  }
}

void EntityInspectorWidget::setTerrainElevationRequestActive(bool active) {
  terrainRequestActive = active;
  if (terrainButton) {
    // The order counts: the first call may fill the status label, and the second shows that label
    // only if it has text.
    refreshTerrainElevationPresentation();
    updateElevationModeUi();
  }
}

// Starts one lookup at a time; a call during a running one does nothing. Failures found before
// sending take the same route as failed replies, so they also end a waiting switch and restore the
// combo.
void EntityInspectorWidget::requestTerrainElevation() {
  if (!hydraulicData_ || entityUuid.isNull() || terrainRequestActive) {
    return;
  }
  if (!mapServerTransport) {
    handleTerrainElevationError(
        QCoreApplication::translate("EntityInspectorPresentation",
                                    "Terrain elevation transport is not available in this map-server mode"));
    return;
  }
  const std::optional<HydraulicNodeCommonData> node = hydraulicData_->nodeCommonData(entityKind, entityUuid);
  if (!node) {
    handleTerrainElevationError(QCoreApplication::translate(
        "EntityInspectorPresentation", "The node no longer exists in the hydraulic model."));
    return;
  }
  // The finite test is needed beside the range test, because NaN compares false with both limits
  // and would pass. The limits themselves, 90 and 180 degrees, are accepted.
  const double latitude = node->coordinate.latitude_deg;
  const double longitude = node->coordinate.longitude_deg;
  if (!std::isfinite(latitude) || latitude < -90.0 || latitude > 90.0 || !std::isfinite(longitude) ||
      longitude < -180.0 || longitude > 180.0) {
    handleTerrainElevationError(QCoreApplication::translate(
        "EntityInspectorPresentation", "The node does not have a valid WGS84 position."));
    return;
  }
  // The old result is dropped and the label cleared before the request becomes active. That step
  // rebuilds the presentation, which would write the old "Retrieved" text back into the label if a
  // result were still marked available.
  terrainResultAvailable = false;
  terrainRequestUuid = entityUuid;
  terrainRequestCoordinate = node->coordinate;
  terrainStatusLabel->clear();
  // Must come before the transport is called, since the answer may arrive during that call. The
  // handlers set the flag back to false; setting it true afterwards would block further lookups.
  setTerrainElevationRequestActive(true);
  // QString::number writes a decimal point whatever the locale, so 48.2 becomes "48.20000000".
  // Eight decimals of a degree of latitude are about a millimetre on the ground.
  const QString path = QStringLiteral("/terrain/v1/elevation?latitude=%1&longitude=%2")
                           .arg(QString::number(latitude, 'f', 8), QString::number(longitude, 'f', 8));
  // A transport without a terrain service answers at once, through handleTerrainElevationError.
  mapServerTransport->requestTerrainElevation(path);
}

// Checks the reply in stages: JSON, status, height, then whether it still belongs to the bound
// node at the same position. Only after that is anything written. A reply that comes when no
// request is active is ignored.
void EntityInspectorWidget::handleTerrainElevationResponse(const QByteArray& reply) {
  if (!terrainRequestActive) {
    return;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    handleTerrainElevationError(
        QCoreApplication::translate("EntityInspectorPresentation",
                                    "The VELTO terrain subsystem returned invalid JSON: %1")
            .arg(error.errorString()));
    return;
  }
  const QJsonObject object = document.object();
  // A missing status, or one that is not a string, reads as an empty string and so counts as not
  // ready.
  if (object.value(QStringLiteral("status")).toString() != QLatin1String("ready")) {
    const QString message = object.value(QStringLiteral("error")).toString();
    handleTerrainElevationError(
        !message.isEmpty() ? message
                           : QCoreApplication::translate(
                                 "EntityInspectorPresentation",
                                 "The VELTO terrain subsystem did not return a successful response."));
    return;
  }
  const QJsonValue elevationValue = object.value(QStringLiteral("elevation_m"));
  // Tests the JSON type and not the value, so a height of 0 is accepted while a missing entry,
  // null or a quoted "120" is refused.
  if (!elevationValue.isDouble()) {
    handleTerrainElevationError(
        QCoreApplication::translate("EntityInspectorPresentation",
                                    "The VELTO terrain subsystem returned no elevation for this position."));
    return;
  }
  const double elevation = elevationValue.toDouble();
  const QString dataset = object.value(QStringLiteral("dataset")).toString();
  const QString datum = object.value(QStringLiteral("vertical_datum")).toString();
  // -1 stands for a resolution that was not given; the presentation leaves out values that are not
  // above 0.
  const double resolution = object.value(QStringLiteral("nominal_resolution_m")).toDouble(-1.0);
  // The user has moved to another node or gone back to direct entry. The height is dropped without
  // a message, but the request must still be ended or the button would stay disabled.
  if (entityUuid != terrainRequestUuid) {
    setTerrainElevationRequestActive(false);
    refreshHydraulicNodeElevation();
    return;
  }
  // The node is looked up again because it may have been deleted while the request was under way.
  const std::optional<HydraulicNodeCommonData> node =
      hydraulicData_ ? hydraulicData_->nodeCommonData(entityKind, entityUuid) : std::nullopt;
  if (!node) {
    handleTerrainElevationError(QCoreApplication::translate(
        "EntityInspectorPresentation", "The node no longer exists in the hydraulic model."));
    return;
  }
  // The height is valid only for the position that was asked about. The tolerance of 1e-10
  // degrees, about a hundredth of a millimetre of latitude, absorbs rounding but no real move.
  if (std::fabs(node->coordinate.latitude_deg - terrainRequestCoordinate.latitude_deg) > 1e-10 ||
      std::fabs(node->coordinate.longitude_deg - terrainRequestCoordinate.longitude_deg) > 1e-10) {
    handleTerrainElevationError(QCoreApplication::translate(
        "EntityInspectorPresentation",
        "The node position changed while the terrain elevation was being retrieved. Please try again."));
    return;
  }
  // A height beyond what the field can show would be shown as the field's limit, not as written.
  // A switch waiting for the height is stored with it, as one edit.
  const bool written =
      std::isfinite(elevation) && std::fabs(elevation) <= kElevationFieldLimitM &&
      (terrainSwitchPending ? hydraulicData_->setNodeTerrainElevationInput(entityUuid, elevation)
                            : setTerrainElevation(elevation));
  // The range test comes first in the condition, so a height of 12000 m, or one that is not
  // finite, is never passed to the model and ends in the error below.
  if (written) {
    // The result is remembered only after the write succeeded, and before the request is ended,
    // because ending it rebuilds the button's tool tip and the status text from these members.
    terrainResultElevationM = elevation;
    terrainResultDataset = dataset;
    terrainResultVerticalDatum = datum;
    terrainResultResolutionM = resolution;
    terrainResultAvailable = true;
    // Cleared before the refresh, so that the combo shows the type now stored in the node and no
    // longer the one that was waiting.
    terrainSwitchPending = false;
    setTerrainElevationRequestActive(false);
    refreshHydraulicNodeElevation();
    return;
  }
  handleTerrainElevationError(QCoreApplication::translate(
      "EntityInspectorPresentation",
      "The retrieved terrain elevation could not be written to the hydraulic model."));
}

// The common end of every failed lookup, whether it failed before sending or in the reply. State
// and widgets are restored first and the message comes last, so the fields behind the box already
// show the stored values.
void EntityInspectorWidget::handleTerrainElevationError(const QString& message) {
  if (terrainStatusLabel) {
    terrainStatusLabel->clear();
  }
  terrainResultAvailable = false;
  // A switch to the terrain way that waited for this lookup does not happen: the stored way and
  // total stay and the combo shows them again.
  terrainSwitchPending = false;
  setTerrainElevationRequestActive(false);
  refreshHydraulicNodeElevation();
  showTerrainElevationErrorMessage(message);
}

// An earlier message is closed first, so repeated failures do not pile up boxes.
void EntityInspectorWidget::showTerrainElevationErrorMessage(const QString& detail) {
  if (terrainErrorBox) {
    terrainErrorBox->close();
  }
  QWidget* owner = window() ? window() : this;
  auto* box = new QMessageBox(owner);
  box->setIcon(QMessageBox::Warning);
  box->setStandardButtons(QMessageBox::NoButton);
  // Text from the server or the data is shown as it is, never as markup.
  box->setTextFormat(Qt::PlainText);
  box->setInformativeText(detail);
  // The button is added without text, and the binding below supplies it together with the title
  // and main text. The detail is set once and keeps the wording it arrived with.
  QPushButton* ok = box->addButton(QString(), QMessageBox::AcceptRole);
  velto::app::LiveUiText::bind(box, [box, ok] {
    box->setWindowTitle(QCoreApplication::translate("EntityInspectorPresentation", "Terrain Elevation"));
    box->setText(QCoreApplication::translate("EntityInspectorPresentation",
                                             "The terrain elevation could not be retrieved."));
    ok->setText(QCoreApplication::translate("EntityInspectorPresentation", "OK"));
  });
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  terrainErrorBox = box;
  // open() returns at once, unlike exec(), so no nested event loop runs inside the reply handler.
  // The box deletes itself when closed.
  box->open();
}

// Rebuilds the button text, tool tip and status from the stored request state and last result. It
// can run at any time, for a new language as well as after a lookup.
void EntityInspectorWidget::refreshTerrainElevationPresentation() {
  if (!terrainButton) {
    return;
  }
  terrainButton->setText(
      terrainRequestActive
          ? QCoreApplication::translate("EntityInspectorPresentation", "Retrieving Terrain Elevation...")
          : QCoreApplication::translate("LiveUiText", "Retrieve Terrain Elevation"));
  QString toolTip = QCoreApplication::translate("EntityInspectorPresentation",
                                                "Uses the VELTO terrain subsystem and its shared DEM "
                                                "cache.<br>Accuracy depends on the dataset and local "
                                                "terrain.");
  if (terrainResultAvailable) {
    QStringList details;
    if (!terrainResultDataset.isEmpty()) {
      details << terrainResultDataset;
    }
    // The datum always gives some text, even for an empty id, so the brackets built below are
    // never empty.
    details << datumText(terrainResultVerticalDatum);
    // Resolutions below 10 m get one decimal and others none: 2.5 is shown as "2.5" and 30 as
    // "30".
    if (std::isfinite(terrainResultResolutionM) && terrainResultResolutionM > 0.0) {
      details << QCoreApplication::translate("EntityInspectorPresentation", "%1 m source resolution")
                     .arg(QString::number(terrainResultResolutionM, 'f',
                                          terrainResultResolutionM < 10.0 ? 1 : 0));
    }
    // With a dataset called "A", the datum "egm2008" and a resolution of 30, this gives " (A,
    // EGM2008, 30 m source resolution)".
    const QString suffix = QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString elevation = QString::number(terrainResultElevationM, 'f', 3);
    // The tool tip is rich text: the reply's dataset and datum are escaped there.
    toolTip += QCoreApplication::translate("EntityInspectorPresentation", "<br>Last result: %1 m%2")
                   .arg(elevation, suffix.toHtmlEscaped());
    // The suffix goes in unescaped because the label shows plain text; escaping would make
    // entities such as &amp; visible. Passing both values in one arg call also keeps a "%1" inside
    // a dataset name from being replaced.
    terrainStatusLabel->setText(
        QCoreApplication::translate("EntityInspectorPresentation", "Retrieved %1 m%2.")
            .arg(elevation, suffix));
  }
  terrainButton->setToolTip(toolTip);
}

}  // namespace velto::app
