/*
 * Shows the map zoom, the pointer's coordinates, the terrain height and a build label in a footer
 * bar, and reports the user's zoom edits. Incoming zoom and coordinates are parked as pending
 * values, which scheduleDisplay() lets through to the widgets at once or when the throttle period
 * ends. Coordinates then become displayed values, from which the label texts are made again after
 * a change of language. A zoom coming from the map is written with signals blocked, so that it
 * does not leave again as zoomEdited.
 */
#include <velto/app/footer_status_bar.h>

#include <velto/app/shell_timer.h>
#include <velto/units/unit_profile_manager.h>

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace velto::app {

namespace {
// With updates at 0, 30 and 60 ms, the first is shown at once, the second is overwritten while
// pending and the third is shown at 100 ms.
constexpr int kThrottleMs = 100;

// A message longer than the room beside the permanent widgets ends in "…" instead of being cut
// off, and the bar's tool tip holds the whole of it.
class FooterMessageBar : public QStatusBar {
public:
  explicit FooterMessageBar(QWidget* parent) : QStatusBar(parent) {
    // The signal also comes with an empty text when a message goes, which clears the tool tip as
    // well.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) { setToolTip(message); });
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    const QString message = currentMessage();
    if (message.isEmpty()) {
      QStatusBar::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The base class would draw the message unshortened, so it is not called here and the panel
    // and the item frames have to be drawn by hand.
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    // While a message is shown only the permanent widgets (and the size grip) stay visible.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int left = 6;
    int right = width() - 12;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Hidden children take no room and child windows lie outside the bar's layout, so neither
      // may narrow the text.
      if (!child->isVisible() || child->isWindow()) {
        continue;
      }
      if (qobject_cast<QSizeGrip*>(child) == nullptr) {
        QStyleOption frame;
        frame.rect = child->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, child);
      }
      if (rtl) {
        left = std::max(left, child->geometry().right() + 3);
      } else {
        // In a bar 800 pixels wide whose leftmost visible child starts at x = 600, right falls
        // from 788 to 598 and the message gets 598 - 6 = 592 pixels.
        right = std::min(right, child->x() - 2);
      }
    }
    // Children that fill the bar can push one edge past the other; the width then stays at 0
    // instead of going negative.
    const QRect room(left, 0, std::max(0, right - left), height());
    painter.setPen(palette().windowText().color());
    painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(message, Qt::ElideRight, room.width()));
  }
};
}  // namespace

FooterStatusBar::FooterStatusBar(QWidget* parent) : QWidget(parent) {
  zoomEditor = new QDoubleSpinBox(this);
  zoomEditor->setObjectName(QStringLiteral("footerZoom"));
  latitudeLabel = new QLabel(this);
  latitudeLabel->setObjectName(QStringLiteral("footerLatitude"));
  longitudeLabel = new QLabel(this);
  longitudeLabel->setObjectName(QStringLiteral("footerLongitude"));
  heightLabel = new QLabel(this);
  heightLabel->setObjectName(QStringLiteral("footerHeight"));
  utmEastingLabel = new QLabel(this);
  utmEastingLabel->setObjectName(QStringLiteral("footerUtmEasting"));
  utmNorthingLabel = new QLabel(this);
  utmNorthingLabel->setObjectName(QStringLiteral("footerUtmNorthing"));
  buildLabel = new QLabel(this);
  buildLabel->setObjectName(QStringLiteral("footerBuild"));
  statusBar = new FooterMessageBar(this);
  statusLayout = new QHBoxLayout(this);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->addWidget(statusBar);

  zoomEditor->setRange(1, 19);
  zoomEditor->setDecimals(2);
  zoomEditor->setSingleStep(0.1);
  zoomEditor->setPrefix(tr("Zoom: "));
  zoomEditor->setToolTip(tr("Current map zoom level. Type a value or use the arrows/scroll to change it."));
  // With tracking on, typing 15 over 8 would send valueChanged for 1 and again for 15, and
  // zoomEdited would carry both.
  zoomEditor->setKeyboardTracking(false);
  // Range and start value are set before valueChanged is connected below, so building the footer
  // emits no zoomEdited.
  zoomEditor->setValue(1);

  zoomEditor->setMinimumWidth(110);
  latitudeLabel->setMinimumWidth(135);
  longitudeLabel->setMinimumWidth(112);
  heightLabel->setMinimumWidth(115);
  utmEastingLabel->setMinimumWidth(155);
  utmNorthingLabel->setMinimumWidth(100);
  heightLabel->setToolTip(
      tr("Terrain elevation at the map pointer, when a DEM sample is available. Uses the terrain dataset's "
         "vertical "
         "datum; unavailable data is shown as —."));

  for (QWidget* item : std::initializer_list<QWidget*>{zoomEditor, latitudeLabel, longitudeLabel, heightLabel,
                                                       utmEastingLabel, utmNorthingLabel}) {
    statusBar->addWidget(item);
  }
  buildLabel->setText(tr("[VELTO Controller Standalone Build]"));
  statusBar->addPermanentWidget(buildLabel);

  velto::units::UnitProfileManager::instance().context.subscribe(
      this, [this](std::uint64_t) { refreshAltitudeDisplay(); });
  refreshAltitudeDisplay();

  connect(zoomEditor, &QDoubleSpinBox::valueChanged, this, &FooterStatusBar::zoomEdited);
  // The refresh waits until the current event is done, when an editor that is losing focus has
  // really lost it. With `this` as the context, the call is dropped if the footer is destroyed
  // first.
  connect(zoomEditor, &QDoubleSpinBox::editingFinished, this,
          [this] { QTimer::singleShot(0, this, [this] { refreshLocalizedText(); }); });
  throttleTimer = new QtShellTimer(this);
  throttleTimer->setSingleShot(true);
  throttleTimer->setInterval(kThrottleMs);
  connect(throttleTimer, &ShellTimer::timeout, this, &FooterStatusBar::applyPendingDisplay);
}

FooterStatusBar::~FooterStatusBar() = default;

// Takes ownership of the new timer by becoming its parent; null leaves the present timer in place.
// Deleting the old timer also ends its connection to applyPendingDisplay().
void FooterStatusBar::setThrottleTimer(ShellTimer* timer) {
  if (timer == nullptr) {
    return;
  }
  delete throttleTimer;
  throttleTimer = timer;
  timer->setParent(this);
  timer->setSingleShot(true);
  timer->setInterval(kThrottleMs);
  connect(timer, &ShellTimer::timeout, this, &FooterStatusBar::applyPendingDisplay);
}

// A zoom that arrives while the editor has focus is dropped, not kept for later, so it cannot
// overwrite what the user types.
void FooterStatusBar::setMapZoom(double zoom) {
  if (zoomEditor->hasFocus()) {
    return;
  }
  pendingZoom = zoom;
  scheduleDisplay();
}

void FooterStatusBar::setMapCoordinatesWGS84(const velto::model::CoordinateWGS84& position) {
  pendingWgs84 = position;
  scheduleDisplay();
}

void FooterStatusBar::setMapCoordinatesUTM(const velto::map::CoordinateUTM& position) {
  pendingUtm = position;
  scheduleDisplay();
}

void FooterStatusBar::clearMapCoordinates() {
  // The pending values must go too, or a running throttle timer would bring the old position back
  // into the cleared labels. A pending zoom is kept.
  pendingWgs84.reset();
  pendingUtm.reset();
  displayedWgs84.reset();
  displayedAltitude.reset();
  displayedUtm.reset();
  refreshAltitudeDisplay();
  latitudeLabel->clear();
  longitudeLabel->clear();
  utmEastingLabel->clear();
  utmNorthingLabel->clear();
}

void FooterStatusBar::scheduleDisplay() {
  if (throttleTimer->isActive()) {
    return;  // shown when the period ends
  }
  applyPendingDisplay();
  // Started only here, not on timeout: the first update after a finished period is again shown
  // without delay.
  throttleTimer->start();
}

void FooterStatusBar::applyPendingDisplay() {
  if (pendingZoom) {
    const double zoom = *pendingZoom;
    pendingZoom.reset();
    // Focus may have arrived since setMapZoom() checked it. The pending zoom is already reset, so
    // in that case it is discarded.
    if (!zoomEditor->hasFocus()) {
      const bool blocked = zoomEditor->blockSignals(true);
      zoomEditor->setValue(zoom);
      zoomEditor->blockSignals(blocked);
    }
  }
  if (pendingWgs84) {
    displayedWgs84 = *pendingWgs84;
    displayedAltitude = pendingWgs84->altitude_m;
    pendingWgs84.reset();
    refreshAltitudeDisplay();
    refreshCoordinateText();
  }
  if (pendingUtm) {
    displayedUtm = *pendingUtm;
    pendingUtm.reset();
    refreshCoordinateText();
  }
}

void FooterStatusBar::refreshCoordinateText() {
  // A kind of position without a displayed value leaves its labels untouched;
  // clearMapCoordinates() empties them itself.
  if (displayedWgs84) {
    latitudeLabel->setText(tr("WGS 84 Lat: %1").arg(QString::number(displayedWgs84->latitude_deg, 'f', 5)));
    longitudeLabel->setText(tr("Lon: %1").arg(QString::number(displayedWgs84->longitude_deg, 'f', 5)));
  }
  if (displayedUtm) {
    const QString hemisphere = displayedUtm->northernHemisphere ? QStringLiteral("N") : QStringLiteral("S");
    // Zone 0 selects the polar grid, which has no zone number: zone 33 in the north gives "UTM
    // 33N", zone 0 in the south gives "UPS S".
    const QString zone = displayedUtm->zone == 0
                             ? QStringLiteral("UPS ") + hemisphere
                             : QStringLiteral("UTM %1%2").arg(displayedUtm->zone).arg(hemisphere);
    utmEastingLabel->setText(tr("%1 E: %2 m").arg(zone, QString::number(displayedUtm->easting, 'f', 2)));
    utmNorthingLabel->setText(tr("N: %1 m").arg(QString::number(displayedUtm->northing, 'f', 2)));
  }
}

// Formats from the stored altitude, not from the label, so the subscription to the unit context
// needs no more than this call when the units change.
void FooterStatusBar::refreshAltitudeDisplay() {
  const velto::units::NumericFormatPolicy policy{velto::units::NumericNotation::Fixed, 2, false, true};
  heightLabel->setText(tr("Height: ") +
                       velto::units::GeographicAltitudePresentation::format(
                           velto::units::UnitProfileManager::instance().context, displayedAltitude, policy));
}

void FooterStatusBar::refreshLocalizedText() {
  // Setting the prefix rewrites the editor's text and would disturb an edit in progress. The call
  // made after editingFinished catches up on a prefix skipped here.
  if (!zoomEditor->hasFocus()) {
    const bool blocked = zoomEditor->blockSignals(true);
    zoomEditor->setPrefix(tr("Zoom: "));
    zoomEditor->blockSignals(blocked);
  }
  zoomEditor->setToolTip(tr("Current map zoom level. Type a value or use the arrows/scroll to change it."));
  heightLabel->setToolTip(
      tr("Terrain elevation at the map pointer, when a DEM sample is available. Uses the terrain dataset's "
         "vertical "
         "datum; unavailable data is shown as —."));
  buildLabel->setText(tr("[VELTO Controller Standalone Build]"));
  refreshAltitudeDisplay();
  refreshCoordinateText();
}

void FooterStatusBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    refreshLocalizedText();
  }
}

}  // namespace velto::app
