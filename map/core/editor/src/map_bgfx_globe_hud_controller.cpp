// The globe HUD's sliders, compass and wheel on the map model, and its per-frame slider state.

#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_model.h>
#include <velto/map/map_scale_distance.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

constexpr double kMinDistanceM = MapModel::kMinGlobeDistanceM;
constexpr double kMaxDistanceM = MapModel::kMaxGlobeDistanceM;
// These two constants serve both directions, from fraction to distance in sliderValue and back in
// fillHudState. They must change together, or the thumb would drift from the value it set.
constexpr double kLogMinDistance = 5.887270018090125;   // ln 360.42
constexpr double kLogDistanceSpan = 10.39720918508241;  // ln(11810260 / 360.42)
constexpr double kTanHalfFov = 0.41421356237309503;     // tan 22.5°
// The longest the scale bar may get, in pixels.
constexpr double kScaleSpanPx = 104.0;

// The tilt slider drives a different model property with a different range in each camera mode, so
// reads, writes and resets all ask here.
bool tiltIsLook(const MapModel& model) {
  return model.viewGlobeCameraMode() == MapGlobeCameraMode::Look;
}

// Tilt and distance changes are bracketed by a rotate interaction on the model; the height and
// exaggeration sliders change their values without one.
bool rotatingSlider(int index) {
  return index == 1 || index == 2;
}

QString degrees(double value) {
  return QStringLiteral("%1°").arg(value);
}

}  // namespace

MapBgfxGlobeHudController::MapBgfxGlobeHudController(MapModel* model_, QObject* parent)
    : QObject(parent), model(model_) {
  northAnimation = new QVariantAnimation(this);
  for (int index = 0; index < 4; ++index) {
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kSliderResetMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Reset steps go straight to the setter, without the rounding that sliderValue gives a drag.
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, index](const QVariant& value) { applySliderValue(index, value.toDouble()); });
    if (rotatingSlider(index)) {
      // Tied to the state and not to finished, so a reset that is interrupted by stop() also
      // closes the interaction it opened.
      connect(animation, &QAbstractAnimation::stateChanged, this,
              [this](QAbstractAnimation::State now, QAbstractAnimation::State before) {
                if (before == QAbstractAnimation::Stopped && now != QAbstractAnimation::Stopped) {
                  model->beginView3dRotateInteraction();
                } else if (before != QAbstractAnimation::Stopped && now == QAbstractAnimation::Stopped) {
                  model->endView3dRotateInteraction();
                }
              });
    }
    sliderAnimations[static_cast<std::size_t>(index)] = animation;
  }
  northAnimation->setDuration(kNorthMs);
  // The animation carries progress from 0 to 1 and not an angle; applyNorthProgress turns it into
  // yaw steps.
  northAnimation->setStartValue(0.0);
  northAnimation->setEndValue(1.0);
  northAnimation->setEasingCurve(QEasingCurve::InOutCubic);
  connect(northAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyNorthProgress(value.toDouble()); });
  connect(northAnimation, &QAbstractAnimation::stateChanged, this,
          [this](QAbstractAnimation::State now, QAbstractAnimation::State before) {
            if (!globeShown()) {
              return;
            }
            if (before == QAbstractAnimation::Stopped && now == QAbstractAnimation::Running) {
              model->beginView3dRotateInteraction();
            } else if (before == QAbstractAnimation::Running && now == QAbstractAnimation::Stopped) {
              model->endView3dRotateInteraction();
            }
          });
  connect(northAnimation, &QAbstractAnimation::finished, this, [this] {
    // The eased steps leave rounding residue; north is exact.
    if (globeShown()) {
      model->setViewGlobeYawDeg(0.0);
    }
  });
  // An animation, not a timer, so that the wait runs on the same clock as the other steps.
  wheelPause = new QVariantAnimation(this);
  // Nothing listens to its values. Only running to the end emits finished, so each stop and
  // restart puts off the end of the wheel rotation.
  wheelPause->setDuration(kWheelMs);
  wheelPause->setStartValue(0.0);
  wheelPause->setEndValue(1.0);
  connect(wheelPause, &QAbstractAnimation::finished, this, &MapBgfxGlobeHudController::finishWheelRotation);
  // Leaving or entering the globe ends whatever is in progress, so no drag or animation carries
  // over into another view.
  connect(model, &MapModel::viewModeChanged, this, &MapBgfxGlobeHudController::stopEverything);
}

MapBgfxGlobeHudController::~MapBgfxGlobeHudController() {
  finishWheelRotation();
  // The animations are children: stop them while this object is whole, so that a running one
  // closes its interaction through its own handler and not after the members are gone.
  disconnect(model, nullptr, this, nullptr);
  stopEverything();
}

bool MapBgfxGlobeHudController::globeShown() const {
  return model->viewMode() == MapViewMode::Globe;
}

// Phase 1 starts a drag, 2 moves it and 3 ends it. The index is checked before use because it
// selects from a fixed array of four.
void MapBgfxGlobeHudController::handleCommand(const MapBgfxHud::Command& command) {
  if (!globeShown()) {
    return;
  }
  const int index = command.index;
  const bool validSlider = index >= 0 && index < 4;
  switch (command.action) {
    case MapBgfxHud::Action::GlobeSliderDrag:
      if (!validSlider) {
        return;
      }
      if (command.phase == 1) {
        // A running reset would go on writing over the drag. Stopping it first also closes its
        // interaction before the drag opens its own.
        sliderAnimations[static_cast<std::size_t>(index)]->stop();
        activeSlider = index;
        if (rotatingSlider(index)) {
          model->beginView3dRotateInteraction();
        }
      }
      // Applied in every phase, so a press alone already moves the slider and a release sets the
      // final place.
      setSliderFraction(index, command.amount);
      // Only the slider whose press was seen may close the interaction, so a stray release can't
      // end one that was never begun.
      if (command.phase == 3 && index == activeSlider) {
        activeSlider = -1;
        if (rotatingSlider(index)) {
          model->endView3dRotateInteraction();
        }
      }
      return;
    case MapBgfxHud::Action::GlobeSliderReset:
      if (validSlider) {
        resetSlider(index);
      }
      return;
    case MapBgfxHud::Action::CompassDrag:
      if (command.phase == 1) {
        compassPressed();
      } else if (command.phase == 2) {
        compassDragged(command.amount);
      } else if (command.phase == 3) {
        // A nonzero value on release asks for the turn to north.
        compassReleased(command.value != 0);
      }
      return;
    case MapBgfxHud::Action::CompassWheel:
      compassWheel(command.amount);
      return;
    default:
      return;
  }
}

// Turns a thumb position into a model value on the slider's own step grid. fillHudState does the
// reverse with the same grid, so a dragged thumb comes back to the place it was set.
double MapBgfxGlobeHudController::sliderValue(const MapModel& model, int index, double fraction) {
  // clamp would let NaN through, so it is replaced first and counts as the bottom of the slider.
  const double f = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
  switch (index) {
    case 0:
      // 0 to 50 m in steps of 0.1: a fraction of 0.25 gives 125 / 10 = 12.5.
      return std::round(f * 500.0) / 10.0;
    case 1:
      // Whole degrees: a fraction of 0.75 means 45 in look mode, where the range is -90 to 90, and
      // 0.5 means 45 in the other mode.
      return tiltIsLook(model) ? std::round(f * 180.0 - 90.0) : std::round(f * 90.0);
    case 2: {
      // A thousand equal steps of the logarithm, so each step changes the distance by the same
      // ratio. The middle is the geometric mean, about 65,243 m, and not half of the maximum.
      const double step = std::clamp(std::round(f * 1000.0), 0.0, 1000.0);
      return std::exp(kLogMinDistance + step / 1000.0 * kLogDistanceSpan);
    }
    default:
      // 0.5 to 5.0 in steps of 0.1: a fraction of 0.2 gives (9 + 5) / 10 = 1.4.
      return std::round(f * 45.0 + 5.0) / 10.0;
  }
}

void MapBgfxGlobeHudController::setSliderFraction(int index, double fraction) {
  // The switches below send any unknown index to the exaggeration, so a wrong one has to be
  // stopped here.
  if (index < 0 || index > 3) {
    return;
  }
  applySliderValue(index, sliderValue(*model, index, fraction));
}

// The single way to the model for drags and reset steps. Its cases must match those of
// sliderModelValue, from which a reset takes its start.
void MapBgfxGlobeHudController::applySliderValue(int index, double value) {
  switch (index) {
    case 0:
      model->setView3dNetworkGroundOffsetM(value);
      break;
    case 1:
      if (tiltIsLook(*model)) {
        model->setViewGlobeLookDepressionDeg(value);
      } else {
        model->setViewGlobePitchDeg(value);
      }
      break;
    case 2:
      model->setViewGlobeDistanceM(value);
      break;
    default:
      model->setView3dVerticalExaggeration(value);
      break;
  }
}

double MapBgfxGlobeHudController::sliderModelValue(int index) const {
  switch (index) {
    case 0:
      return model->view3dNetworkGroundOffsetM();
    case 1:
      return tiltIsLook(*model) ? model->viewGlobeLookDepressionDeg() : model->viewGlobePitchDeg();
    case 2:
      return model->viewGlobeDistanceM();
    default:
      return model->view3dVerticalExaggeration();
  }
}

void MapBgfxGlobeHudController::resetSlider(int index) {
  if (index < 0 || index > 3) {
    return;
  }
  QVariantAnimation* animation = sliderAnimations[static_cast<std::size_t>(index)];
  // Stopped before the current value is read, so a second reset starts from where the first one
  // had got to.
  animation->stop();
  // This default serves the exaggeration, where 1.0 is true scale. Look mode resets to straight
  // ahead at 0, the other mode to straight down at 90.
  double target = 1.0;
  if (index == 0) {
    target = 0.0;
  } else if (index == 1) {
    target = tiltIsLook(*model) ? 0.0 : 90.0;
  } else if (index == 2) {
    target = kResetDistanceM;
  }
  animation->setStartValue(sliderModelValue(index));
  animation->setEndValue(target);
  animation->start();
}

// Ends the north turn and the wheel rotation first, so their interactions are closed before the
// drag opens its own.
void MapBgfxGlobeHudController::compassPressed() {
  stopNorthAnimation();
  finishWheelRotation();
  model->beginView3dRotateInteraction();
  compassDragging = true;
  compassDragRemainder = 0.0;
}

void MapBgfxGlobeHudController::compassDragged(double dx) {
  if (!compassDragging || !std::isfinite(dx)) {
    return;
  }
  // The orbit call takes whole pixels, so the fraction is carried over. Three moves of 0.6 give 0,
  // then 1 with 0.2 left, then 0 with 0.8 left. trunc treats both directions alike: -1.4 sends -1
  // and keeps -0.4.
  const double v = dx + compassDragRemainder;
  const double n = std::trunc(v);
  if (n == 0.0) {
    compassDragRemainder = v;
    return;
  }
  compassDragRemainder = v - n;
  model->orbitViewGlobeByPointerDelta(QPoint(static_cast<int>(n), 0), false);
}

void MapBgfxGlobeHudController::compassReleased(bool turnToNorth) {
  // A release without a press, or after stopEverything has ended the drag, has no interaction to
  // close.
  if (!compassDragging) {
    return;
  }
  compassDragging = false;
  model->endView3dRotateInteraction();
  // Comes after the drag's interaction is closed, because the animation opens its own.
  if (turnToNorth) {
    animateNorth();
  }
}

void MapBgfxGlobeHudController::compassWheel(double notches) {
  stopNorthAnimation();
  if (notches == 0.0 || !std::isfinite(notches)) {
    return;
  }
  // The first notch opens one interaction for the whole burst; later notches join it.
  if (!wheelRotating) {
    model->beginView3dRotateInteraction();
    wheelRotating = true;
  }
  model->orbitViewGlobe(notches * kDegreesPerNotch, 0.0);
  // Restarting the wait closes the interaction kWheelMs after the last notch and not after the
  // first.
  wheelPause->stop();
  wheelPause->start();
}

void MapBgfxGlobeHudController::finishWheelRotation() {
  // Called when the pause runs out, on a compass press and from stopEverything. The flag makes
  // sure that only one of them ends the interaction.
  if (!wheelRotating) {
    return;
  }
  wheelPause->stop();
  wheelRotating = false;
  model->endView3dRotateInteraction();
}

void MapBgfxGlobeHudController::animateNorth() {
  stopNorthAnimation();
  // remainder gives the shorter way round: a yaw of 350 turns by 10 and not by -350, and a yaw of
  // 90 turns by -90.
  northYawDelta = std::remainder(-model->viewGlobeYawDeg(), 360.0);
  if (std::abs(northYawDelta) < 0.01) {
    model->setViewGlobeYawDeg(0.0);
    return;
  }
  // Must be zero before the start, because the first step subtracts it.
  northProgress = 0.0;
  northAnimation->start();
}

void MapBgfxGlobeHudController::applyNorthProgress(double progress) {
  if (globeShown()) {
    // The orbit call takes a relative turn, so only the gain since the last step is applied. With
    // a delta of 10, going from 0.2 to 0.5 turns by 3 degrees.
    model->orbitViewGlobe((progress - northProgress) * northYawDelta, 0.0);
  }
  // Recorded even when nothing was turned, so a later step doesn't make up for the skipped part in
  // one jump.
  northProgress = progress;
}

void MapBgfxGlobeHudController::stopNorthAnimation() {
  if (northAnimation->state() != QAbstractAnimation::Stopped) {
    // An interrupted turn doesn't emit finished, so the yaw stays where it is and doesn't jump to
    // north.
    northAnimation->stop();
  }
}

void MapBgfxGlobeHudController::stopEverything() {
  stopNorthAnimation();
  finishWheelRotation();
  for (QVariantAnimation* animation : sliderAnimations) {
    animation->stop();
  }
  // A drag has no animation whose handler could close its interaction, so the compass and the
  // slider are closed by their own flags. Clearing them makes a late release do nothing.
  if (compassDragging) {
    compassDragging = false;
    model->endView3dRotateInteraction();
  }
  if (activeSlider >= 0) {
    if (rotatingSlider(activeSlider)) {
      model->endView3dRotateInteraction();
    }
    activeSlider = -1;
  }
}

void MapBgfxGlobeHudController::fillHudState(const MapModel& model, QSize viewport, MapBgfxHud::Globe& globe,
                                             const QString& orbitModifierText) {
  const velto::units::UnitPresentationContext& units = velto::units::UnitProfileManager::instance().context;
  const auto length = [&](double metres, bool horizontal) {
    return MapHudLengthUnits::format(metres, units, horizontal);
  };
  globe.yawDeg = model.viewGlobeYawDeg();

  MapBgfxHud::GlobeSlider& height = globe.sliders[0];
  const double g = model.view3dNetworkGroundOffsetM();
  // Undoes sliderValue: 12.5 m gives 125 / 500 = 0.25.
  height.fraction = std::clamp(std::round(10.0 * g) / 500.0, 0.0, 1.0);
  height.topText = length(50.0, false);
  height.bottomText = length(0.0, false);
  height.valueText = length(g, false);
  height.tooltip = QCoreApplication::translate(
                       "MapBgfxGlobeHudController",
                       "Water network height above its real model elevation\n%1 = true elevation\nUp to %2 "
                       "render-only lift to avoid terrain z-fighting\nRight-click: animate back to %1")
                       .arg(height.bottomText, height.topText);

  MapBgfxHud::GlobeSlider& tilt = globe.sliders[1];
  if (tiltIsLook(model)) {
    const double t = std::round(model.viewGlobeLookDepressionDeg());
    // The look range is shifted to start at zero: 45 degrees gives 135 / 180 = 0.75.
    tilt.fraction = std::clamp((t + 90.0) / 180.0, 0.0, 1.0);
    tilt.topText = degrees(90);
    tilt.bottomText = degrees(-90);
    tilt.valueText = degrees(t);
    tilt.tooltip =
        QCoreApplication::translate(
            "MapBgfxGlobeHudController",
            "Free look: view direction\n%1° = straight down\n0° = straight ahead\n%2° = straight "
            "up\nRight-click: animate back to straight ahead\nAn orbit (%3 or middle mouse button) "
            "returns to the 0° to 90° tilt")
            .arg(90)
            .arg(-90)
            .arg(orbitModifierText);
  } else {
    const double p = std::round(model.viewGlobePitchDeg());
    tilt.fraction = std::clamp(p / 90.0, 0.0, 1.0);
    tilt.topText = degrees(90);
    tilt.bottomText = degrees(0);
    tilt.valueText = degrees(p);
    tilt.tooltip =
        QCoreApplication::translate(
            "MapBgfxGlobeHudController",
            "Camera tilt\n%1° = near horizon\n%2° = straight down\nRight-click: animate back to the "
            "default tilt")
            .arg(0)
            .arg(90);
  }

  MapBgfxHud::GlobeSlider& distance = globe.sliders[2];
  const double d = model.viewGlobeDistanceM();
  // The logarithm needs a positive number, so NaN and values out of range are pulled in for the
  // thumb. The text further down still shows the model's own distance.
  const double clamped = std::clamp(std::isnan(d) ? kMinDistanceM : d, kMinDistanceM, kMaxDistanceM);
  // Rounded to the same thousand steps that a drag uses.
  distance.fraction =
      std::round(1000.0 * std::clamp((std::log(clamped) - kLogMinDistance) / kLogDistanceSpan, 0.0, 1.0)) /
      1000.0;
  distance.topText = length(kMaxDistanceM, true);
  distance.bottomText = length(kMinDistanceM, true);
  distance.valueText = length(d, true);
  distance.tooltip = QCoreApplication::translate(
      "MapBgfxGlobeHudController",
      "Distance to focus\nStraight-line orbit radius to the globe point under the "
      "crosshair\nThe logarithmic slider spans the full Globe zoom range\nRight-click: animate "
      "back to the full-globe default distance");

  MapBgfxHud::GlobeSlider& exaggeration = globe.sliders[3];
  const double e = model.view3dVerticalExaggeration();
  // 1.4 gives (14 - 5) / 45 = 0.2.
  exaggeration.fraction = std::clamp((std::round(10.0 * e) - 5.0) / 45.0, 0.0, 1.0);
  exaggeration.topText = QStringLiteral("%1×").arg(5.0, 0, 'f', 0);
  exaggeration.bottomText = QStringLiteral("%1×").arg(0.5, 0, 'f', 1);
  exaggeration.valueText = QStringLiteral("%1×").arg(e, 0, 'f', 1);
  exaggeration.tooltip = QCoreApplication::translate(
      "MapBgfxGlobeHudController",
      "Vertical exaggeration\nScales terrain relief and water-network elevation "
      "differences together\n1.0× = true vertical scale\nThe separate network-height "
      "control remains a render-only lift\nRight-click: animate back to 1.0×");

  MapBgfxHud::ScaleBar& bar = globe.scaleBar;
  // Cleared first, so the early return below leaves no bar from an earlier frame.
  bar = MapBgfxHud::ScaleBar{};
  const double pitch = std::min(std::max(model.viewGlobeMinPitchDeg(), model.viewGlobePitchDeg()), 90.0) *
                       3.14159265358979323846 / 180.0;
  const double eyeDistance = std::max(d, kMinDistanceM);
  // The collision lift raises the eye, so it is added to the vertical part only. Looking straight
  // down from 1000 m with a lift of 50 m, the eye is 1050 m away.
  const double n = std::hypot(eyeDistance * std::cos(pitch),
                              eyeDistance * std::sin(pitch) + model.viewGlobeCameraCollisionLiftM());
  // Ground length covered by the longest bar. At 1000 m with a viewport 800 pixels high, the view
  // spans about 828.4 m, or 1.036 m per pixel, so 104 pixels cover about 107.7 m. The height is at
  // least 1 to avoid dividing by zero.
  const double s = kTanHalfFov * 2.0 * n / std::max(1, viewport.height()) * kScaleSpanPx;
  if (!(s > 0.0) || !std::isfinite(s)) {
    return;
  }
  const MapScaleDistance chosen = MapScaleDistance::forMaximumDistance(s, units);
  if (chosen.metres > 0.0) {
    bar.valid = true;
    // Shrinks the bar to the chosen length: 100 m out of 107.7 m would be about 96.6 pixels.
    bar.pixels = chosen.metres * kScaleSpanPx / s;
    bar.text = chosen.label;
  }
}

}  // namespace velto::map
