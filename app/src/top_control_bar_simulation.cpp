// The tool bar's centre section: unit profile button, analysis and headloss selectors with the
// simulation settings window, run button, statistics and settings buttons, time-point navigator
// and playback.

#include <velto/app/top_control_bar.h>

#include "top_control_bar_support.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/shell_timer.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/simulation_stop_text.h>
#include <velto/app/unit_profile_menu.h>
#include <velto/app/widgets/combo_checkboxes.h>
#include <velto/model/network_hydraulic.h>
#include <velto/units/unit_profile_manager.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto::app {

using velto::model::HydraulicHeadlossFormula;
using velto::simulation::HydraulicSimulationDiagnosticSeverity;
using velto::simulation::HydraulicSimulationResultTimeline;
using velto::simulation::HydraulicSimulationResultValidity;
using velto::simulation::WaterQualityAnalysisType;

namespace {

// One entry of the quality selector: the text is shown untranslated, the analysis becomes the
// item's data, and the tool tip is a source text translated on use.
struct QualityItem {
  const char* text;
  WaterQualityAnalysisType analysis;
  const char* toolTip;
};
// The row number is also the index in the selector, and tool tips are renewed by that index. Items
// must therefore be added in this order.
constexpr std::array<QualityItem, 3> kQualityItems{{
    {"CHEMICAL", WaterQualityAnalysisType::Chemical,
     QT_TRANSLATE_NOOP("velto::app::TopControlBar",
                       "One dissolved constituent concentration, e.g. chlorine")},
    {"AGE", WaterQualityAnalysisType::WaterAge, QT_TRANSLATE_NOOP("velto::app::TopControlBar", "Water age")},
    {"TRACE", WaterQualityAnalysisType::SourceTrace,
     QT_TRANSLATE_NOOP("velto::app::TopControlBar",
                       "Source tracing: percent of water originating from one node")},
}};

// One entry of the headloss selector. The flag is the bar's own enumeration, sent in
// signalHeadlossFormulaChanged; the simulation uses HydraulicHeadlossFormula, and the two
// accessors further down convert between them.
struct HeadlossItem {
  const char* text;
  HeadlossFormula flag;
  const char* toolTip;
};
// The first row is what the selector shows at the start, because a combo box selects the first
// item added to it. It matches the Hazen-Williams fallback in selectedSimulationHeadlossFormula().
constexpr std::array<HeadlossItem, 3> kHeadlossItems{{
    {"Hazen-Williams", HeadlossFormula::HazenWilliams,
     QT_TRANSLATE_NOOP(
         "velto::app::TopControlBar",
         "Run simulation with the Hazen-Williams headloss formula.<br><br>Requires pipe roughness "
         "coefficient C.")},
    {"Darcy-Weisbach", HeadlossFormula::DarcyWeisbach,
     QT_TRANSLATE_NOOP(
         "velto::app::TopControlBar",
         "Run simulation with the Darcy-Weisbach headloss formula.<br><br>Requires an absolute pipe "
         "roughness ε value.")},
    {"Chezy-Manning", HeadlossFormula::ChezyManning,
     QT_TRANSLATE_NOOP(
         "velto::app::TopControlBar",
         "Run simulation with the Chezy-Manning headloss formula.<br><br>Requires Manning roughness "
         "coefficient n.")},
}};

const char* const kSettingsIntro =
    QT_TRANSLATE_NOOP("LiveUiText", "These settings are used for the next simulation run.");

// Translates the tool tip texts of the two tables. The context has to be the same string as in
// their QT_TRANSLATE_NOOP entries, otherwise the source text is returned unchanged.
QString translatedBar(const char* source) {
  return QCoreApplication::translate("velto::app::TopControlBar", source);
}

// Sets the tool tips by position, so it suits any selector filled in the order of kHeadlossItems:
// the one in the bar and its copy in the settings window. Taking the smaller count keeps it inside
// both lists.
void applyHeadlossToolTips(QComboBox* selector) {
  const int n = std::min(selector->count(), static_cast<int>(kHeadlossItems.size()));
  for (int i = 0; i < n; ++i) {
    selector->setItemData(i, translatedBar(kHeadlossItems[static_cast<std::size_t>(i)].toolTip),
                          Qt::ToolTipRole);
  }
}

// Shows both run shortcuts on two lines, in the rich text used by the run button's tool tip.
QString simulationShortcutTooltip() {
  return shortcutTooltipToken(guiShortcutPresentation(GuiShortcutId::SimulationRun)) +
         QStringLiteral("<br>") +
         shortcutTooltipToken(guiShortcutPresentation(GuiShortcutId::SimulationRunAlternate));
}

// While a shortcut is being captured the run keys are withheld, so that pressing them does not
// start a simulation.
QKeySequence runShortcut(GuiShortcutId id) {
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  return registry->shortcutCaptureActive() ? QKeySequence() : registry->keySequence(id);
}

}  // namespace

// Formats seconds as hours and minutes and drops the remaining seconds: 3725 gives "01:02". Hours
// are not wrapped into days, so 360000 gives "100:00", and a negative time is shown as "00:00".
QString simulationStepTimeText(qint64 seconds) {
  const qint64 s = std::max<qint64>(seconds, 0);
  return QStringLiteral("%1:%2")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
}

// ---- unit profile button ----

namespace {
// The bar has room for the profile's name only ("VELTO Canonical"), not for the description after
// the dash; the whole label is the tool tip and stays in the menu.
void showUnitProfileOnButton(QToolButton* button, const QString& label) {
  // The dash must have something before it: a label that has no dash, or begins with one, is shown
  // whole. The triangle added below marks the button as one that opens a menu.
  const qsizetype dash = label.indexOf(QStringLiteral(" \u2014 "));
  button->setText((dash > 0 ? label.left(dash) : label) + QStringLiteral("  \u25BE"));
  button->setToolTip(label);
}
}  // namespace

// Adds the separator, caption and unit profile button. The menu is rebuilt when the profiles
// change, but merely given new wording when the language changes.
void TopControlBar::addFlowUnitCombo() {
  content->centreLayout->addWidget([this] {
    auto* separator = new QFrame(content);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return separator;
  }());

  auto* button = new QToolButton(content);
  button->setObjectName(QStringLiteral("toolbarUnitProfile"));
  button->setMinimumSize(82, 30);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  button->setMenu(menu);

  // The chosen profile becomes active, is saved and announced to every view, this bar included.
  const auto select = [](int index) { velto::units::UnitProfileManager::instance().select(index, nullptr); };
  // Captures its helpers by value, because it is kept by the subscription below and runs long
  // after this function has returned.
  const auto refresh = [this, button, menu, select] {
    velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
    const int active = manager.activeIndex();
    // Without a valid active profile the button keeps its present text, while the menu is still
    // rebuilt.
    if (active >= 0 && active < manager.profiles.size()) {
      showUnitProfileOnButton(button, UnitProfileMenu::label(manager.profiles[active]));
    }
    // The old entries have to go first, or each refresh would append another set of profiles.
    menu->clear();
    UnitProfileMenu::populate(menu, this, manager.profiles, active, select,
                              [this] { emit signalManageUnitsRequested(); });
  };
  velto::units::UnitProfileNotifications::instance().subscribe(this, [this, refresh] {
    // Never inside the notification itself, and never after the bar is gone.
    QTimer::singleShot(0, this, refresh);
  });
  // The subscription reports later changes; this call fills the button and menu for the first
  // time.
  refresh();
  // The button is the context object, so the connection ends with the button and menu that the
  // function uses.
  connect(this, &TopControlBar::languageChanged, button, [button, menu] {
    velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
    const int active = manager.activeIndex();
    if (active >= 0 && active < manager.profiles.size()) {
      showUnitProfileOnButton(button, UnitProfileMenu::label(manager.profiles[active]));
    }
    UnitProfileMenu::retranslate(menu, manager.profiles);
  });

  QLabel* caption = createCaption(tr("Units"), content);
  connect(this, &TopControlBar::languageChanged, caption, [caption] { caption->setText(tr("Units")); });
  auto* container = new QWidget(content);
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  // The caption was created directly under the content widget and moves into the column's
  // container, so that both parts of the group have the same owner.
  caption->setParent(container);
  column->addWidget(caption);
  column->addWidget(button);
  content->centreLayout->addWidget(container);
}

// ---- water quality and headloss ----

void TopControlBar::addQualityHeadlossControls() {
  qualityAnalysisSelector = new ComboCheckboxes(content);
  qualityAnalysisSelector->setObjectName(QStringLiteral("toolbarQualityAnalyses"));
  qualityAnalysisSelector->setFixedSize(190, 30);
  qualityAnalysisSelector->setSummaryLimit(2);
  for (const QualityItem& item : kQualityItems) {
    // The enumeration value is stored as an integer in the item's data and read back by
    // selectedSimulationQualityAnalyses(). All analyses start checked.
    qualityAnalysisSelector->addItem(QString::fromLatin1(item.text), static_cast<int>(item.analysis), true,
                                     QString::fromUtf8(item.toolTip));
  }
  const auto retranslateQuality = [this] {
    const int n = std::min(qualityAnalysisSelector->count(), static_cast<int>(kQualityItems.size()));
    for (int i = 0; i < n; ++i) {
      qualityAnalysisSelector->setItemToolTip(
          i, translatedBar(kQualityItems[static_cast<std::size_t>(i)].toolTip));
    }
  };
  connect(this, &TopControlBar::languageChanged, qualityAnalysisSelector, retranslateQuality);
  retranslateQuality();

  headlossFormulaSelector = new QComboBox(content);
  headlossFormulaSelector->setObjectName(QStringLiteral("toolbarHeadlossFormula"));
  headlossFormulaSelector->setFixedSize(190, 30);
  // The entries are added before currentIndexChanged is connected below. Adding the first one
  // selects it, and that must not be announced as a change of formula.
  for (const HeadlossItem& item : kHeadlossItems) {
    headlossFormulaSelector->addItem(QString::fromLatin1(item.text), static_cast<int>(item.flag));
  }
  applyHeadlossToolTips(headlossFormulaSelector);
  connect(this, &TopControlBar::languageChanged, headlossFormulaSelector,
          [this] { applyHeadlossToolTips(headlossFormulaSelector); });
  connect(headlossFormulaSelector, &QComboBox::currentIndexChanged, this, [this](int index) {
    // With nothing selected an empty set of flags is sent; otherwise the set holds the single flag
    // of the selected entry.
    if (index < 0) {
      emit signalHeadlossFormulaChanged(HeadlossFormulas());
    } else {
      emit signalHeadlossFormulaChanged(
          HeadlossFormulas::fromInt(headlossFormulaSelector->itemData(index).toInt()));
    }
  });

  auto* container = new QWidget(content);
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  QLabel* qualityCaption = createCaption(QString(), container);
  QLabel* headlossCaption = createCaption(QString(), container);
  // Sets both captions together, because their common width depends on both texts and has to be
  // measured again in each language.
  const auto retranslateCaptions = [qualityCaption, headlossCaption] {
    qualityCaption->setText(tr("Water quality"));
    headlossCaption->setText(tr("Headloss"));
    // Both captions take the longer text's width so the two selectors line up.
    const int w = std::max(qualityCaption->fontMetrics().horizontalAdvance(qualityCaption->text()),
                           headlossCaption->fontMetrics().horizontalAdvance(headlossCaption->text()));
    qualityCaption->setFixedWidth(w + 2);
    headlossCaption->setFixedWidth(w + 2);
  };
  connect(this, &TopControlBar::languageChanged, qualityCaption, retranslateCaptions);
  retranslateCaptions();
  // Builds one row for each pair of caption and selector, so both rows have the same margins and
  // spacing and their selectors start at the same position.
  for (auto [caption, selector] : {std::pair<QLabel*, QWidget*>{qualityCaption, qualityAnalysisSelector},
                                   std::pair<QLabel*, QWidget*>{headlossCaption, headlossFormulaSelector}}) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(caption);
    row->addWidget(selector);
    column->addLayout(row);
  }
  content->centreLayout->addWidget(container);
}

// Lists the checked analyses in the order returned by checkedIndexes(). An empty list means that
// none is checked or that the selector has not been built.
QList<WaterQualityAnalysisType> TopControlBar::selectedSimulationQualityAnalyses() const {
  QList<WaterQualityAnalysisType> analyses;
  if (qualityAnalysisSelector == nullptr) {
    return analyses;
  }
  for (int index : qualityAnalysisSelector->checkedIndexes()) {
    analyses.append(static_cast<WaterQualityAnalysisType>(qualityAnalysisSelector->itemData(index).toInt()));
  }
  return analyses;
}

// Sets every entry, so an analysis missing from the list is unchecked rather than left as it was.
// A listed analysis without an entry in the selector has no effect.
void TopControlBar::setSelectedSimulationQualityAnalyses(const QList<WaterQualityAnalysisType>& analyses) {
  if (qualityAnalysisSelector == nullptr) {
    return;
  }
  for (int i = 0; i < qualityAnalysisSelector->count(); ++i) {
    const auto analysis = static_cast<WaterQualityAnalysisType>(qualityAnalysisSelector->itemData(i).toInt());
    qualityAnalysisSelector->setItemChecked(i, analyses.contains(analysis));
  }
}

// Converts the selected flag to the formula type of the model. No selector, no selection and an
// unknown value all give Hazen-Williams, so callers always get a usable formula.
HydraulicHeadlossFormula TopControlBar::selectedSimulationHeadlossFormula() const {
  if (headlossFormulaSelector == nullptr || headlossFormulaSelector->currentIndex() < 0) {
    return HydraulicHeadlossFormula::HazenWilliams;
  }
  switch (headlossFormulaSelector->currentData().toInt()) {
    case static_cast<int>(HeadlossFormula::DarcyWeisbach):
      return HydraulicHeadlossFormula::DarcyWeisbach;
    case static_cast<int>(HeadlossFormula::ChezyManning):
      return HydraulicHeadlossFormula::ChezyManning;
    default:
      return HydraulicHeadlossFormula::HazenWilliams;
  }
}

// The reverse of the conversion above. The entry is found by its data rather than by position. A
// change of entry emits signalHeadlossFormulaChanged just as a user's choice would; setting the
// formula already selected emits nothing.
void TopControlBar::setSelectedSimulationHeadlossFormula(HydraulicHeadlossFormula formula) {
  if (headlossFormulaSelector == nullptr) {
    return;
  }
  HeadlossFormula flag = HeadlossFormula::HazenWilliams;
  if (formula == HydraulicHeadlossFormula::DarcyWeisbach) {
    flag = HeadlossFormula::DarcyWeisbach;
  } else if (formula == HydraulicHeadlossFormula::ChezyManning) {
    flag = HeadlossFormula::ChezyManning;
  }
  const int index = headlossFormulaSelector->findData(static_cast<int>(flag));
  if (index >= 0) {
    headlossFormulaSelector->setCurrentIndex(index);
  }
}

// Shows the settings in a window of their own. It has no state to apply or discard: each change
// goes straight to the bar's selectors, and changes made in the bar appear in the window.
void TopControlBar::showSimulationSettings() {
  // An open window is brought to the front instead of creating a second one. The minimised flag is
  // removed first, since raising alone would not restore it.
  if (QDialog* open = simulationSettingsDialog) {
    if (open->windowState() & Qt::WindowMinimized) {
      open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  auto* dialog = new QDialog(window(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setObjectName(QStringLiteral("simulationSettingsWindow"));
  simulationSettingsDialog = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The bar remains usable while the window is open, which is why the controls have to be linked
  // in both directions.
  dialog->setModal(false);

  auto* intro = new QLabel(dialog);
  intro->setWordWrap(true);
  auto* analyses = new ComboCheckboxes(dialog);
  analyses->setObjectName(QStringLiteral("simulationSettingsAnalyses"));
  analyses->setSummaryLimit(2);
  // Copies the entries in the same order with their present state. The links below pass plain
  // indexes, so an index has to mean the same entry on both sides.
  for (int i = 0; i < qualityAnalysisSelector->count(); ++i) {
    analyses->addItem(qualityAnalysisSelector->itemText(i), qualityAnalysisSelector->itemData(i),
                      qualityAnalysisSelector->isItemChecked(i));
  }
  auto* headloss = new QComboBox(dialog);
  headloss->setObjectName(QStringLiteral("simulationSettingsHeadloss"));
  for (int i = 0; i < headlossFormulaSelector->count(); ++i) {
    headloss->addItem(headlossFormulaSelector->itemText(i), headlossFormulaSelector->itemData(i));
    headloss->setItemData(i, headlossFormulaSelector->itemData(i, Qt::ToolTipRole), Qt::ToolTipRole);
  }
  // Set before the signals are connected, so taking over the present choice is not passed back to
  // the bar.
  headloss->setCurrentIndex(headlossFormulaSelector->currentIndex());

  // Each pair follows the other; the follower's own signals are blocked so nothing loops.
  connect(analyses, &ComboCheckboxes::itemCheckedChanged, this, [this](int i, bool checked) {
    // The bar's selector is not blocked in this direction, so whatever listens to it also learns
    // of a change made in the window.
    if (i >= 0 && i < qualityAnalysisSelector->count()) {
      qualityAnalysisSelector->setItemChecked(i, checked);
    }
  });
  // The dialog is the context object: when the window is closed and deleted, the connection goes
  // with it and the captured widget is not used again.
  connect(qualityAnalysisSelector, &ComboCheckboxes::itemCheckedChanged, dialog,
          [analyses](int i, bool checked) {
            if (i >= 0 && i < analyses->count()) {
              const bool blocked = analyses->blockSignals(true);
              analyses->setItemChecked(i, checked);
              analyses->blockSignals(blocked);
            }
          });
  connect(headloss, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0 && i < headlossFormulaSelector->count()) {
      // Choosing entry 1 in the window sets the bar's selector to 1, which emits
      // signalHeadlossFormulaChanged and calls the connection below. That one finds the window's
      // selector already at 1, so the exchange ends there.
      headlossFormulaSelector->setCurrentIndex(i);
    }
  });
  connect(headlossFormulaSelector, &QComboBox::currentIndexChanged, dialog, [headloss](int i) {
    // Having no selection in the bar (-1) is not copied; the window keeps showing its last entry.
    if (i >= 0 && i < headloss->count()) {
      const bool blocked = headloss->blockSignals(true);
      headloss->setCurrentIndex(i);
      headloss->blockSignals(blocked);
    }
  });

  auto* form = new QFormLayout;
  auto* analysesLabel = new QLabel(dialog);
  auto* headlossLabel = new QLabel(dialog);
  form->addRow(analysesLabel, analyses);
  form->addRow(headlossLabel, headloss);
  // The labels were created empty; all translated text of the window is set in this one function.
  // The tool tips copied above are renewed here as well.
  LiveUiText::bind(dialog, [dialog, intro, analysesLabel, headlossLabel, headloss] {
    dialog->setWindowTitle(QCoreApplication::translate("LiveUiText", "Simulation Settings"));
    intro->setText(QCoreApplication::translate("LiveUiText", kSettingsIntro));
    analysesLabel->setText(QCoreApplication::translate("LiveUiText", "Water quality analyses"));
    headlossLabel->setText(QCoreApplication::translate("LiveUiText", "Headloss formula"));
    applyHeadlossToolTips(headloss);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  // A Close button has the reject role, so rejected() is the signal it sends. Closing undoes
  // nothing, because the changes have already been made in the bar.
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(buttons);
  dialog->resize(470, 180);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// ---- run button, statistics, time points and playback ----

void TopControlBar::addSimulationControls() {
  // First all widgets are built, then the state is reset, then the signals are connected, and last
  // the widgets are put on the bar. The reset uses the widgets of every group, so it cannot move
  // before the build calls.
  buildSimulationRunButton();
  QWidget* statsColumn = buildSimulationStatisticsColumn();
  QWidget* navigator = buildResultNavigator();
  QWidget* playback = buildPlaybackControls();

  playbackTimer = new QtShellTimer(this);
  // One second per time point, matching the "1×" entry already selected in the speed selector.
  playbackTimer->setInterval(1000);
  simulationResultsAvailable = false;
  updateSimulationStatisticsAvailability();
  epanetLogAvailable = false;
  updateSimulationStatisticsAvailability();
  // Needs both the timer and the playback button, otherwise it returns without doing anything.
  setSimulationPlaybackActive(false);
  resultCount = 0;
  {
    const bool blocked = resultTimeSelector->blockSignals(true);
    resultTimeSelector->clear();
    resultTimeSelector->blockSignals(blocked);
  }
  // Runs after the count and the list have been emptied, so the time selector, step buttons and
  // playback controls all start disabled.
  updateSimulationNavigationState();

  // Connected only now, so that the initial values set above do not reach the bar's signals.
  connectSimulationControls();

  // The order of these calls is the order on screen.
  content->centreLayout->addWidget(simulationRunButton);
  content->centreLayout->addWidget(statsColumn);
  content->centreLayout->addWidget(navigator);
  content->centreLayout->addWidget(playback);
}

// The run button with its two shortcuts, which follow the shortcut registry.
void TopControlBar::buildSimulationRunButton() {
  simulationRunButton = new QPushButton(content);
  simulationRunButton->setObjectName(QStringLiteral("toolbarSimulationRun"));
  // The button must exist already: setRunIcon() would otherwise record the state without setting a
  // picture.
  resetSimulationRunIcon();
  simulationRunButton->setFlat(true);
  simulationRunButton->setFixedSize(54, 54);
  simulationRunButton->setIconSize(QSize(52, 52));
  simulationRunButton->setStyleSheet(QStringLiteral("padding: 0;"));
  refreshSimulationRunTooltip();

  // Each shortcut has its own action, so one can change without touching the other. They have no
  // text because they serve only as carriers of a key.
  auto* alternateAction = new QAction(QString(), simulationRunButton);
  alternateAction->setShortcut(runShortcut(GuiShortcutId::SimulationRunAlternate));
  auto* runAction = new QAction(QString(), simulationRunButton);
  runAction->setShortcut(runShortcut(GuiShortcutId::SimulationRun));
  // The actions live on the bar's window so their keys work wherever the focus is in it.
  for (QAction* action : {alternateAction, runAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    simulationRunButton->addAction(action);
    // The keys go through the button's click(), so they take the same path as the mouse and do
    // nothing while the button is disabled.
    connect(action, &QAction::triggered, simulationRunButton, &QPushButton::click);
  }
  installShortcutEditContextMenu(simulationRunButton, GuiShortcutId::SimulationRun);
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  connect(registry, &GuiShortcutRegistry::shortcutChanged, this,
          [this, runAction, alternateAction](GuiShortcutId id) {
            // The registry reports changes of all shortcuts. Other ids return early; for these two
            // the key is replaced and the tool tip, which lists both, is rebuilt.
            if (id == GuiShortcutId::SimulationRun) {
              runAction->setShortcut(runShortcut(id));
            } else if (id == GuiShortcutId::SimulationRunAlternate) {
              alternateAction->setShortcut(runShortcut(id));
            } else {
              return;
            }
            refreshSimulationRunTooltip();
          });
  // When capture begins both keys are removed, and when it ends they are read again from the
  // registry. That also brings in a key which was changed while capture was active.
  connect(registry, &GuiShortcutRegistry::shortcutCaptureActiveChanged, this,
          [runAction, alternateAction](bool active) {
            runAction->setShortcut(active ? QKeySequence()
                                          : guiShortcutRegistry()->keySequence(GuiShortcutId::SimulationRun));
            alternateAction->setShortcut(
                active ? QKeySequence()
                       : guiShortcutRegistry()->keySequence(GuiShortcutId::SimulationRunAlternate));
          });
}

// The statistics and simulation settings buttons, one above the other.
QWidget* TopControlBar::buildSimulationStatisticsColumn() {
  auto* statsColumn = new QWidget(content);
  auto* statsLayout = new QVBoxLayout(statsColumn);
  statsLayout->setContentsMargins(0, 0, 0, 0);
  statsLayout->setSpacing(0);
  statisticsButton = new QToolButton(statsColumn);
  statisticsButton->setObjectName(QStringLiteral("toolbarSimulationStatistics"));
  statisticsButton->setAutoRaise(true);
  statisticsButton->setIcon(QIcon(QStringLiteral(":/icon/dashboard.png")));
  configureStackedToolbarIconButton(statisticsButton);
  simulationSettingsButton = new QToolButton(statsColumn);
  simulationSettingsButton->setObjectName(QStringLiteral("toolbarSimulationSettings"));
  simulationSettingsButton->setAutoRaise(true);
  simulationSettingsButton->setIcon(QIcon(QStringLiteral(":/icon/settings.png")));
  simulationSettingsButton->setToolTip(tr("Simulation settings"));
  configureStackedToolbarIconButton(simulationSettingsButton);
  statsLayout->addWidget(statisticsButton);
  statsLayout->addWidget(simulationSettingsButton);
  return statsColumn;
}

// The time point selector above the previous and next buttons.
QWidget* TopControlBar::buildResultNavigator() {
  auto* navigator = new QWidget(content);
  navigator->setFixedSize(104, 54);
  auto* navigatorLayout = new QVBoxLayout(navigator);
  navigatorLayout->setContentsMargins(0, 0, 0, 0);
  navigatorLayout->setSpacing(0);
  resultTimeSelector = new QComboBox(navigator);
  resultTimeSelector->setObjectName(QStringLiteral("toolbarResultTime"));
  resultTimeSelector->setFixedSize(104, 27);
  resultTimeSelector->setToolTip(tr("Select simulation time point"));
  auto* stepRow = new QWidget(navigator);
  stepRow->setFixedSize(104, 27);
  auto* stepLayout = new QHBoxLayout(stepRow);
  stepLayout->setContentsMargins(0, 0, 0, 0);
  stepLayout->setSpacing(0);
  // Builds one step button; the name becomes its object name. The tool tips are set again in
  // refreshViewText() when the language changes.
  const auto stepButton = [this, stepRow](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton(stepRow);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(icon));
    button->setFixedSize(52, 27);
    button->setIconSize(QSize(23, 23));
    button->setToolTip(tip);
    return button;
  };
  previousResultButton =
      stepButton("toolbarPreviousResult", QStyle::SP_MediaSkipBackward, tr("Previous simulation time point"));
  nextResultButton =
      stepButton("toolbarNextResult", QStyle::SP_MediaSkipForward, tr("Next simulation time point"));
  stepLayout->addWidget(previousResultButton);
  stepLayout->addWidget(nextResultButton);
  navigatorLayout->addWidget(resultTimeSelector);
  navigatorLayout->addWidget(stepRow);
  return navigator;
}

// The playback button above the playback speed.
QWidget* TopControlBar::buildPlaybackControls() {
  auto* playback = new QWidget(content);
  playback->setFixedSize(54, 54);
  auto* playbackLayout = new QVBoxLayout(playback);
  playbackLayout->setContentsMargins(0, 0, 0, 0);
  playbackLayout->setSpacing(0);
  playbackButton = new QToolButton(playback);
  playbackButton->setObjectName(QStringLiteral("toolbarPlayback"));
  playbackButton->setAutoRaise(true);
  playbackButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  playbackButton->setFixedSize(54, 27);
  playbackButton->setIconSize(QSize(23, 23));
  playbackButton->setToolTip(tr("Play simulation timeline"));
  playbackSpeedSelector = new QComboBox(playback);
  playbackSpeedSelector->setObjectName(QStringLiteral("toolbarPlaybackSpeed"));
  playbackSpeedSelector->setFixedSize(54, 27);
  playbackSpeedSelector->setToolTip(tr("Simulation playback speed"));
  const std::array<std::pair<const char*, double>, 5> speeds{
      {{"¼×", 0.25}, {"½×", 0.5}, {"1×", 1.0}, {"2×", 2.0}, {"4×", 4.0}}};
  // The factor is stored as the entry's data, so applyPlaybackSpeed() does not have to interpret
  // the text.
  for (const auto& [text, factor] : speeds) {
    playbackSpeedSelector->addItem(QString::fromUtf8(text), factor);
  }
  // Entry 2 is "1×". It is selected before the signal is connected, so the timer's interval has to
  // be given the same speed separately.
  playbackSpeedSelector->setCurrentIndex(2);
  playbackLayout->addWidget(playbackButton);
  playbackLayout->addWidget(playbackSpeedSelector);
  return playback;
}

// Must be called once, after all controls and the timer exist. A second call would double the
// connections, and each click would then emit its signal twice.
void TopControlBar::connectSimulationControls() {
  // The bar emits this same signal for each click, also while the button shows the stop picture.
  // The receiver has to decide from its own state what the click means.
  connect(simulationRunButton, &QPushButton::clicked, this, &TopControlBar::signalSimulationStart);
  connect(statisticsButton, &QToolButton::clicked, this, &TopControlBar::signalShowSimulationStatistics);
  connect(simulationSettingsButton, &QToolButton::clicked, this, &TopControlBar::showSimulationSettings);
  connect(resultTimeSelector, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Limits the index to the known results, so a cleared selection (-1) is not passed on.
    if (index >= 0 && index < resultCount) {
      emit signalSimulationResultIndexSelected(index);
    }
  });
  // The step buttons ask for a neighbouring result but do not move the selector. It moves when
  // setCurrentSimulationResultIndex() is called in response.
  connect(previousResultButton, &QToolButton::clicked, this,
          [this] { requestSimulationResultIndex(resultTimeSelector->currentIndex() - 1); });
  connect(nextResultButton, &QToolButton::clicked, this,
          [this] { requestSimulationResultIndex(resultTimeSelector->currentIndex() + 1); });
  connect(playbackButton, &QToolButton::clicked, this, &TopControlBar::togglePlayback);
  connect(playbackSpeedSelector, &QComboBox::currentIndexChanged, this, &TopControlBar::applyPlaybackSpeed);
  connectPlaybackTimer();
}

// Kept apart from the other connections because setPlaybackTimer() has to repeat just this one for
// a new timer.
void TopControlBar::connectPlaybackTimer() {
  connect(playbackTimer, &ShellTimer::timeout, this, &TopControlBar::playbackStep);
}

// Replaces the playback timer and takes ownership of the new one. Interval and running state carry
// over, so a replacement during playback continues at the same speed. A null timer leaves the
// present one in place.
void TopControlBar::setPlaybackTimer(ShellTimer* timer) {
  if (timer == nullptr) {
    return;
  }
  // Both values must be read before the old timer is deleted. Deleting it also removes its timeout
  // connection, so no second source of steps remains.
  const int interval = playbackTimer->interval();
  const bool running = playbackTimer->isActive();
  delete playbackTimer;
  playbackTimer = timer;
  timer->setParent(this);
  timer->setInterval(interval);
  connectPlaybackTimer();
  // Started through this function rather than directly, so that the button's picture and tool tip
  // agree with the new timer.
  setSimulationPlaybackActive(running);
}

// Records the state even when there is no button yet. The tool tip is not updated here; callers
// follow up with refreshSimulationRunTooltip(), which reads the recorded state.
void TopControlBar::setRunIcon(SimulationRunIconState state) {
  runIconState = state;
  if (simulationRunButton == nullptr) {
    return;
  }
  // The start picture is the default and also serves a cancelled run, which differs from an idle
  // button only in its tool tip.
  const char* icon = ":/icon/simulation_start.png";
  switch (state) {
    case SimulationRunIconState::Running:
    // A run that is stopping keeps the stop picture; the tool tip tells the two states apart.
    case SimulationRunIconState::Stopping:
      icon = ":/icon/simulation_stop.png";
      break;
    case SimulationRunIconState::Failed:
    case SimulationRunIconState::CompletedWithErrors:
    case SimulationRunIconState::InvalidResult:
      icon = ":/icon/simulation_error.png";
      break;
    case SimulationRunIconState::SuccessfulWithWarnings:
    case SimulationRunIconState::Stopped:
      icon = ":/icon/simulation_warning.png";
      break;
    case SimulationRunIconState::Successful:
      icon = ":/icon/simulation_success.png";
      break;
    case SimulationRunIconState::Idle:
    case SimulationRunIconState::Cancelled:
      break;
  }
  simulationRunButton->setIcon(QIcon(QString::fromLatin1(icon)));
  // The icon's source, for whoever needs to tell the pictures apart (tests, accessibility).
  simulationRunButton->setProperty("veltoIconSource", QString::fromLatin1(icon));
}

void TopControlBar::resetSimulationRunIcon() {
  setRunIcon(SimulationRunIconState::Idle);
  refreshSimulationRunTooltip();
}

void TopControlBar::setSimulationRunRunningIcon() {
  setRunIcon(SimulationRunIconState::Running);
  refreshSimulationRunTooltip();
}

void TopControlBar::setSimulationRunStoppingIcon() {
  setRunIcon(SimulationRunIconState::Stopping);
  refreshSimulationRunTooltip();
}

void TopControlBar::setSimulationRunCancelledIcon() {
  setRunIcon(SimulationRunIconState::Cancelled);
  refreshSimulationRunTooltip();
}

// Derives the button's state from a finished run. The first matching case wins: failure, early
// stop, errors, invalid result, warnings, and success if none applies. With 2 errors and 3
// warnings in a successful run, the button shows "Completed with 2 errors" and the warnings are
// not mentioned.
void TopControlBar::setSimulationRunResultIcon(const HydraulicSimulationResultTimeline& timeline) {
  int errors = 0;
  int warnings = 0;
  for (const auto& diagnostic : timeline.diagnostics) {
    if (diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Error ||
        diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Fatal) {
      ++errors;
    } else if (diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Warning) {
      ++warnings;
    }
  }
  SimulationRunIconState state = SimulationRunIconState::Successful;
  if (!timeline.status.success) {
    state = SimulationRunIconState::Failed;
  } else if (timeline.stop) {
    state = SimulationRunIconState::Stopped;
    // The reason is stored because the tool tip may be rebuilt later, after a change of language
    // or shortcut, when the timeline is no longer at hand.
    runStop = *timeline.stop;
  } else if (errors > 0) {
    state = SimulationRunIconState::CompletedWithErrors;
    // Each count is stored only together with its own state, and the tool tip reads it only in
    // that state, so an older value left in the other count is not shown.
    runErrorCount = errors;
  } else if (timeline.validity != HydraulicSimulationResultValidity::Valid) {
    state = SimulationRunIconState::InvalidResult;
  } else if (warnings > 0) {
    state = SimulationRunIconState::SuccessfulWithWarnings;
    runWarningCount = warnings;
  }
  setRunIcon(state);
  refreshSimulationRunTooltip();
}

// Builds the tool tip from the recorded state alone, so it can be called at any time, for instance
// after a change of shortcut or language.
void TopControlBar::refreshSimulationRunTooltip() {
  if (simulationRunButton == nullptr) {
    return;
  }
  const QString shortcuts = simulationShortcutTooltip();
  if (runIconState == SimulationRunIconState::Running) {
    simulationRunButton->setToolTip(tr("Stop Simulation<br>Simulation running...<br>") + shortcuts);
    return;
  }
  if (runIconState == SimulationRunIconState::Stopping) {
    // No shortcuts are listed while a run is stopping.
    simulationRunButton->setToolTip(
        tr("Stopping Simulation...<br>The current EPANET solver step will finish before cancellation."));
    return;
  }
  QString outcome;
  switch (runIconState) {
    case SimulationRunIconState::Cancelled:
      outcome = tr("Cancelled");
      break;
    case SimulationRunIconState::Failed:
      outcome = tr("Failed");
      break;
    case SimulationRunIconState::CompletedWithErrors:
      // One error has a text of its own, so the singular is right even without a loaded
      // translation; larger counts use the plural text, where %n becomes the number.
      outcome = runErrorCount == 1 ? tr("Completed with %1 error").arg(1)
                                   : tr("Completed with %n errors", nullptr, runErrorCount);
      break;
    case SimulationRunIconState::InvalidResult:
      outcome = tr("Invalid result");
      break;
    case SimulationRunIconState::SuccessfulWithWarnings:
      outcome = runWarningCount == 1 ? tr("Successful with %1 warning").arg(1)
                                     : tr("Successful with %n warnings", nullptr, runWarningCount);
      break;
    case SimulationRunIconState::Successful:
      outcome = tr("Successful");
      break;
    case SimulationRunIconState::Stopped:
      outcome = simulationStopText(runStop);
      break;
    // An idle button has no outcome, so the line about the last run is left out below.
    default:
      break;
  }
  QString text = tr("Run Configured Simulations<br>") + shortcuts;
  if (!outcome.isEmpty()) {
    text += tr("<br><br>Last run: %1").arg(outcome);
  }
  simulationRunButton->setToolTip(text);
}

void TopControlBar::setSimulationResultsAvailable(bool available) {
  simulationResultsAvailable = available;
  updateSimulationStatisticsAvailability();
}

void TopControlBar::setEpanetLogAvailable(bool available) {
  epanetLogAvailable = available;
  updateSimulationStatisticsAvailability();
}

// Results or a log alone are enough to enable the button. Both setters come through here, so
// withdrawing one leaves the button enabled as long as the other is still available.
void TopControlBar::updateSimulationStatisticsAvailability() {
  if (statisticsButton == nullptr) {
    return;
  }
  const bool enabled = simulationResultsAvailable || epanetLogAvailable;
  statisticsButton->setEnabled(enabled);
  // The disabled button explains in its tool tip what is needed first.
  statisticsButton->setToolTip(enabled
                                   ? tr("Show simulation statistics")
                                   : tr("Show simulation statistics<br>You need to run a simulation first"));
}

// Replaces the time points with those of a new run and selects the first. No signal is emitted for
// that selection, so the caller has to show the first result itself.
void TopControlBar::setSimulationResultTimeline(const HydraulicSimulationResultTimeline& timeline) {
  // Stopped before the list changes, so that no playback step falls on a half-replaced timeline.
  setSimulationPlaybackActive(false);
  if (resultTimeSelector == nullptr) {
    return;
  }
  // Clearing and filling change the current entry several times; without blocking, each change
  // could be taken for a request to show a result.
  const bool blocked = resultTimeSelector->blockSignals(true);
  resultTimeSelector->clear();
  resultCount = static_cast<int>(timeline.results.size());
  const bool withStart = timeline.start_time.isValid();
  const QDateTime start = timeline.start_time.toUTC();
  QStringList texts;
  texts.reserve(resultCount);
  for (qsizetype i = 0; i < timeline.results.size(); ++i) {
    texts.append(simulationStepTimeText(timeline.results.summary(i).time_s));
  }
  // One insertion for the whole list: a long timeline must not rebuild the popup per step.
  resultTimeSelector->addItems(texts);
  if (withStart) {
    for (int i = 0; i < resultCount; ++i) {
      // The entry shows the time since the start, the tool tip the calendar time. A start at
      // 23:30:00 and a step at 3600 seconds read "01:00" with a tool tip of 00:30:00 on the next
      // day. Without a valid start time no tool tip is set.
      const QDateTime at = start.addSecs(timeline.results.summary(i).time_s);
      resultTimeSelector->setItemData(i, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'")),
                                      Qt::ToolTipRole);
    }
  }
  resultTimeSelector->setCurrentIndex(resultCount > 0 ? 0 : -1);
  // Comes after the count and the current entry are set, since the state of the buttons is derived
  // from both.
  updateSimulationNavigationState();
  resultTimeSelector->blockSignals(blocked);
}

// Leaves the navigator empty and disabled. The count is reset even without a selector, because the
// other functions check their indexes against it.
void TopControlBar::clearSimulationResultTimeline() {
  setSimulationPlaybackActive(false);
  resultCount = 0;
  if (resultTimeSelector != nullptr) {
    const bool blocked = resultTimeSelector->blockSignals(true);
    resultTimeSelector->clear();
    resultTimeSelector->blockSignals(blocked);
  }
  updateSimulationNavigationState();
}

// Tells the bar which result is being shown. Signals are blocked, so this answer to
// signalSimulationResultIndexSelected does not emit the same signal again.
void TopControlBar::setCurrentSimulationResultIndex(int index) {
  if (resultTimeSelector == nullptr) {
    return;
  }
  const bool blocked = resultTimeSelector->blockSignals(true);
  if (index >= 0 && index < resultCount) {
    if (index != resultTimeSelector->currentIndex()) {
      resultTimeSelector->setCurrentIndex(index);
    }
    // Playback ends as soon as the last result is reached, not one interval later: with 5 results,
    // index 4 stops the timer.
    if (playbackTimer != nullptr && playbackTimer->isActive() && index >= resultCount - 1) {
      setSimulationPlaybackActive(false);
    }
  } else {
    // An index outside the results clears the selection, after which neither step button can be
    // used.
    resultTimeSelector->setCurrentIndex(-1);
  }
  resultTimeSelector->blockSignals(blocked);
  updateSimulationNavigationState();
}

// Passes a request on if it lies within the results and drops it otherwise, so callers may add or
// subtract 1 without checking the ends.
void TopControlBar::requestSimulationResultIndex(int index) {
  if (index >= 0 && index < resultCount) {
    emit signalSimulationResultIndexSelected(index);
  }
}

// Works out which controls are usable. With 5 results, index 0 allows only the next button, index
// 4 only the previous one, and no selection (-1) allows neither. Playback needs at least two
// results.
void TopControlBar::updateSimulationNavigationState() {
  const int c = resultTimeSelector != nullptr ? resultTimeSelector->currentIndex() : -1;
  const int n = resultCount;
  if (resultTimeSelector != nullptr) {
    resultTimeSelector->setEnabled(n > 0);
  }
  if (previousResultButton != nullptr) {
    previousResultButton->setEnabled(c > 0 && n > 0);
  }
  if (nextResultButton != nullptr) {
    nextResultButton->setEnabled(c >= 0 && n >= 1 && c < n - 1);
  }
  if (playbackButton != nullptr) {
    playbackButton->setEnabled(n > 1);
  }
  if (playbackSpeedSelector != nullptr) {
    playbackSpeedSelector->setEnabled(n > 1);
  }
}

// Starts or stops the timer and then sets the button from the timer's actual state. Asking for
// playback with fewer than two results therefore stops the timer and shows the play picture.
void TopControlBar::setSimulationPlaybackActive(bool active) {
  if (playbackTimer == nullptr || playbackButton == nullptr) {
    return;
  }
  if (active && resultCount > 1) {
    playbackTimer->start();
  } else {
    playbackTimer->stop();
  }
  const bool running = playbackTimer->isActive();
  playbackButton->setIcon(style()->standardIcon(running ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  playbackButton->setToolTip(running ? tr("Pause simulation timeline") : tr("Play simulation timeline"));
}

void TopControlBar::togglePlayback() {
  if (playbackTimer->isActive()) {
    setSimulationPlaybackActive(false);
    return;
  }
  if (resultCount <= 1) {
    return;
  }
  // At the last result playback begins again from the first. The request goes out before the timer
  // starts, so the selector can be back at 0 when the first step is due.
  if (resultTimeSelector->currentIndex() >= resultCount - 1) {
    emit signalSimulationResultIndexSelected(0);
  }
  setSimulationPlaybackActive(true);
}

// Runs on each timeout and asks for the result after the selected one. It counts on the receiver
// to move the selector through setCurrentSimulationResultIndex(); otherwise the next step would
// ask for the same result again. With no selection, or at the last result, it stops playback.
void TopControlBar::playbackStep() {
  const int c = resultTimeSelector->currentIndex();
  if (c >= 0 && c < resultCount - 1) {
    emit signalSimulationResultIndexSelected(c + 1);
  } else {
    setSimulationPlaybackActive(false);
  }
}

void TopControlBar::applyPlaybackSpeed() {
  const double speed = playbackSpeedSelector->currentData().toDouble();
  // Divides the one second of normal speed by the factor and rounds to whole milliseconds: 0.25
  // gives 4000, 4 gives 250. The lower limit of 0.01 prevents a division by zero when the entry
  // has no data, and the interval is never below 1.
  const int interval = std::max(1, static_cast<int>(1000.0 / std::max(speed, 0.01) + 0.5));
  playbackTimer->setInterval(interval);
}

}  // namespace velto::app
