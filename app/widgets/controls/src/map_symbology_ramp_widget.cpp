/*
 * Paints a colour ramp with ticks and value labels, shows the value and colour under the cursor in
 * a floating swatch, and opens a menu for choosing or flipping the palette. The owner writes
 * descriptor, range, unit symbol and palette directly into the widget and then calls the title,
 * tooltip and repaint methods, since assigning a field refreshes nothing. Painting and hovering
 * share the same ramp rectangle, uniformity test and colour function, so the swatch agrees with
 * what is drawn. A menu choice updates the widget first and then reaches the owner through a
 * handler.
 */
#include <velto/app/widgets/map_symbology_ramp_widget.h>

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/units.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <string>

namespace velto::app {

namespace {

// Ramp geometry in widget pixels. The left inset is applied on the right as well, and the ramp
// ends at y = 20.
constexpr double ramp_left = 7.0;
constexpr double ramp_top = 4.0;
constexpr double ramp_height = 16.0;

QString translated(const char* context, const char* source) {
  return QCoreApplication::translate(context, source);
}

// The names the legend dock gives its three ramps, translated with the map's legend texts.
[[maybe_unused]] constexpr const char* legend_names[] = {
    QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Node"),    QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Link"),
    QT_TRANSLATE_NOOP("MapBgfxLegendContent", "Heatmap"), QT_TRANSLATE_NOOP("LiveUiText", "Node Legend"),
    QT_TRANSLATE_NOOP("LiveUiText", "Link Legend"),       QT_TRANSLATE_NOOP("LiveUiText", "Heatmap Overlay")};

QIcon paletteIcon(velto::app::NetworkSymbologyPalette palette) {
  QPixmap pixmap(112, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, 112, 0);
  const velto::app::NetworkSymbologyPaletteStops& stops = networkSymbologyPaletteColors(palette);
  // Seven stops at sixths of the width, the same spacing paintEvent uses for the ramp.
  for (int k = 0; k < 7; ++k) {
    gradient.setColorAt(k / 6.0, stops[std::size_t(k)]);
  }
  painter.fillRect(pixmap.rect(), gradient);
  painter.setPen(QColor(0, 0, 0, 120));
  // A one pixel outline reaches one pixel beyond the given size, so 111 by 15 covers the edge of
  // the 112 by 16 pixmap.
  painter.drawRect(0, 0, 111, 15);
  return QIcon(pixmap);
}

}  // namespace

MapSymbologyHoverSwatch::MapSymbologyHoverSwatch(QWidget* parent) : QWidget(parent) {}

MapSymbologyHoverSwatch::~MapSymbologyHoverSwatch() = default;

void MapSymbologyHoverSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Current, QPalette::Mid), 1));
  painter.setBrush(color);
  // The half pixel offset centres the one pixel border on whole pixels, which keeps it sharp under
  // antialiasing.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4, 4);
  QFont font = painter.font();
  font.setWeight(QFont::Weight(700));
  font.setPointSizeF(font.pointSizeF() + 1);
  painter.setFont(font);
  const QRectF textRect(QPointF(4, 2), QPointF(width() - 5, height() - 3));
  painter.setPen(QColor(0, 0, 0, 180));  // a shadow keeps white text readable on light colours
  painter.drawText(textRect.translated(1, 1), Qt::AlignCenter, text);
  painter.setPen(Qt::white);
  painter.drawText(textRect, Qt::AlignCenter, text);
}

MapSymbologyRampWidget::MapSymbologyRampWidget(QWidget* host, GroupBoxCollapsible* box, const char* name,
                                               const char* title)
    : QWidget(box), groupBox(box), legendName(name), legendTitle(title), hoverHost(host) {
  if (hoverHost != nullptr) {
    // The swatch belongs to the host, so it is not clipped to the ramp or its box. It ignores the
    // mouse, as it would otherwise take move events from the ramp beneath it and flicker.
    hoverSwatch = new MapSymbologyHoverSwatch(hoverHost);
    hoverSwatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverSwatch->setAttribute(Qt::WA_NoSystemBackground);
    hoverSwatch->setFixedSize(96, 52);
    hoverSwatch->hide();
  }
  setMouseTracking(true);
  // Title and tooltip hold finished translated strings and must be rebuilt when the bound text is
  // refreshed, whereas the painted texts are looked up on each repaint.
  velto::app::LiveUiText::bind(this, [this] {
    refreshTitle();
    updateToolTip();
    update();
  });
  setFixedHeight(54);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

MapSymbologyRampWidget::~MapSymbologyRampWidget() {
  // As a child of the host, the swatch would outlive the ramp if it were not deleted here. Without
  // a host there is none, and deleting null does nothing.
  delete hoverSwatch.data();
}

QRectF MapSymbologyRampWidget::rampRect() const {
  return {ramp_left, ramp_top, width() - 2.0 * ramp_left, ramp_height};
}

// Tests whether the two ends are equal to about one part in 10^12. Adding 1 makes the relative
// test usable at zero: for 0 and 1e-13 the scaled difference is about 0.1, below 1, so they count
// as uniform; for 0 and 0.001 it is 1e9, so they do not.
bool MapSymbologyRampWidget::isUniform(double minimum, double maximum) {
  const double low = minimum + 1.0;
  const double high = maximum + 1.0;
  return std::abs(low - high) * 1e12 <= std::min(std::abs(low), std::abs(high));
}

// Formats with about three significant digits in the current locale: 12.345 has power 1, hence one
// decimal, and gives 12.3, while 0.05 gives 0.0500. Powers outside -2 to 2 use exponent form, so
// 12345 becomes 1.23e+04 in a locale with a decimal point.
QString MapSymbologyRampWidget::formatValue(double value) {
  const QLocale locale;
  if (!std::isfinite(value)) {
    return QStringLiteral("\u2014");
  }
  // Zero is handled first because its logarithm is minus infinity and cannot be turned into a
  // power.
  if (value == 0.0) {
    return locale.toString(value, 'f', 2);
  }
  const int power = static_cast<int>(std::floor(std::log10(std::abs(value))));
  if (power >= -2 && power <= 2) {
    const int decimals = 2 - power;
    const double scale = std::pow(10.0, decimals);
    // Rounding can carry into a fourth digit: 999.7 has power 2 and rounds to 1000, so it falls
    // through to exponent form.
    if (std::abs(std::round(value * scale) / scale) < 1000.0) {
      return locale.toString(value, 'f', decimals);
    }
  }
  return locale.toString(value, 'e', 2);
}

// Without a descriptor the box shows the plain legend title; with one it shows name, metric label
// and, if present, the unit in brackets. Replacing all placeholders in one arg call keeps a
// percent sign inside a text from being read as a placeholder.
void MapSymbologyRampWidget::refreshTitle() {
  if (groupBox == nullptr) {
    return;
  }
  if (descriptor == nullptr) {
    groupBox->setTitle(translated("LiveUiText", legendTitle));
    return;
  }
  const QString name = translated("MapBgfxLegendContent", legendName);
  const QString label = translated("LiveUiText", descriptor->label);
  groupBox->setTitle(unitSymbol.isEmpty() ? QStringLiteral("%1 \u00B7 %2").arg(name, label)
                                          : QStringLiteral("%1 \u00B7 %2 [%3]").arg(name, label, unitSymbol));
}

void MapSymbologyRampWidget::updateToolTip() {
  // The space is part of the unit text, so values without a unit get no trailing blank.
  const QString unit = unitSymbol.isEmpty() ? QString() : QStringLiteral(" %1").arg(unitSymbol);
  const QString name = networkSymbologyPaletteName(palette);
  const QString colors =
      flipped ? QCoreApplication::translate("MapSymbologyRampWidget", "%1 \u00B7 flipped").arg(name) : name;
  setToolTip(QCoreApplication::translate("MapSymbologyRampWidget",
                                         "Minimum: %1%3\nMaximum: %2%3\nColors: %4\nClick to choose colors")
                 .arg(formatValue(rangeMinimum), formatValue(rangeMaximum), unit, colors));
}

void MapSymbologyRampWidget::hideHoverSwatch() {
  if (hoverSwatch) {
    hoverSwatch->hide();
  }
}

// Places the swatch in host coordinates for a position from 0 to 1 along the ramp. With a range of
// 10 to 30, position 0.25 shows 15. Flipping affects only the colour, not the value.
void MapSymbologyRampWidget::showHoverSwatch(double position, bool uniform) {
  if (hoverHost == nullptr || !hoverSwatch) {
    return;
  }
  const double rampWidth = rampRect().width();
  const QPoint anchor =
      mapTo(hoverHost, QPoint(static_cast<int>(std::round(ramp_left + position * rampWidth)), int(ramp_top)));
  const int swatchWidth = hoverSwatch->width();
  // The swatch is 52 high and keeps a gap of 4, so an anchor at y = 50 gives -6 and it goes below,
  // to 70. The 20 there is the ramp height plus the same gap.
  int y = anchor.y() - hoverSwatch->height() - 4;
  if (y < 2) {
    y = anchor.y() + 20;  // no room above: below the ramp
  }
  const int maxX = hoverHost->width() - swatchWidth - 2;
  // std::clamp needs its lower bound not to exceed the upper one, so a narrow host gets x = 2
  // directly. In a host 380 wide, an anchor at 350 would give 302 and is held to 282.
  const int x = maxX <= 2 ? 2 : std::clamp(anchor.x() - swatchWidth / 2, 2, maxX);
  const double value = uniform ? rangeMinimum : rangeMinimum + (rangeMaximum - rangeMinimum) * position;
  hoverSwatch->color = networkSymbologyInterpolatedRampColor(uniform ? 0.5 : position, palette, flipped);
  hoverSwatch->text = formatValue(value);
  hoverSwatch->update();
  hoverSwatch->move(x, y);
  hoverSwatch->show();
  hoverSwatch->raise();
}

// Returns the largest of 7, 5 and 3 ticks whose labels fit without crowding. For a ramp of 300,
// labels of 40 and a gap of 6, seven ticks fail because the second label starts at 30, before the
// first ends. With five it starts at 55 and the last at 260, 15 after its neighbour, so 5 is
// returned. Three is the minimum even when its labels do not fit.
int MapSymbologyRampWidget::fittingTickCount(double rampWidth, const QFontMetricsF& metrics) const {
  const double minGap = std::max(metrics.horizontalAdvance(QStringLiteral("  ")), 6.0);
  for (const int n : {7, 5, 3}) {
    bool fits = true;
    double previousRight = -minGap;
    for (int k = 0; k < n && fits; ++k) {
      const double t = double(k) / (n - 1);
      const double extent =
          metrics.horizontalAdvance(formatValue(rangeMinimum + (rangeMaximum - rangeMinimum) * t)) + 2.0;
      // The outer labels are aligned inward to the ramp ends and the inner ones are centred on
      // their ticks. drawTicksAndLabels places them by the same rule, so the two must change
      // together.
      if (k == 0) {
        fits = extent <= rampWidth;
        previousRight = extent;
      } else if (k == n - 1) {
        fits = rampWidth - extent >= 0.0 && (rampWidth - extent) - previousRight >= minGap;
      } else {
        const double left = t * rampWidth - extent / 2.0;
        const double right = t * rampWidth + extent / 2.0;
        fits = left >= 0.0 && right <= rampWidth && left - previousRight >= minGap;
        previousRight = right;
      }
    }
    if (fits) {
      return n;
    }
  }
  return 3;
}

void MapSymbologyRampWidget::drawTicksAndLabels(QPainter& painter, const QRectF& ramp,
                                                const QColor& textColor, bool uniform) {
  painter.setPen(textColor);
  QFont font = painter.font();
  font.setPointSizeF(std::max(font.pointSizeF() - 3.0, 6.0));
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // Everything hangs below the ramp: ticks run from 22 to 26 and, in the widget's 54 pixels,
  // labels have from 28 to 52.
  const double tickTop = ramp.y() + ramp.height() + 2.0;
  const double tickBottom = tickTop + 4.0;
  const double rampWidth = ramp.width();
  const bool finite = std::isfinite(rangeMinimum) && std::isfinite(rangeMaximum);
  // A uniform range keeps seven ticks, since its single centred label cannot collide with another.
  const int n = finite && !uniform ? fittingTickCount(rampWidth, metrics) : 7;
  for (int k = 0; k < n; ++k) {
    const double x = ramp.x() + double(k) / (n - 1) * rampWidth;
    painter.drawLine(QPointF(x, tickTop), QPointF(x, tickBottom));
  }
  const QRectF labels(ramp.x(), tickBottom + 2.0, rampWidth, height() - tickBottom - 4.0);
  if (uniform) {
    painter.drawText(labels, Qt::AlignHCenter | Qt::AlignTop,
                     QCoreApplication::translate("MapSymbologyRampWidget", "%1 \u00B7 uniform")
                         .arg(formatValue(rangeMinimum)));
    return;
  }
  for (int k = 0; k < n; ++k) {
    const double t = double(k) / (n - 1);
    const QString text = formatValue(rangeMinimum + (rangeMaximum - rangeMinimum) * t);
    const double extent = metrics.horizontalAdvance(text) + 2.0;
    if (k == 0) {
      painter.drawText(QRectF(ramp.x(), labels.y(), extent, labels.height()), Qt::AlignLeft | Qt::AlignTop,
                       text);
    } else if (k == n - 1) {
      painter.drawText(QRectF(ramp.x() + rampWidth - extent, labels.y(), extent, labels.height()),
                       Qt::AlignRight | Qt::AlignTop, text);
    } else {
      painter.drawText(QRectF(ramp.x() + t * rampWidth - extent / 2.0, labels.y(), extent, labels.height()),
                       Qt::AlignHCenter | Qt::AlignTop, text);
    }
  }
}

void MapSymbologyRampWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Qualified because the member called palette, which holds the symbology choice, hides the
  // widget method.
  const QPalette& colors = QWidget::palette();
  painter.setPen(QPen(colors.color(QPalette::Current, QPalette::Mid), 1));
  const QRectF ramp = rampRect();
  const QColor textColor = colors.color(QPalette::Current, QPalette::Text);
  // Infinite or undefined ends would spoil the tick and label arithmetic, so a neutral bar with a
  // message is drawn instead.
  if (!std::isfinite(rangeMinimum) || !std::isfinite(rangeMaximum)) {
    painter.setBrush(colors.color(QPalette::Current, QPalette::AlternateBase));
    painter.drawRoundedRect(ramp, 4, 4);
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter,
                     QCoreApplication::translate("MapSymbologyRampWidget", "No finite values"));
    return;
  }
  const bool uniform = isUniform(rangeMinimum, rangeMaximum);
  if (uniform) {
    // A uniform range has no gradient to show; the middle colour is used, as in the hover swatch.
    painter.setBrush(networkSymbologyInterpolatedRampColor(0.5, palette, flipped));
  } else {
    QLinearGradient gradient(ramp_left, ramp_top, ramp_left + ramp.width(), ramp_top);
    for (int i = 0; i <= 6; ++i) {
      gradient.setColorAt(i / 6.0, networkSymbologyInterpolatedRampColor(i / 6.0, palette, flipped));
    }
    painter.setBrush(gradient);
  }
  painter.drawRoundedRect(ramp, 4, 4);
  drawTicksAndLabels(painter, ramp, textColor, uniform);
}

void MapSymbologyRampWidget::mouseMoveEvent(QMouseEvent* event) {
  const QRectF ramp = rampRect();
  const QPointF at = event->position();
  if (std::isfinite(rangeMinimum) && std::isfinite(rangeMaximum) && ramp.contains(at)) {
    // An empty rectangle contains no point, so the division is not reached with a ramp width of 0.
    const double position = std::clamp((at.x() - ramp_left) / ramp.width(), 0.0, 1.0);
    showHoverSwatch(position, isUniform(rangeMinimum, rangeMaximum));
    setCursor(Qt::CrossCursor);
  } else {
    hideHoverSwatch();
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void MapSymbologyRampWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rampRect().contains(event->position())) {
    // Hidden before the menu opens, as the cursor then moves over the menu and the ramp may get no
    // further move events.
    hideHoverSwatch();
    showPaletteMenu();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void MapSymbologyRampWidget::leaveEvent(QEvent* event) {
  hideHoverSwatch();
  unsetCursor();
  QWidget::leaveEvent(event);
}

// The swatch is not a child of this widget, so it would stay on screen when the group collapses
// unless it is hidden here.
void MapSymbologyRampWidget::hideEvent(QHideEvent* event) {
  hideHoverSwatch();
  QWidget::hideEvent(event);
}

// Applies a choice from the menu. The handler is called even if nothing changed, so the owner must
// accept a repeated selection.
void MapSymbologyRampWidget::choosePalette(velto::app::NetworkSymbologyPalette chosen, bool chosenFlipped,
                                           bool alwaysApply) {
  if (alwaysApply || chosen != palette || chosenFlipped != flipped) {
    palette = chosen;
    flipped = chosenFlipped;
    hideHoverSwatch();
    updateToolTip();
    update();
  }
  if (paletteSelectedHandler) {
    paletteSelectedHandler(chosen, chosenFlipped);
  }
}

void MapSymbologyRampWidget::showPaletteMenu() {
  auto* menu = new QMenu(this);
  // The menu is opened without blocking, so it has to live on the heap and delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QFontMetrics metrics(menu->font());
  int nameWidth = 0;
  // The widest palette name sets the width of the name column, so the buttons line up across rows.
  for (int p = 0; p < networkSymbologyPaletteCount; ++p) {
    nameWidth = std::max(nameWidth, metrics.horizontalAdvance(networkSymbologyPaletteName(
                                        static_cast<velto::app::NetworkSymbologyPalette>(p))));
  }
  nameWidth += 8;
  menu->addSection(QCoreApplication::translate("MapSymbologyRampWidget", "Sequential"));
  const velto::app::NetworkSymbologyPalette order[] = {
      velto::app::NetworkSymbologyPalette::Viridis, velto::app::NetworkSymbologyPalette::Cividis,
      velto::app::NetworkSymbologyPalette::Plasma,  velto::app::NetworkSymbologyPalette::Inferno,
      velto::app::NetworkSymbologyPalette::Magma,   velto::app::NetworkSymbologyPalette::Batlow,
      velto::app::NetworkSymbologyPalette::Turbo,   velto::app::NetworkSymbologyPalette::CoolWarm,
      velto::app::NetworkSymbologyPalette::RedBlue};
  for (const velto::app::NetworkSymbologyPalette p : order) {
    // CoolWarm opens the second section, so diverging palettes must follow it in the array and
    // sequential ones must come before it.
    if (p == velto::app::NetworkSymbologyPalette::CoolWarm) {
      menu->addSection(QCoreApplication::translate("MapSymbologyRampWidget", "Diverging"));
    }
    const QString name = networkSymbologyPaletteName(p);
    auto* row = new QWidget(menu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(8);
    auto* label = new QLabel(name, row);
    label->setFixedWidth(nameWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addStretch();
    auto* swatch = new QToolButton(row);
    // The name is built from the enum number and so does not depend on the language.
    swatch->setObjectName(QStringLiteral("velto_palette_swatch_%1").arg(int(p)));
    swatch->setIcon(paletteIcon(p));
    swatch->setIconSize(QSize(112, 16));
    swatch->setCheckable(true);
    swatch->setChecked(p == palette);
    swatch->setFixedSize(124, 26);
    swatch->setToolTip(QCoreApplication::translate("MapSymbologyRampWidget", "Use %1 colors").arg(name));
    layout->addWidget(swatch);
    auto* flip = new QToolButton(row);
    flip->setObjectName(QStringLiteral("velto_palette_flip_%1").arg(int(p)));
    flip->setText(QCoreApplication::translate("MapSymbologyRampWidget", "Flip"));
    flip->setCheckable(true);
    flip->setChecked(p == palette && flipped);
    flip->setFixedHeight(26);
    flip->setToolTip(QCoreApplication::translate("MapSymbologyRampWidget", "Flip color direction"));
    layout->addWidget(flip);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(row);
    menu->addAction(action);
    connect(swatch, &QToolButton::clicked, menu, [this, menu, p] {
      // Clicking a button inside a widget action does not close the menu, so it is closed by hand.
      // Its deletion is deferred to the event loop, so the captured values are still valid on the
      // next line.
      menu->close();
      // Picking a swatch selects the unflipped direction, so clicking the current palette while it
      // is flipped turns it back.
      choosePalette(p, false, false);
    });
    connect(flip, &QToolButton::clicked, menu, [this, menu, p] {
      menu->close();
      // Flip reverses the palette in use, but on another row it selects that palette already
      // flipped.
      choosePalette(p, p == palette ? !flipped : true, true);
    });
  }
  menu->addSeparator();
  QAction* reset = menu->addAction(QCoreApplication::translate("MapSymbologyRampWidget", "Reset"));
  reset->setObjectName(QStringLiteral("velto_palette_reset"));
  reset->setToolTip(
      QCoreApplication::translate("MapSymbologyRampWidget", "Reset colors to the default palette"));
  connect(reset, &QAction::triggered, this, [this] { choosePalette(defaultPalette, defaultFlipped, false); });
  // Opens 4 pixels below the ramp, whose lower edge is at y = 20.
  menu->popup(mapToGlobal(QPoint(0, 24)));
}

}  // namespace velto::app
