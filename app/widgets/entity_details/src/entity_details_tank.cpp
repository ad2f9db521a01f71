/*
 * Builds the tank inspector and keeps its geometry and water-quality editors in step with the
 * stored tank. Readers fetch the tank anew through currentTank, writers go through editField, and
 * a change signal for this tank or a loaded network runs refreshGeometry and refreshQuality. The
 * stored geometry form decides which of diameter, area and the two volumes can be edited;
 * tankDerivedGeometry computes the others from the tank and the volume curves. During a refresh
 * the widgets' signals are blocked, so that showing a value does not store it again.
 */
#include "entity_details_described_editor.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/unit_profile_manager.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

using model::HydraulicNodeTank;
using model::HydraulicNodeTankGeometryInputType;

// Marks entries of the curve list that are texts of the inspector and not curves. Curve entries
// have no data under this role and read as 0, which matches neither kind below.
constexpr int kCurveItemKindRole = 7606;
constexpr int kPlaceholderItem = 1;
constexpr int kMissingCurveItem = 2;
constexpr double kPi = 3.141592653589793;
// Symmetric limit handed to the level, geometry and reaction-coefficient editors.
constexpr double kRange = 1000000.0;

// Kept as source text and translated at each use, so that a change of language reaches it.
const char* const kSelectCurve = QT_TRANSLATE_NOOP("EntityInspectorTank", "[Select Curve]");
const char* const kMinimumVolumeTip = QT_TRANSLATE_NOOP(
    "EntityInspectorTank",
    "A positive value is the explicit volume at minimum level. Zero lets EPANET derive it from area × "
    "minimum level.");
const char* const kMinimumVolumeOfMaximumTip = QT_TRANSLATE_NOOP(
    "EntityInspectorTank",
    "A positive value is the explicit volume at minimum level. Zero derives geometry from maximum volume "
    "and maximum level.");
const char* const kEpanetMaximumVolumeTip = QT_TRANSLATE_NOOP(
    "EntityInspectorTank", "Calculated using EPANET minimum-volume semantics and the maximum level.");

velto::units::UnitPresentationContext& tankDisplayUnits() {
  return velto::units::UnitProfileManager::instance().context;
}

QString curveText(const model::HydraulicCurveTankVolume& curve) {
  return curve.id.isEmpty() ? curve.uuid.toString(QUuid::WithoutBraces) : curve.id;
}

// Volume at the maximum level of a tank whose cross-section is `area`: the explicit minimum
// volume when positive, else the prism below the minimum level, plus the prism of the span.
std::optional<double> maximumVolumeOfArea(const HydraulicNodeTank& tank, double area) {
  // With an area of 10, levels from 1 to 5 and no minimum volume the result is 10 × 4 + 1 × 10 =
  // 50; an explicit minimum volume of 15 gives 40 + 15 = 55.
  const double vmin = tank.minimum_volume_m3;
  const double span = tank.water_level_maximum_m - tank.water_level_minimum_m;
  const double volume = area * span + (vmin > 0.0 ? vmin : tank.water_level_minimum_m * area);
  return std::isfinite(volume) ? std::optional(volume) : std::nullopt;
}

// Diameter of the circle with this area: 78.54 gives about 10. The negated comparison also turns
// away NaN, which would pass a test for a value below zero.
std::optional<double> equivalentDiameter(std::optional<double> area) {
  if (!area || !(*area >= 0.0)) {
    return std::nullopt;
  }
  return std::sqrt(4.0 * *area / kPi);
}

// The UUID as QUuid::WithoutBraces writes it (36 characters), written in place: a refresh writes
// one for every curve of the network, and a temporary string each would cost more than the rest.
QChar* writeUuidText(QChar* out, const QUuid& uuid) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Writes the top digit first: for 0x1a2b and four digits the shifts are 12, 8, 4 and 0.
  // Capturing out by reference moves the write position on for the next part.
  const auto hex = [&out](quint64 value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      *out++ = QLatin1Char(kHex[(value >> shift) & 0xF]);
    }
  };
  hex(uuid.data1, 8);
  *out++ = QLatin1Char('-');
  hex(uuid.data2, 4);
  *out++ = QLatin1Char('-');
  hex(uuid.data3, 4);
  *out++ = QLatin1Char('-');
  for (int i = 0; i < 8; ++i) {
    // The dash after the second byte completes the 8-4-4-4-12 grouping of 32 digits and 4 dashes.
    if (i == 2) {
      *out++ = QLatin1Char('-');
    }
    hex(uuid.data4[i], 2);
  }
  return out;
}

// What the curve list was filled from: the selected UUID, then each curve's UUID and id.
QString volumeCurveSignature(const QUuid& selected, const QList<model::HydraulicCurveTankVolume>& curves) {
  // Must equal what writeUuidText writes, because the string below is allocated uninitialized at
  // exactly the computed length.
  constexpr qsizetype kUuidLength = 36;
  qsizetype length = kUuidLength + 1;
  for (const auto& curve : curves) {
    // The two extra characters are the colon and the line break: a single curve with the id C1
    // gives 37 + 40 = 77 characters in total.
    length += kUuidLength + 2 + curve.id.size();
  }
  QString signature(length, Qt::Uninitialized);
  QChar* out = writeUuidText(signature.data(), selected);
  *out++ = QLatin1Char('\n');
  // The order of the curves is part of the text, but their points are not, since the list does not
  // show them.
  for (const auto& curve : curves) {
    out = writeUuidText(out, curve.uuid);
    *out++ = QLatin1Char(':');
    out = std::copy(curve.id.cbegin(), curve.id.cend(), out);
    *out++ = QLatin1Char('\n');
  }
  return signature;
}

// Zero is accepted; NaN and infinity are not.
bool finiteNonNegative(double value) {
  return std::isfinite(value) && value >= 0.0;
}

}  // namespace

// Volume at a level by linear interpolation between curve points. Levels and volumes must rise
// strictly from point to point, and a level outside the curve gives no value instead of an
// extrapolated one. For the points (0, 0), (2, 100), (5, 400) and level 3 the segment from 2 to 5
// is used: 100 + 1/3 × 300 = 200.
std::optional<double> tankVolumeCurveVolumeAtLevel(const QList<model::HydraulicCurveTankVolumePoint>& points,
                                                   double level) {
  if (!std::isfinite(level) || points.size() < 2) {
    return std::nullopt;
  }
  for (qsizetype i = 0; i < points.size(); ++i) {
    const double x = points.at(i).water_level_m;
    const double y = points.at(i).volume_m3;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      return std::nullopt;
    }
    if (i > 0 && (x <= points.at(i - 1).water_level_m || y <= points.at(i - 1).volume_m3)) {
      return std::nullopt;
    }
    // Compared with one added, so that a level of zero still matches its point.
    if (qFuzzyCompare(x + 1.0, level + 1.0)) {
      return y;
    }
  }
  // The first and last points can serve as limits because the loop above has established rising
  // levels.
  if (level < points.first().water_level_m || level > points.last().water_level_m) {
    return std::nullopt;
  }
  // j is the upper end of the segment; its bound keeps both ends inside the list.
  qsizetype j = 1;
  while (j < points.size() - 1 && level > points.at(j).water_level_m) {
    ++j;
  }
  const double x0 = points.at(j - 1).water_level_m;
  const double x1 = points.at(j).water_level_m;
  // Levels may rise by so little that the quotient below would be unreliable; such a segment gives
  // no value.
  if (std::abs(x1 - x0) <= 1e-12) {
    return std::nullopt;
  }
  const double y0 = points.at(j - 1).volume_m3;
  const double volume = y0 + (level - x0) / (x1 - x0) * (points.at(j).volume_m3 - y0);
  return std::isfinite(volume) ? std::optional(volume) : std::nullopt;
}

// Lists the editors whose values follow from the stored ones. The editor numbers are those of
// geometryEditor: 0 diameter, 1 area, 2 minimum volume, 3 maximum volume. An empty value means
// that the stored numbers do not allow a calculation; the entry is still returned, so that the
// editor gets its tooltip.
QList<TankDerivedValue> tankDerivedGeometry(const HydraulicNodeTank& tank,
                                            const QList<model::HydraulicCurveTankVolume>& curves) {
  const double hmin = tank.water_level_minimum_m;
  const double hmax = tank.water_level_maximum_m;
  const double vmin = tank.minimum_volume_m3;
  switch (tank.geometry_input_type) {
    case HydraulicNodeTankGeometryInputType::Cylindrical: {
      std::optional<double> area;
      std::optional<double> volume;
      // A negative or non-finite input leaves both values empty. A diameter of 10 gives an area of
      // about 78.54, from which maximumVolumeOfArea takes the volume.
      if (finiteNonNegative(tank.diameter_m) && finiteNonNegative(vmin)) {
        area = kPi * tank.diameter_m * tank.diameter_m * 0.25;
        volume = maximumVolumeOfArea(tank, *area);
      }
      return {
          {1, area, QT_TRANSLATE_NOOP("EntityInspectorTank", "Calculated from the cylindrical diameter.")},
          {3, volume, kEpanetMaximumVolumeTip}};
    }
    case HydraulicNodeTankGeometryInputType::UniformArea: {
      const double area = tank.cross_section_area_m2;
      std::optional<double> diameter;
      std::optional<double> volume;
      if (finiteNonNegative(area)) {
        diameter = equivalentDiameter(area);
        // The diameter depends on the area alone, so an invalid minimum volume empties just the
        // maximum volume.
        if (finiteNonNegative(vmin)) {
          volume = maximumVolumeOfArea(tank, area);
        }
      }
      return {{0, diameter,
               QT_TRANSLATE_NOOP("EntityInspectorTank",
                                 "Equivalent cylindrical diameter calculated from the stored area.")},
              {3, volume, kEpanetMaximumVolumeTip}};
    }
    case HydraulicNodeTankGeometryInputType::MaximumVolume: {
      std::optional<double> area;
      // Excludes negative values and NaN. A positive minimum volume accounts for the part below
      // the minimum level, so the area comes from the span: (500 - 100) / (5 - 1) = 100. With zero
      // the whole volume is spread over the maximum level: 500 / 5 = 100.
      if (vmin > 0.0 || vmin == 0.0) {
        const double numerator =
            vmin > 0.0 ? tank.volume_at_maximum_level_m3 - vmin : tank.volume_at_maximum_level_m3;
        const double divisor = vmin > 0.0 ? hmax - hmin : hmax;
        // Equal levels, or a maximum level of zero in the second case, would divide by zero; the
        // area then stays empty, and the diameter with it.
        if (std::isfinite(divisor) && std::abs(divisor) > 1e-12 && std::isfinite(numerator) &&
            std::isfinite(numerator / divisor)) {
          area = numerator / divisor;
        }
      }
      return {{1, area,
               QT_TRANSLATE_NOOP("EntityInspectorTank",
                                 "Calculated from the minimum/maximum volumes and levels.")},
              {0, equivalentDiameter(area),
               QT_TRANSLATE_NOOP("EntityInspectorTank",
                                 "Equivalent cylindrical diameter calculated from the derived area.")}};
    }
    case HydraulicNodeTankGeometryInputType::VolumeCurve: {
      const QList<model::HydraulicCurveTankVolumePoint>* points = nullptr;
      // points stays null when no curve is chosen or the chosen one is not in the list; both
      // volumes are then empty.
      for (const auto& curve : curves) {
        if (!tank.volume_curve_uuid.isNull() && curve.uuid == tank.volume_curve_uuid) {
          points = &curve.points;
          break;
        }
      }
      const auto at = [&](double level) {
        return points ? tankVolumeCurveVolumeAtLevel(*points, level) : std::nullopt;
      };
      return {{2, at(hmin),
               QT_TRANSLATE_NOOP("EntityInspectorTank",
                                 "Interpolated from the selected volume curve at the minimum level.")},
              {3, at(hmax),
               QT_TRANSLATE_NOOP("EntityInspectorTank",
                                 "Interpolated from the selected volume curve at the maximum level.")}};
    }
  }
  // Reached for a stored number outside the enum; nothing is reported as derived then.
  return {};
}

namespace TankInspectorPresentation {

// Keeps the source text in a property of the box and binds the translating function once. Later
// calls just replace the source and apply it; binding on each call would add another function
// whenever the geometry form changes. A null or empty text clears the tooltip.
void setSpinTooltip(QDoubleSpinBox* box, const char* text) {
  box->setProperty("veltoTankTooltipSource", QByteArray(text ? text : ""));
  const auto apply = [box] {
    const QByteArray source = box->property("veltoTankTooltipSource").toByteArray();
    box->setToolTip(source.isEmpty()
                        ? QString()
                        : QCoreApplication::translate("EntityInspectorTank", source.constData()));
  };
  if (box->property("veltoTankTooltipBound").toBool()) {
    apply();
    return;
  }
  box->setProperty("veltoTankTooltipBound", true);
  velto::app::LiveUiText::bind(box, apply);
}

// Shared by the filling of the list and by bindCurveChoices, so that both write the entry alike.
QString missingCurveText(const QUuid& curve) {
  return QCoreApplication::translate("EntityInspectorTank", "[Missing Curve] %1")
      .arg(curve.toString(QUuid::WithoutBraces));
}

// Translates the placeholder and the missing-curve entry again; curve names are user data and stay
// as they are. The UUID for the missing curve is read back from the item data.
void bindCurveChoices(QComboBox* combo) {
  velto::app::LiveUiText::bind(combo, [combo] {
    const QSignalBlocker blocker(combo);
    for (int index = 0; index < combo->count(); ++index) {
      const int kind = combo->itemData(index, kCurveItemKindRole).toInt();
      if (kind == kPlaceholderItem) {
        combo->setItemText(index, QCoreApplication::translate("EntityInspectorTank", kSelectCurve));
      } else if (kind == kMissingCurveItem) {
        combo->setItemText(index, missingCurveText(combo->itemData(index).toUuid()));
      }
    }
  });
}

}  // namespace TankInspectorPresentation

// Order matters here: addGroupGeometry must come before bindGeometry, which connects the widgets
// it creates, and the unit view comes after both because it is attached to initialLevelSpinBox and
// calls refreshGeometry.
EntityInspectorTank::EntityInspectorTank(HydraulicData* data, const QUuid& uuid, QWidget* parent)
    : EntityInspectorWidget(data, parent), data_(data), tankUuid(uuid) {
  addGroupOverviewImage(QStringLiteral(":/icon/tower_large.png"));
  addGroupGeneral(QString());
  addGroupPosition();
  bindHydraulicNode(InfrastructureEntity::Tank, tankUuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Tank")));
  addGroupElevation();
  addGroupGeometry();
  bindGeometry();
  new velto::app::UnitAwareView(initialLevelSpinBox, tankDisplayUnits(), [this] { refreshGeometry(); });
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addGroupQuality();
  addGroupAlerts();
  addGroupHistory();
  addStretches();
}

EntityInspectorTank::~EntityInspectorTank() = default;

// Looks the tank up anew on each call, so that editors and handlers made earlier do not work on an
// old copy. Callers must handle an empty result.
std::optional<HydraulicNodeTank> EntityInspectorTank::currentTank() const {
  if (!data_ || tankUuid.isNull()) {
    return std::nullopt;
  }
  return data_->tank(tankUuid);
}

// Fixes the numbering that tankDerivedGeometry uses in its results; the two must change together.
// An index outside 0 to 3 gives null.
UnitNumericSpinBox* EntityInspectorTank::geometryEditor(int index) const {
  UnitNumericSpinBox* const editors[4] = {diameterSpinBox, areaSpinBox, minimumVolumeSpinBox,
                                          maximumVolumeSpinBox};
  return index >= 0 && index < 4 ? editors[index] : nullptr;
}

// Creates the widgets for all geometry forms at once and places them in fixed grid rows. Switching
// the form later changes visibility, captions and read-only state without creating or moving
// widgets.
void EntityInspectorTank::addGroupGeometry() {
  geometryGroup = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Geometry / Levels"));
  geometryGroup->setObjectName(QStringLiteral("entityInspectorTankGeometryGroup"));
  connect(geometryGroup, &GroupBoxCollapsible::signalExpanded, this, &EntityInspectorTank::onGroupExpand);
  auto* grid = new QGridLayout(geometryGroup);
  const auto current = [this] { return currentTank(); };
  using LevelSetter = const model::HydraulicEditField<double>*;
  using Described = entity_fields::NumberField<HydraulicNodeTank>;
  // Makes an editor for a level, which can be written in any geometry form. The setter is captured
  // as a pointer, so the field description it points to must outlive the editor.
  const auto level = [&](const Described& field, LevelSetter setter, const char* name) {
    auto* box = describedNumberEditor<HydraulicNodeTank>(
        field, current,
        [this, setter](double value) { return currentTank() && editField(tankUuid, *setter, value); },
        -kRange, kRange, 0.1, 3, geometryGroup);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    return box;
  };
  // A geometry input is written only while the tank's form stores it.
  const auto geometry = [&](const Described& field, LevelSetter setter, std::initializer_list<int> forms,
                            double step, const char* name) {
    // The initializer list is gone soon after this call, while the writer runs much later, so the
    // forms are copied.
    const QList<int> storing(forms);
    auto* box = describedNumberEditor<HydraulicNodeTank>(
        field, current,
        [this, setter, storing](double value) {
          // The form is read from the stored tank and not from the combo box, which may show a
          // choice that has not been stored.
          const auto tank = currentTank();
          return tank && storing.contains(int(tank->geometry_input_type)) &&
                 editField(tankUuid, *setter, value);
        },
        -kRange, kRange, step, 3, geometryGroup);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    return box;
  };
  initialLevelSpinBox = level(entity_fields::kTankInitialLevel, &hydraulic_fields::tankWaterLevelInitialM,
                              "entityInspectorTankInitialLevel");
  minimumLevelSpinBox = level(entity_fields::kTankMinimumLevel, &hydraulic_fields::tankWaterLevelMinimumM,
                              "entityInspectorTankMinimumLevel");
  maximumLevelSpinBox = level(entity_fields::kTankMaximumLevel, &hydraulic_fields::tankWaterLevelMaximumM,
                              "entityInspectorTankMaximumLevel");
  overflowCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Overflow Allowed"), geometryGroup);
  overflowCheckBox->setObjectName(QStringLiteral("entityInspectorTankOverflow"));
  geometryTypeCombo = new QComboBox(geometryGroup);
  geometryTypeCombo->setObjectName(QStringLiteral("entityInspectorTankGeometryType"));
  // The numbers are values of HydraulicNodeTankGeometryInputType: tankGeometryInputType casts them
  // back, and the lists of forms passed to geometry use them too.
  EntityInspectorText::addChoice(geometryTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Cylindrical"), 0);
  EntityInspectorText::addChoice(geometryTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Uniform Area"), 1);
  EntityInspectorText::addChoice(geometryTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Maximum Volume"), 2);
  EntityInspectorText::addChoice(geometryTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Volume Curve"), 3);
  diameterLabel = new QLabel(geometryGroup);
  // Caption for the first display; updateGeometryModeUi replaces it in the forms where the
  // diameter is derived.
  EntityInspectorText::setCaption(diameterLabel, entity_fields::kTankDiameter.inspectorCaption);
  diameterSpinBox = geometry(entity_fields::kTankDiameter, &hydraulic_fields::tankDiameterM, {0}, 0.1,
                             "entityInspectorTankDiameter");
  areaLabel = new QLabel(geometryGroup);
  areaLabel->setWordWrap(true);
  EntityInspectorText::setCaption(areaLabel, entity_fields::kTankArea.inspectorCaption);
  areaSpinBox = geometry(entity_fields::kTankArea, &hydraulic_fields::tankCrossSectionAreaM2, {1}, 1.0,
                         "entityInspectorTankArea");
  minimumVolumeLabel = describedCaption(entity_fields::kTankMinimumVolume, geometryGroup);
  minimumVolumeLabel->setWordWrap(true);
  // Writable in forms 0, 1 and 2, but not in form 3, where the minimum volume is read from the
  // curve.
  minimumVolumeSpinBox = geometry(entity_fields::kTankMinimumVolume, &hydraulic_fields::tankMinimumVolumeM3,
                                  {0, 1, 2}, 1.0, "entityInspectorTankMinimumVolume");
  maximumVolumeLabel = describedCaption(entity_fields::kTankMaximumVolume, geometryGroup);
  maximumVolumeLabel->setWordWrap(true);
  maximumVolumeSpinBox =
      geometry(entity_fields::kTankMaximumVolume, &hydraulic_fields::tankVolumeAtMaximumLevelM3, {2}, 1.0,
               "entityInspectorTankMaximumVolume");
  volumeCurveLabel =
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Volume Curve"), geometryGroup);
  volumeCurveCombo = new QComboBox(geometryGroup);
  volumeCurveCombo->setObjectName(QStringLiteral("entityInspectorTankVolumeCurve"));
  constrainComboWidth(volumeCurveCombo, 14);
  TankInspectorPresentation::bindCurveChoices(volumeCurveCombo);

  grid->addWidget(describedCaption(entity_fields::kTankInitialLevel, geometryGroup), 0, 0);
  grid->addWidget(initialLevelSpinBox, 0, 1);
  grid->addWidget(describedCaption(entity_fields::kTankMinimumLevel, geometryGroup), 1, 0);
  grid->addWidget(minimumLevelSpinBox, 1, 1);
  grid->addWidget(describedCaption(entity_fields::kTankMaximumLevel, geometryGroup), 2, 0);
  grid->addWidget(maximumLevelSpinBox, 2, 1);
  grid->addWidget(overflowCheckBox, 3, 0, 1, 2);
  grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Geometry Input"),
                                                          geometryGroup),
                  4, 0);
  grid->addWidget(geometryTypeCombo, 4, 1);
  grid->addWidget(diameterLabel, 5, 0);
  grid->addWidget(diameterSpinBox, 5, 1);
  grid->addWidget(areaLabel, 6, 0);
  grid->addWidget(areaSpinBox, 6, 1);
  grid->addWidget(minimumVolumeLabel, 7, 0);
  grid->addWidget(minimumVolumeSpinBox, 7, 1);
  grid->addWidget(maximumVolumeLabel, 8, 0);
  grid->addWidget(maximumVolumeSpinBox, 8, 1);
  grid->addWidget(volumeCurveLabel, 9, 0);
  grid->addWidget(volumeCurveCombo, 9, 1);
  layoutConfiguration()->addWidget(geometryGroup);
}

// Connects the editors first and fills them last. The filling does not write back, since
// refreshGeometry blocks the signals.
void EntityInspectorTank::bindGeometry() {
  connect(overflowCheckBox, &QCheckBox::toggled, this, [this](bool checked) {
    if (data_) {
      editField(tankUuid, hydraulic_fields::tankCanOverflow, checked);
    }
  });
  connect(geometryTypeCombo, &QComboBox::currentIndexChanged, this,
          &EntityInspectorTank::onGeometryTypeChanged);
  // The placeholder carries a null UUID, so choosing it stores a null curve reference.
  connect(volumeCurveCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (data_) {
      editField(tankUuid, hydraulic_fields::tankVolumeCurveUuid, volumeCurveCombo->currentData().toUuid());
    }
  });
  if (data_) {
    connect(data_, &HydraulicData::signalNodeChanged, this,
            [this](InfrastructureEntity kind, const QUuid& uuid) {
              if (kind == InfrastructureEntity::Tank && uuid == tankUuid) {
                refreshGeometry();
              }
            });
    connect(data_, &HydraulicData::signalNetworkLoaded, this, &EntityInspectorTank::refreshGeometry);
  }
  refreshGeometry();
}

// Switches the widgets first, so that the form changes on screen even without data. This leaves
// the derived editors without values until refreshGeometry runs.
void EntityInspectorTank::onGeometryTypeChanged(int) {
  const HydraulicNodeTankGeometryInputType type = tankGeometryInputType();
  updateGeometryModeUi(type);
  if (data_) {
    editField(tankUuid, hydraulic_fields::tankGeometryInputType, type);
  }
}

// updateGeometryModeUi keeps the fields hidden while the group is collapsed, so visibility has to
// be worked out again when it opens.
void EntityInspectorTank::onGroupExpand(GroupBoxCollapsible* group) {
  if (group && group == geometryGroup) {
    refreshGeometry();
  }
}

HydraulicNodeTankGeometryInputType EntityInspectorTank::tankGeometryInputType() const {
  return HydraulicNodeTankGeometryInputType(geometryTypeCombo->currentData().toInt());
}

// Copies the stored tank into the widgets. Without a tank they keep their last state.
void EntityInspectorTank::refreshGeometry() {
  const std::optional<HydraulicNodeTank> tank = currentTank();
  if (!tank) {
    return;
  }
  // The blockers last to the end of the function. Without them, setting the combo box or the check
  // box would run the handlers of bindGeometry and store values during a mere refresh.
  const QSignalBlocker initialBlocker(initialLevelSpinBox);
  const QSignalBlocker minimumBlocker(minimumLevelSpinBox);
  const QSignalBlocker maximumBlocker(maximumLevelSpinBox);
  const QSignalBlocker overflowBlocker(overflowCheckBox);
  const QSignalBlocker typeBlocker(geometryTypeCombo);
  const QSignalBlocker g0(diameterSpinBox);
  const QSignalBlocker g1(areaSpinBox);
  const QSignalBlocker g2(minimumVolumeSpinBox);
  const QSignalBlocker g3(maximumVolumeSpinBox);
  for (UnitNumericSpinBox* box : {initialLevelSpinBox, minimumLevelSpinBox, maximumLevelSpinBox}) {
    box->refreshUnits(tankDisplayUnits());
  }
  overflowCheckBox->setChecked(tank->can_overflow);
  // An unknown stored form gives -1 and shows the first entry, while the layout below still
  // follows the stored form.
  const int type = geometryTypeCombo->findData(int(tank->geometry_input_type));
  geometryTypeCombo->setCurrentIndex(type < 0 ? 0 : type);
  for (int index = 0; index < 4; ++index) {
    geometryEditor(index)->refreshUnits(tankDisplayUnits());
  }
  // The next three calls keep their order: updateGeometryModeUi hands the derived editors an empty
  // value, so updateDerivedGeometry has to come after it. The curve box gets a blocker of its own
  // in populateVolumeCurveCombo.
  populateVolumeCurveCombo(tank->volume_curve_uuid);
  updateGeometryModeUi(tank->geometry_input_type);
  updateDerivedGeometry(*tank);
}

// Sets visibility, captions and editability for one form. Derived editors are passed no value
// here, because this function knows the form but not the tank.
void EntityInspectorTank::updateGeometryModeUi(HydraulicNodeTankGeometryInputType type) {
  const bool expanded = !geometryGroup->isCollapsed();
  const bool curve = type == HydraulicNodeTankGeometryInputType::VolumeCurve;
  for (QWidget* widget : {static_cast<QWidget*>(diameterLabel), static_cast<QWidget*>(diameterSpinBox),
                          static_cast<QWidget*>(areaLabel), static_cast<QWidget*>(areaSpinBox)}) {
    // A tank described by a curve has no single cross-section, so diameter and area are hidden.
    widget->setVisible(!curve && expanded);
  }
  for (QWidget* widget :
       {static_cast<QWidget*>(minimumVolumeLabel), static_cast<QWidget*>(minimumVolumeSpinBox),
        static_cast<QWidget*>(maximumVolumeLabel), static_cast<QWidget*>(maximumVolumeSpinBox)}) {
    // Both volumes are shown in any form, stored in some and derived in others.
    widget->setVisible(expanded);
  }
  volumeCurveLabel->setVisible(curve && expanded);
  volumeCurveCombo->setVisible(curve && expanded);

  const char* const equivalentDiameter = QT_TRANSLATE_NOOP("LiveUiText", "Equivalent<br>Diameter");
  const char* const derivedArea = QT_TRANSLATE_NOOP("LiveUiText", "Derived Cross-Section Area");
  switch (type) {
    case HydraulicNodeTankGeometryInputType::Cylindrical:
      EntityInspectorText::setCaption(diameterLabel, entity_fields::kTankDiameter.inspectorCaption);
      EntityInspectorText::setCaption(areaLabel, derivedArea);
      setSpinEditable(diameterSpinBox,
                      QT_TRANSLATE_NOOP("EntityInspectorTank", "Stored cylindrical tank diameter."));
      setSpinDerived(areaSpinBox, std::nullopt, nullptr);
      setSpinEditable(minimumVolumeSpinBox, kMinimumVolumeTip);
      setSpinDerived(maximumVolumeSpinBox, std::nullopt, nullptr);
      break;
    case HydraulicNodeTankGeometryInputType::UniformArea:
      EntityInspectorText::setCaption(diameterLabel, equivalentDiameter);
      EntityInspectorText::setCaption(areaLabel, entity_fields::kTankArea.inspectorCaption);
      setSpinDerived(diameterSpinBox, std::nullopt, nullptr);
      setSpinEditable(areaSpinBox,
                      QT_TRANSLATE_NOOP("EntityInspectorTank", "Stored uniform cross-sectional tank area."));
      setSpinEditable(minimumVolumeSpinBox, kMinimumVolumeTip);
      setSpinDerived(maximumVolumeSpinBox, std::nullopt, nullptr);
      break;
    case HydraulicNodeTankGeometryInputType::MaximumVolume:
      EntityInspectorText::setCaption(diameterLabel, equivalentDiameter);
      EntityInspectorText::setCaption(areaLabel, derivedArea);
      setSpinDerived(diameterSpinBox, std::nullopt, nullptr);
      setSpinDerived(areaSpinBox, std::nullopt, nullptr);
      setSpinEditable(minimumVolumeSpinBox, kMinimumVolumeOfMaximumTip);
      setSpinEditable(
          maximumVolumeSpinBox,
          QT_TRANSLATE_NOOP("EntityInspectorTank", "Stored tank volume at the maximum water level."));
      break;
    // Diameter and area are hidden in this form, so their editors are left as they were; both
    // volumes come from the curve.
    case HydraulicNodeTankGeometryInputType::VolumeCurve:
      EntityInspectorText::setCaption(diameterLabel, equivalentDiameter);
      EntityInspectorText::setCaption(areaLabel, derivedArea);
      setSpinDerived(minimumVolumeSpinBox, std::nullopt, nullptr);
      setSpinDerived(maximumVolumeSpinBox, std::nullopt, nullptr);
      break;
    default:
      EntityInspectorText::setCaption(diameterLabel, equivalentDiameter);
      EntityInspectorText::setCaption(areaLabel, derivedArea);
      break;
  }
}

// Reverses setSpinDerived: typing and arrows return. The special text, which Qt shows in place of
// the number at the minimum value, is removed so that the number itself appears.
void EntityInspectorTank::setSpinEditable(QDoubleSpinBox* box, const char* toolTip) {
  box->setReadOnly(false);
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  box->setSpecialValueText(QString());
  TankInspectorPresentation::setSpinTooltip(box, toolTip);
  if (auto* unitBox = dynamic_cast<UnitNumericSpinBox*>(box)) {
    unitBox->refreshUnits(tankDisplayUnits());
  }
}

void EntityInspectorTank::setSpinDerived(QDoubleSpinBox* box, std::optional<double> value,
                                         const char* toolTip) {
  // A derived value is never the user's: an edit begun while the form still stored it ends here.
  auto* unitBox = dynamic_cast<UnitNumericSpinBox*>(box);
  if (unitBox && unitBox->binding.state != NumericEditState::Idle) {
    unitBox->cancelEdit();
  }
  box->setReadOnly(true);
  box->setButtonSymbols(QAbstractSpinBox::NoButtons);
  TankInspectorPresentation::setSpinTooltip(box, toolTip);
  if (unitBox) {
    // Comes last, when a pending edit has been dropped and the box is read-only. An empty value is
    // passed on as such.
    unitBox->refreshDerived(tankDisplayUnits(), value);
  }
}

void EntityInspectorTank::updateDerivedGeometry(const HydraulicNodeTank& tank) {
  // An empty list for the case without data. It has a name because curves may refer to it until
  // the function ends.
  const QList<model::HydraulicCurveTankVolume> noCurves;
  const auto& curves = data_ ? data_->networkHydraulic().curves_tank_volume : noCurves;
  // The editor numbers in the result lie between 0 and 3, so geometryEditor does not return null
  // here.
  for (const TankDerivedValue& derived : tankDerivedGeometry(tank, curves)) {
    setSpinDerived(geometryEditor(derived.editor), derived.value, derived.toolTip);
  }
}

// Finds the curve by UUID and leaves the interpolation and its checks to
// tankVolumeCurveVolumeAtLevel. No data, a null UUID or an unknown curve gives no value.
std::optional<double> EntityInspectorTank::volumeCurveVolumeAtLevel(const QUuid& curve, double level) const {
  if (!data_ || curve.isNull() || !std::isfinite(level)) {
    return std::nullopt;
  }
  for (const auto& entry : data_->networkHydraulic().curves_tank_volume) {
    if (entry.uuid == curve) {
      return tankVolumeCurveVolumeAtLevel(entry.points, level);
    }
  }
  return std::nullopt;
}

// Fills the list anew only when its signature differs from the one kept on the combo box, since
// this runs at each refreshGeometry and a network can hold many curves. The list has the
// placeholder at index 0, then the curves in stored order, then possibly a missing curve.
void EntityInspectorTank::populateVolumeCurveCombo(const QUuid& selected) {
  const QList<model::HydraulicCurveTankVolume> noCurves;
  const auto& curves = data_ ? data_->networkHydraulic().curves_tank_volume : noCurves;
  const QString signature = volumeCurveSignature(selected, curves);
  // Clearing and filling move the current index, which would otherwise store a curve nobody chose.
  const QSignalBlocker blocker(volumeCurveCombo);
  if (volumeCurveCombo->property("veltoVolumeCurveSignature").toString() != signature) {
    volumeCurveCombo->clear();
    volumeCurveCombo->addItem(QCoreApplication::translate("EntityInspectorTank", kSelectCurve), QUuid());
    volumeCurveCombo->setItemData(0, kPlaceholderItem, kCurveItemKindRole);
    // One insertion for the whole list: item by item, the box would re-measure per row.
    QStringList texts;
    texts.reserve(curves.size());
    bool found = false;
    for (const auto& curve : curves) {
      texts << curveText(curve);
      found = found || curve.uuid == selected;
    }
    volumeCurveCombo->insertItems(1, texts);
    for (qsizetype index = 0; index < curves.size(); ++index) {
      // Shifted by one for the placeholder. These entries get no kind, which is how
      // bindCurveChoices knows to leave them alone.
      volumeCurveCombo->setItemData(int(1 + index), curves.at(index).uuid);
    }
    // A selected curve that is gone from the network keeps an entry of its own, so the box does
    // not look as if nothing were selected. The kind lets bindCurveChoices translate the text
    // later.
    if (!selected.isNull() && !found) {
      volumeCurveCombo->addItem(TankInspectorPresentation::missingCurveText(selected), selected);
      volumeCurveCombo->setItemData(volumeCurveCombo->count() - 1, kMissingCurveItem, kCurveItemKindRole);
    }
    volumeCurveCombo->setProperty("veltoVolumeCurveSignature", signature);
  } else if (volumeCurveCombo->currentIndex() >= 0 && volumeCurveCombo->currentData().toUuid() == selected) {
    return;  // the same list with the same choice: no search through every item
  }
  // Needed after a refill, and also when the list is unchanged but the box shows a choice that was
  // not stored: the stored curve is then shown again. A null selection finds the placeholder.
  const int index = volumeCurveCombo->findData(selected);
  volumeCurveCombo->setCurrentIndex(index < 0 ? 0 : index);
}

// Water quality: the node inputs, the tank's mixing model and its own bulk reaction.

void EntityInspectorTank::addGroupQuality() {
  addGroupNodeQualityInputs();
  GroupBoxCollapsible* mixing =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Tank Mixing — All Modes"));
  mixing->setObjectName(QStringLiteral("entityInspectorTankMixingGroup"));
  auto* mixingGrid = new QGridLayout(mixing);
  mixingModelCombo = new QComboBox(mixing);
  mixingModelCombo->setObjectName(QStringLiteral("entityInspectorTankMixingModel"));
  EntityInspectorText::addChoice(mixingModelCombo, QT_TRANSLATE_NOOP("LiveUiText", "Complete Mix"), 0);
  EntityInspectorText::addChoice(mixingModelCombo, QT_TRANSLATE_NOOP("LiveUiText", "Two-Compartment"), 1);
  EntityInspectorText::addChoice(mixingModelCombo, QT_TRANSLATE_NOOP("LiveUiText", "First In, First Out"), 2);
  EntityInspectorText::addChoice(mixingModelCombo, QT_TRANSLATE_NOOP("LiveUiText", "Last In, First Out"), 3);
  constrainComboWidth(mixingModelCombo, 14);
  // The fraction is read for any mixing model but written for the two-compartment model alone.
  mixingFractionSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto tank = currentTank();
        return tank ? std::optional(tank->mixing_fraction) : std::nullopt;
      },
      [this](double value) {
        const auto tank = currentTank();
        // The range test is phrased so that NaN fails it, being neither at least 0 nor at most 1.
        return tank && tank->mixing_model == model::HydraulicNodeTankMixingModel::TwoCompartment &&
               value >= 0.0 && value <= 1.0 &&
               editField(tankUuid, hydraulic_fields::tankQualityMixingFraction, value);
      },
      "mixing_fraction", "1", 0.0, 1.0, 0.05, 4, mixing, [](const QString&) { return QString(); });
  mixingFractionSpinBox->setObjectName(QStringLiteral("entityInspectorTankMixingFraction"));
  velto::app::LiveUiText::bind(mixingFractionSpinBox, [box = mixingFractionSpinBox] {
    box->setToolTip(QCoreApplication::translate("EntityInspectorTank",
                                                "Fraction of tank volume assigned to the inlet/outlet "
                                                "compartment for the two-compartment model."));
  });
  mixingGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Mixing Model"), mixing), 0, 0);
  mixingGrid->addWidget(mixingModelCombo, 0, 1);
  mixingGrid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Mixing Fraction"), mixing), 1,
      0);
  mixingGrid->addWidget(mixingFractionSpinBox, 1, 1);

  GroupBoxCollapsible* reactions =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Chemical — Tank Reactions"));
  reactions->setObjectName(QStringLiteral("entityInspectorTankReactionsGroup"));
  auto* reactionsGrid = new QGridLayout(reactions);
  overrideBulkReactionCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Override global tank bulk reaction"), reactions);
  overrideBulkReactionCheckBox->setObjectName(QStringLiteral("entityInspectorTankOverrideBulk"));
  bulkReactionCoefficientSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto tank = currentTank();
        return tank ? std::optional(tank->bulk_reaction.coefficient) : std::nullopt;
      },
      [this](double value) {
        const auto tank = currentTank();
        // The unit of the coefficient depends on the reaction order, so without a finite order a
        // typed number has no defined meaning and is refused.
        return tank && tank->override_bulk_reaction && std::isfinite(tank->bulk_reaction.order) &&
               editField(tankUuid, hydraulic_fields::tankBulkReactionCoefficient, value);
      },
      "first_order_bulk_reaction_coefficient", "/d", -kRange, kRange, 0.001, 12, reactions,
      [this](const QString& unit) { return bulkReactionSuffix(unit); });
  bulkReactionCoefficientSpinBox->setObjectName(QStringLiteral("entityInspectorTankBulkCoefficient"));
  velto::app::LiveUiText::bind(bulkReactionCoefficientSpinBox, [box = bulkReactionCoefficientSpinBox] {
    box->setToolTip(QCoreApplication::translate("EntityInspectorTank",
                                                "Coefficient units depend on reaction order; concentration "
                                                "remains in canonical mg/L. The unit profile changes only "
                                                "the time basis."));
  });
  auto* coefficientCaption = velto::app::LiveUiText::caption<QLabel>(
      QT_TRANSLATE_NOOP("LiveUiText", "Bulk Reaction Coefficient"), reactions);
  coefficientCaption->setWordWrap(true);
  reactionsGrid->addWidget(overrideBulkReactionCheckBox, 0, 0, 1, 2);
  reactionsGrid->addWidget(coefficientCaption, 1, 0);
  reactionsGrid->addWidget(bulkReactionCoefficientSpinBox, 1, 1);

  // The fraction box follows the combo box directly, without waiting for the change signal of the
  // data.
  connect(mixingModelCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (data_) {
      editField(tankUuid, hydraulic_fields::tankQualityMixingModel,
                model::HydraulicNodeTankMixingModel(mixingModelCombo->currentData().toInt()));
    }
    updateQualityUi();
  });
  connect(overrideBulkReactionCheckBox, &QCheckBox::toggled, this, [this](bool checked) {
    if (data_) {
      editField(tankUuid, hydraulic_fields::tankOverrideBulkReaction, checked);
    }
    updateQualityUi();
  });
  if (data_) {
    // A second connection beside the one in bindGeometry, so a change of this tank refreshes the
    // geometry and the quality editors independently.
    connect(data_, &HydraulicData::signalNodeChanged, this,
            [this](InfrastructureEntity kind, const QUuid& uuid) {
              if (kind == InfrastructureEntity::Tank && uuid == tankUuid) {
                refreshQuality();
              }
            });
    connect(data_, &HydraulicData::signalNetworkLoaded, this, &EntityInspectorTank::refreshQuality);
  }
  layoutQuality()->addWidget(mixing);
  layoutQuality()->addWidget(reactions);
  // A change of units refreshes the box and then sets its enabled state again from the two
  // controls.
  for (UnitNumericSpinBox* box : {mixingFractionSpinBox, bulkReactionCoefficientSpinBox}) {
    new velto::app::UnitAwareView(box, tankDisplayUnits(), [this, box] {
      box->refreshUnits(tankDisplayUnits());
      updateQualityUi();
    });
  }
  refreshQuality();
}

// Takes the reaction order from the stored tank at each call, so that the suffix can follow a
// changed order. Without a tank there is no suffix.
QString EntityInspectorTank::bulkReactionSuffix(const QString& unitCode) const {
  const std::optional<HydraulicNodeTank> tank = currentTank();
  return tank ? bulkReactionOrderSuffix(tank->bulk_reaction.order, unitCode) : QString();
}

// Reads the combo box and the check box, not the stored tank, so both must hold their new values
// before the call.
void EntityInspectorTank::updateQualityUi() {
  mixingFractionSpinBox->setEnabled(mixingModelCombo->currentData().toInt() ==
                                    int(model::HydraulicNodeTankMixingModel::TwoCompartment));
  bulkReactionCoefficientSpinBox->setEnabled(overrideBulkReactionCheckBox->isChecked());
}

void EntityInspectorTank::refreshQuality() {
  const std::optional<HydraulicNodeTank> tank = currentTank();
  if (!tank) {
    return;
  }
  const QSignalBlocker modelBlocker(mixingModelCombo);
  const QSignalBlocker fractionBlocker(mixingFractionSpinBox);
  const QSignalBlocker overrideBlocker(overrideBulkReactionCheckBox);
  const QSignalBlocker coefficientBlocker(bulkReactionCoefficientSpinBox);
  const int index = mixingModelCombo->findData(int(tank->mixing_model));
  mixingModelCombo->setCurrentIndex(index < 0 ? 0 : index);
  overrideBulkReactionCheckBox->setChecked(tank->override_bulk_reaction);
  mixingFractionSpinBox->refreshUnits(tankDisplayUnits());
  bulkReactionCoefficientSpinBox->refreshUnits(tankDisplayUnits());
  // The blocked signals did not reach the handlers that otherwise call this, so it is called here,
  // after both controls are set.
  updateQualityUi();
}

}  // namespace velto::app
