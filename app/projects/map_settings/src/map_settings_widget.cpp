/*
 * Builds the scrolling Maps settings page and looks after its navigation and performance groups;
 * the provider table and the cascade group are further methods of the same class. Controls start
 * from the stored GUI configuration, and their change signals lead to save methods that read the
 * controls again and report the outcome in the group's status line. Navigation changes take effect
 * at once but are stored after a 400 ms pause, terrain detail waits for the same pause, and an
 * antialiasing choice is stored immediately. Status lines remember their untranslated source,
 * which lets a language change rewrite them in place.
 */
#include "velto/app/projects/map_settings_widget.h"

#include <velto/app/gui_configuration.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/slider_number_control.h>
#include <velto/map_server/gui_map_provider_catalog.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace velto::app {
namespace {

constexpr const char* kStatusContext = "MapSettingsWidget";
// Shared with the provider code, which spells the same property name in its own constant;
// retranslateStatus works on both files' labels only while the two agree.
constexpr const char* kSourceProperty = "veltoLocalizedSource";
constexpr int kSaveDelayMs = 400;
constexpr std::array<int, 5> kAntialiasingSamples{0, 2, 4, 8, 16};
// Must be one of kAntialiasingSamples. Otherwise the fallback lookup in buildPerformanceSection
// finds nothing and the combo box starts with no selection.
constexpr int kDefaultAntialiasingSamples = 4;

const char* const kSaved = QT_TRANSLATE_NOOP("MapSettingsWidget", "Saved.");
const char* const kNavigationFailed =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Failed to save map control settings.");
const char* const kPerformanceFailed =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Failed to save map performance settings.");

QString liveText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// An explanatory paragraph: italic, wrapped, in the active language.
QLabel* helpLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  // Captures the bare pointer, so `text` has to live as long as the label; the callers pass string
  // literals.
  velto::app::LiveUiText::bind(label, [label, text] { label->setText(liveText(text)); });
  return label;
}

QGroupBox* liveGroupBox(const char* title, QWidget* parent) {
  auto* box = new QGroupBox(parent);
  velto::app::LiveUiText::bind(box, [box, title] { box->setTitle(liveText(title)); });
  return box;
}

// Returned without a parent; finishGroup hands it to the group's layout, which then owns it.
QFormLayout* settingsForm() {
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
  return form;
}

// The limits and display of one slider control. The number box and the slider have separate steps:
// for the sensitivities, 0.05 and 0.01.
struct SensitivityRange {
  double minimum;
  double maximum;
  double singleStep;
  double sliderStep;
  int decimals;
  const char* suffix;
};

// The limits are set before the value, so the starting value is measured against this range and
// not the control's initial one. Callers connect valueChanged afterwards, so setting up a control
// does not trigger a save.
SliderNumberControl* numberControl(const SensitivityRange& range, double value, QWidget* parent) {
  auto* control = new SliderNumberControl(parent);
  control->setRange(range.minimum, range.maximum);
  control->setSingleStep(range.singleStep);
  control->setDecimals(range.decimals);
  control->setSliderStep(range.sliderStep);
  control->setSuffix(QString::fromLatin1(range.suffix));
  control->setValue(value);
  return control;
}

constexpr SensitivityRange kSensitivityRange{0.1, 1.5, 0.05, 0.01, 2, "x"};
// Step 1 and no decimals leave the whole levels 0, 1, 2 and 3, which savePerformanceSettingsNow
// stores as an integer.
constexpr SensitivityRange kTerrainRange{0.0, 3.0, 1.0, 1.0, 0, ""};

// What closes every group: its status line and its "Restore Defaults" button under the form.
struct GroupFooter {
  QLabel* status;
  QPushButton* restore;
};

// Adds the box to the layout of `parent`, which must exist by then. The status label and button
// are returned because each group connects them to its own methods.
GroupFooter finishGroup(QGroupBox* box, QVBoxLayout* layout, QFormLayout* form, QWidget* parent) {
  layout->addLayout(form);
  auto* status = new QLabel(box);
  status->setWordWrap(true);
  layout->addWidget(status);
  auto* restore =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Restore Defaults"), box);
  layout->addWidget(restore, 0, Qt::AlignLeft);
  parent->layout()->addWidget(box);
  return {status, restore};
}

QTimer* saveTimer(QObject* parent) {
  auto* timer = new QTimer(parent);
  // Single shot, so each start() during a drag pushes the save back and one write follows 400 ms
  // after the last change.
  timer->setSingleShot(true);
  timer->setInterval(kSaveDelayMs);
  return timer;
}

void retranslateStatus(QLabel* label) {
  const QByteArray source = label->property(kSourceProperty).toByteArray();
  // An empty property means the text has no translatable source, as with an error message from the
  // provider catalogue, or that no status was shown yet. Such a label is left as it is.
  if (!source.isEmpty()) {
    label->setText(QCoreApplication::translate(kStatusContext, source.constData()));
  }
}

}  // namespace

// Uses the shared catalogue. It is dereferenced here, so it must already exist when the page is
// created.
MapSettingsWidget::MapSettingsWidget(QWidget* parent)
    : MapSettingsWidget(*map_server::mapProviderCatalog(), parent) {}

// The catalogue is held by reference and must outlive the widget. The two callers' parameters
// differ so that a catalogue and a cascade action can also be supplied from outside.
MapSettingsWidget::MapSettingsWidget(map::MapProviderCatalog& providerCatalog, QWidget* parent,
                                     std::function<bool(QString* error)> applyCascade)
    : QWidget(parent), catalog(providerCatalog), reloadCascade(std::move(applyCascade)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);

  auto* content = new QWidget(scroll);
  // Created before the build methods run, because each group appends itself through
  // content->layout(). The order of those calls is the order of the groups on the page.
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(20);
  auto* title =
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Map Settings"), content);
  title->setObjectName(QStringLiteral("mapSettingsTitle"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 2.0);
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  column->addWidget(title);

  buildNavigationSection(content);
  buildPerformanceSection(content);
  buildServerSection(content);
  buildEmbeddedCascadeSection(content);
  column->addStretch(1);
  scroll->setWidget(content);
}

MapSettingsWidget::~MapSettingsWidget() {
  // Writes out a cascade edit that is still waiting for its timer, which would not fire once the
  // widget is gone.
  flushCascadeSave();
}

// The three sensitivities share one range and one save path: a change to one of them applies and
// stores the whole set.
void MapSettingsWidget::buildNavigationSection(QWidget* parent) {
  auto* box = liveGroupBox(QT_TRANSLATE_NOOP("LiveUiText", "Map Controls"), parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(
      helpLabel(QT_TRANSLATE_NOOP("LiveUiText",
                                  "Adjust map mouse controls. Mouse wheel zoom applies to both 2D "
                                  "and 3D (globe). Defaults: wheel zoom 0.50x, 3D pan 0.80x, 3D "
                                  "orbit 0.80x."),
                box));
  const velto::app::GuiMapNavigationConfiguration& stored = guiConfiguration().mapNavigation;
  auto* form = settingsForm();
  scrollZoomSensitivityControl = numberControl(kSensitivityRange, stored.scrollZoomSensitivity, box);
  mouse3dPanSensitivityControl = numberControl(kSensitivityRange, stored.mouse3dPanSensitivity, box);
  orbit3dSensitivityControl = numberControl(kSensitivityRange, stored.orbit3dSensitivity, box);
  form->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Mouse wheel zoom speed"), box),
      scrollZoomSensitivityControl);
  form->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "3D mouse pan speed"), box),
      mouse3dPanSensitivityControl);
  form->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "3D orbit speed"), box),
      orbit3dSensitivityControl);
  const GroupFooter footer = finishGroup(box, layout, form, parent);
  navigationStatusLabel = footer.status;

  navigationSaveTimer = saveTimer(this);
  connect(navigationSaveTimer, &QTimer::timeout, this, &MapSettingsWidget::saveNavigationSettingsNow);
  // Connected after the controls hold their stored values, so opening the page does not count as a
  // change.
  for (SliderNumberControl* control :
       {scrollZoomSensitivityControl, mouse3dPanSensitivityControl, orbit3dSensitivityControl}) {
    connect(control, &SliderNumberControl::valueChanged, this, &MapSettingsWidget::scheduleNavigationSave);
  }
  connect(footer.restore, &QPushButton::clicked, this, &MapSettingsWidget::restoreNavigationDefaults);
}

void MapSettingsWidget::buildPerformanceSection(QWidget* parent) {
  auto* box = liveGroupBox(QT_TRANSLATE_NOOP("LiveUiText", "Map Performance"), parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(helpLabel(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "These apply immediately to the 3D map renderer and are saved as you change them."),
      box));
  const velto::app::GuiMapPerformanceConfiguration& stored = guiConfiguration().mapPerformance;
  auto* form = settingsForm();
  terrainDetailReductionControl = numberControl(kTerrainRange, stored.terrainDetailReduction, box);
  form->addRow(velto::app::LiveUiText::caption<QLabel>(
                   QT_TRANSLATE_NOOP("LiveUiText", "Terrain detail reduction"), box),
               terrainDetailReductionControl);
  form->addRow(helpLabel(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "0 draws every elevation sample the terrain source provides at the map's level of "
                        "detail: one terrain cell per sample spacing, about 4 px on screen. Each step halves "
                        "the terrain resolution (about 8, 16 and 32 px per cell) and needs a quarter of the "
                        "triangles. Zoomed in past the source's own resolution, every setting shows the full "
                        "source detail, never more."),
      box));
  antialiasingCombo = new QComboBox(box);
  for (const int samples : kAntialiasingSamples) {
    // The sample count is stored as item data and the text is left to the binding below. Lookups
    // and saves use the data, so they do not depend on the language.
    antialiasingCombo->addItem(QString(), samples);
  }
  velto::app::LiveUiText::bind(antialiasingCombo, [combo = antialiasingCombo] {
    for (int i = 0; i < combo->count(); ++i) {
      const int samples = combo->itemData(i).toInt();
      // Only the 0 entry needs translating; 4 becomes "4x MSAA" in every language.
      combo->setItemText(i, samples == 0 ? liveText(QT_TRANSLATE_NOOP("LiveUiText", "Off"))
                                         : QStringLiteral("%1x MSAA").arg(samples));
    }
  });
  const int storedIndex = antialiasingCombo->findData(stored.antialiasingSamples);
  // A stored count that is not offered, such as 6, gives index -1 and selects the default of 4.
  // This only sets the display; nothing is stored until the user changes a setting in the group.
  antialiasingCombo->setCurrentIndex(
      storedIndex >= 0 ? storedIndex : antialiasingCombo->findData(kDefaultAntialiasingSamples));
  form->addRow(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Antialiasing"), box),
               antialiasingCombo);
  form->addRow(
      helpLabel(QT_TRANSLATE_NOOP("LiveUiText",
                                  "Smooths the edges of pipes, symbols, labels and terrain in the map and "
                                  "the project graph. More samples cost more GPU time; a level the "
                                  "graphics card does not support falls back to the highest one it does."),
                box));
  const GroupFooter footer = finishGroup(box, layout, form, parent);
  performanceStatusLabel = footer.status;

  performanceSaveTimer = saveTimer(this);
  connect(performanceSaveTimer, &QTimer::timeout, this, &MapSettingsWidget::savePerformanceSettingsNow);
  connect(terrainDetailReductionControl, &SliderNumberControl::valueChanged, this,
          &MapSettingsWidget::schedulePerformanceSave);
  // Picking an entry is a single finished action, so it is stored without the delay that the
  // slider needs. The connection comes after the initial selection, which would otherwise trigger
  // a save while the page is built.
  connect(antialiasingCombo, &QComboBox::currentIndexChanged, this,
          &MapSettingsWidget::savePerformanceSettingsNow);
  connect(footer.restore, &QPushButton::clicked, this, &MapSettingsWidget::restorePerformanceDefaults);
}

void MapSettingsWidget::scheduleNavigationSave() {
  // The map follows at once; the store waits until the user pauses.
  applyGuiMapNavigationConfiguration({scrollZoomSensitivityControl->value(),
                                      mouse3dPanSensitivityControl->value(),
                                      orbit3dSensitivityControl->value()});
  navigationSaveTimer->start();
}

void MapSettingsWidget::schedulePerformanceSave() {
  // Unlike navigation, nothing is applied here: the new value is handed on when the timer runs
  // out.
  performanceSaveTimer->start();
}

// Reads the controls at the time of saving, so the timer and the restore button can share it
// without passing values.
void MapSettingsWidget::saveNavigationSettingsNow() {
  const bool stored = saveGuiMapNavigationConfiguration({scrollZoomSensitivityControl->value(),
                                                         mouse3dPanSensitivityControl->value(),
                                                         orbit3dSensitivityControl->value()});
  showNavigationStatus(stored ? kSaved : kNavigationFailed, !stored);
}

void MapSettingsWidget::savePerformanceSettingsNow() {
  velto::app::GuiMapPerformanceConfiguration configuration;
  // The control works in doubles. Rounding turns 1.9999 into 2, where a plain cast would cut it to
  // 1.
  configuration.terrainDetailReduction =
      static_cast<int>(std::lround(terrainDetailReductionControl->value()));
  // Saves the item data, not the index: the third entry stores 4, not 2.
  configuration.antialiasingSamples = antialiasingCombo->currentData().toInt();
  const bool stored = saveGuiMapPerformanceConfiguration(configuration);
  showPerformanceStatus(stored ? kSaved : kPerformanceFailed, !stored);
}

void MapSettingsWidget::restoreNavigationDefaults() {
  // A default-constructed configuration supplies the defaults, so they are not repeated here. The
  // help text in buildNavigationSection quotes them in words and must be kept in step by hand.
  const velto::app::GuiMapNavigationConfiguration defaults;
  scrollZoomSensitivityControl->setValue(defaults.scrollZoomSensitivity);
  mouse3dPanSensitivityControl->setValue(defaults.mouse3dPanSensitivity);
  orbit3dSensitivityControl->setValue(defaults.orbit3dSensitivity);
  saveNavigationSettingsNow();
}

void MapSettingsWidget::restorePerformanceDefaults() {
  const velto::app::GuiMapPerformanceConfiguration defaults;
  terrainDetailReductionControl->setValue(defaults.terrainDetailReduction);
  {
    // The combo saves as soon as its index changes. Blocking it leaves the storing to the explicit
    // call below, which covers both settings together.
    const QSignalBlocker blocker(antialiasingCombo);
    antialiasingCombo->setCurrentIndex(antialiasingCombo->findData(defaults.antialiasingSamples));
  }
  savePerformanceSettingsNow();
}

void MapSettingsWidget::showNavigationStatus(const char* source, bool isError) {
  showStatus(navigationStatusLabel, source, isError);
}

void MapSettingsWidget::showPerformanceStatus(const char* source, bool isError) {
  showStatus(performanceStatusLabel, source, isError);
}

void MapSettingsWidget::showStatus(QLabel* label, const char* source, bool isError) {
  // QByteArray copies the text, so the property does not depend on the pointer staying valid. The
  // source must be marked for the "MapSettingsWidget" context.
  label->setProperty(kSourceProperty, QByteArray(source));
  label->setText(QCoreApplication::translate(kStatusContext, source));
  // Taken from the page's palette for successes too, so "Saved." after a failure is not left in
  // red. White text (lightness 255) leads to the pale red for errors, black text (0) to the dark
  // one.
  QColor colour = palette().color(QPalette::Text);
  if (isError) {
    // A light text colour means a dark theme, where the darker red would not read.
    colour = colour.lightness() > 128 ? QColor(255, 120, 120) : QColor(180, 20, 20);
  }
  // Starts from the label's own palette and replaces only the text brush, leaving its other
  // colours alone.
  QPalette labelPalette = label->palette();
  labelPalette.setBrush(QPalette::All, QPalette::WindowText, QBrush(colour));
  label->setPalette(labelPalette);
}

// Handles the texts that were set once in the current language: the cascade profiles, the provider
// rows and the status lines. Captions and help texts are bound through LiveUiText and are not
// touched here.
void MapSettingsWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    reloadCascadeUpstreamProfiles();
    retranslateProviderRows();
    retranslateStatus(cascadeStatusLabel);
    retranslateStatus(providerStatusLabel);
    retranslateStatus(navigationStatusLabel);
    retranslateStatus(performanceStatusLabel);
  }
}

}  // namespace velto::app
