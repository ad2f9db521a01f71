#pragma once

// Gives the globe HUD's sliders, compass and wheel their meaning on the map model: slider
// fractions to camera and network values, animated resets and turn to north, compass drags and
// wheel notches to yaw, each rotation bracketed by the model's rotate-interaction calls; and the
// per-frame slider texts and globe scale bar from the model. Every timed step, the end of a wheel
// rotation included, runs on Qt's animation clock, so a test steps them with an animation driver
// of its own instead of waiting.

#include <velto/map/map_bgfx_hud.h>

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantAnimation>

#include <array>

namespace velto::map {

class MapModel;

class MapBgfxGlobeHudController : public QObject {
  Q_OBJECT

public:
  static constexpr int kSliderResetMs = 240;
  static constexpr int kNorthMs = 280;
  static constexpr int kWheelMs = 350;
  static constexpr double kDegreesPerNotch = 5.0;
  static constexpr double kResetDistanceM = 11810260.0;

  MapBgfxGlobeHudController(MapModel* model, QObject* parent = nullptr);
  ~MapBgfxGlobeHudController() override;

  void handleCommand(const MapBgfxHud::Command& command);
  // orbitModifierText names the hold modifier that orbits (the free-look tooltip shows it); the
  // host reads it from the shortcut registry.
  static void fillHudState(const MapModel& model, QSize viewport, MapBgfxHud::Globe& globe,
                           const QString& orbitModifierText = QString());

  // The value slider `index` sets for a fraction in the model's current camera mode.
  static double sliderValue(const MapModel& model, int index, double fraction);

  void setSliderFraction(int index, double fraction);
  void resetSlider(int index);
  void compassPressed();
  void compassDragged(double dx);
  void compassReleased(bool turnToNorth);
  void compassWheel(double notches);
  void animateNorth();
  void stopNorthAnimation();
  void finishWheelRotation();
  void stopEverything();
  bool globeShown() const;

private:
  void applySliderValue(int index, double value);
  double sliderModelValue(int index) const;
  void applyNorthProgress(double progress);

  MapModel* model;
  std::array<QVariantAnimation*, 4> sliderAnimations{};
  QVariantAnimation* northAnimation = nullptr;
  double northYawDelta = 0.0;
  double northProgress = 0.0;
  int activeSlider = -1;
  bool compassDragging = false;
  double compassDragRemainder = 0.0;
  // Runs for kWheelMs after each notch; its end closes the wheel's rotation.
  QVariantAnimation* wheelPause = nullptr;
  bool wheelRotating = false;
};

}  // namespace velto::map
