/*
 * Builds a fixed-height tool bar whose content widget places three sections by hand, then fills
 * the left one with project and branch selection and the right one with full-screen, export and
 * language controls. Choices leave the bar as signals, while state comes back through setters that
 * block the selectors' own signals, so an update from outside is not mistaken for a choice.
 * Wording follows language changes along two paths: changeEvent() calls refreshViewText() and then
 * emits languageChanged(), to which the retranslate functions of the individual control groups are
 * connected.
 */
#include <velto/app/top_control_bar.h>

#include "top_control_bar_support.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/shell_timer.h>
#include <velto/app/shortcut_registry.h>

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::app {

namespace {
// Stored untranslated and translated when shown, so the caption can follow a language change.
const char* const kNoNetworkOpen = QT_TRANSLATE_NOOP("LiveUiText", "No hydraulic network open");
constexpr int kBarHeight = 62;
constexpr int kSectionMargin = 10;
constexpr int kCentreGap = 14;

// A fixed-width selector clips a long name on the side its alignment overflows to, which under a
// right-to-left layout is the name's start; eliding its end keeps the start readable either way.
class ToolbarProjectSelectorCombo : public QComboBox {
public:
  using QComboBox::QComboBox;

protected:
  // The frame and arrow are drawn first, then the label with a shortened text. Only the local
  // style option is changed, so the item keeps its full name for lookups and for the popup list.
  void paintEvent(QPaintEvent* /*event*/) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The icon takes its width plus 4 pixels from the text's room. With a field of 130 and a 16
    // pixel icon, 130 - 20 - 2 leaves 108 pixels for the text; the std::max below keeps a very
    // narrow field from giving a negative width.
    const int iconWidth = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight,
                                                  std::max(0, field.width() - iconWidth - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

QFrame* verticalSeparator(QWidget* parent) {
  auto* separator = new QFrame(parent);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  return separator;
}

// Reads the real window state instead of a remembered flag, so callers get the right answer even
// when the window was switched by other means.
bool topLevelFullScreen(const QWidget* widget) {
  const QWidget* window = widget->window();
  return window != nullptr && window->isFullScreen();
}
}  // namespace

// Makes a small, muted label. The text is set once, so a caller that needs it translated later has
// to set it again on a language change.
QLabel* createCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  // pointSize() is -1 for a font whose size was given in pixels, hence the separate pixel branch.
  // A 12 point font becomes 10, and a 9 point font becomes 8 because of the lower limit.
  if (font.pointSize() > 0) {
    font.setPointSize(std::max(font.pointSize() - 2, 8));
  } else {
    font.setPixelSize(10);
  }
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette palette = label->palette();
  const QColor muted = palette.color(QPalette::PlaceholderText);
  palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(muted));
  label->setPalette(palette);
  return label;
}

// Two of these buttons stacked without spacing are 54 pixels high, which fits into the bar's 62.
void configureStackedToolbarIconButton(QToolButton* button) {
  button->setFixedSize(27, 27);
  button->setIconSize(QSize(25, 25));
  button->setStyleSheet(QStringLiteral("padding: 0;"));
}

// Wraps each key of a combination in brackets: "Ctrl+Shift+F" becomes "[Ctrl]+[Shift]+[F]". An
// empty text, as for a shortcut that is not set, gives an empty token.
QString shortcutTooltipToken(const QString& text) {
  QStringList keys;
  for (const QString& piece : text.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
    const QString key = piece.trimmed();
    if (!key.isEmpty()) {
      keys.append(QStringLiteral("[%1]").arg(key));
    }
  }
  return keys.join(QLatin1Char('+'));
}

// ---- content placement ----

TopControlBarContent::TopControlBarContent(QWidget* parent) : QWidget(parent) {
  // The sections are plain children without a layout around them; placeSections() sets their
  // geometry. Each has a row layout of its own, which supplies the size hint used there.
  leftSection = new QWidget(this);
  centreSection = new QWidget(this);
  rightSection = new QWidget(this);
  leftLayout = new QHBoxLayout(leftSection);
  centreLayout = new QHBoxLayout(centreSection);
  rightLayout = new QHBoxLayout(rightSection);
  for (QHBoxLayout* layout : {leftLayout, centreLayout, rightLayout}) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(kBarHeight);
}

// Placement needs 48 pixels besides the three sections: 10 at either edge and 14 on both sides of
// the centre. The 64 added here therefore leaves some to spare.
QSize TopControlBarContent::sizeHint() const {
  return {leftSection->sizeHint().width() + centreSection->sizeHint().width() +
              rightSection->sizeHint().width() + 64,
          kBarHeight};
}

// With no layout on this widget, nothing else moves the sections when their hints change. A
// control that grows, for example through a longer translation, leads to a LayoutRequest, and the
// sections are placed again after the base class has handled it.
bool TopControlBarContent::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  const auto type = event->type();
  if (type == QEvent::LayoutRequest || type == QEvent::LanguageChange ||
      type == QEvent::LayoutDirectionChange) {
    placeSections();
  }
  return handled;
}

void TopControlBarContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSections();
}

// Gives each section exactly its size hint and computes its position from the current width, so it
// can be called again at any time. Coordinates are physical, counted from the left edge in both
// layout directions.
void TopControlBarContent::placeSections() {
  const int w = width();
  const int h = height();
  const QSize left = leftSection->sizeHint();
  const QSize centre = centreSection->sizeHint();
  const QSize right = rightSection->sizeHint();
  // Centres a section vertically: a hint of 54 in a height of 62 starts at 4. A section as tall as
  // the bar or taller starts at 0 instead of at a negative offset.
  const auto top = [h](int hint) { return h - hint > 1 ? (h - hint) / 2 : 0; };
  // Sections keep their hint; the centre one is centred but keeps clear of its neighbours, and
  // keeping clear of the leading section wins when both cannot hold.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Leading here means the section at the left edge of the widget. Under a right-to-left layout
  // that is rightSection, so the two outer sections trade places.
  const QSize& leading = rtl ? right : left;
  const QSize& trailing = rtl ? left : right;
  const int leadingX = kSectionMargin;
  const int trailingX = w - trailing.width() - kSectionMargin;
  // The 24 is the edge margin of 10 plus the gap of 14. Example: width 1000, leading 300, trailing
  // 200, centre 400. True centring gives 300 and the trailing limit 376, so the minimum is 300,
  // but the leading section needs 324 and that is used. The centre then ends at 724, before the
  // trailing section at 790.
  const int centreX = std::max(leading.width() + 24,
                               std::min(w - trailing.width() - kSectionMargin - kCentreGap - centre.width(),
                                        (w - centre.width()) / 2));
  QWidget* leadingSection = rtl ? rightSection : leftSection;
  QWidget* trailingSection = rtl ? leftSection : rightSection;
  leadingSection->setGeometry(leadingX, top(leading.height()), leading.width(), leading.height());
  trailingSection->setGeometry(trailingX, top(trailing.height()), trailing.width(), trailing.height());
  centreSection->setGeometry(centreX, top(centre.height()), centre.width(), centre.height());
}

// ---- the bar ----

TopControlBar::TopControlBar(QWidget* parent) : QToolBar(parent), networkStatusKey(kNoNetworkOpen) {
  // Created before the add functions below run, since they put their controls into its three
  // section layouts.
  content = new TopControlBarContent(this);
  setObjectName(QStringLiteral("top_control_bar"));
  setAllowedAreas(Qt::TopToolBarArea);
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setIconSize(QSize(52, 52));
  setFixedHeight(kBarHeight);
  setContentsMargins(0, 0, 0, 0);
  // Takes away the tool bar layout's own margins, which would otherwise reduce the height left for
  // the content inside the fixed bar height.
  if (layout() != nullptr) {
    layout()->setContentsMargins(0, 0, 0, 0);
  }
  addWidget(content);

  // The next three calls after this one append to the same centre layout, so their order is the
  // order on screen: units, then quality and headloss, then simulation.
  addProjectControls();
  addFlowUnitCombo();
  addQualityHeadlossControls();
  addSimulationControls();
  addViewControls();
}

TopControlBar::~TopControlBar() = default;

// The view controls are refreshed directly; the other groups listen to languageChanged(). A
// control added later needs to be covered by one of the two, or it keeps the old language.
void TopControlBar::changeEvent(QEvent* event) {
  QToolBar::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    refreshViewText();
    emit languageChanged();
  }
}

// Two rows in one column: selectors and map button above, status caption and history button below.
// The selectors are filled by setProjectContext(), not here.
void TopControlBar::addProjectControls() {
  auto* container = new QWidget(content);
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  auto* firstRow = new QHBoxLayout;
  firstRow->setContentsMargins(0, 0, 0, 0);
  firstRow->setSpacing(5);
  projectSelector = new ToolbarProjectSelectorCombo(container);
  projectSelector->setObjectName(QStringLiteral("toolbarProjectSelector"));
  projectSelector->setFixedWidth(160);
  projectSelector->setMinimumHeight(28);
  branchSelector = new QComboBox(container);
  branchSelector->setObjectName(QStringLiteral("toolbarBranchSelector"));
  branchSelector->setFixedWidth(134);
  branchSelector->setMinimumHeight(28);
  auto* showOnMap = new QToolButton(container);
  showOnMap->setObjectName(QStringLiteral("toolbarShowNetworkOnMap"));
  showOnMap->setAutoRaise(true);
  showOnMap->setIcon(QIcon(QStringLiteral(":/icon/target.png")));
  showOnMap->setIconSize(QSize(28, 28));
  showOnMap->setFixedSize(30, 30);
  showOnMap->setStyleSheet(QStringLiteral("padding: 0;"));
  firstRow->addWidget(projectSelector);
  firstRow->addWidget(branchSelector);
  firstRow->addWidget(showOnMap);

  auto* secondRow = new QHBoxLayout;
  secondRow->setContentsMargins(0, 0, 0, 0);
  secondRow->setSpacing(6);
  networkStatusCaption = createCaption(QString(), container);
  networkStatusCaption->setObjectName(QStringLiteral("toolbarWorkingCopyStatus"));
  auto* history = new QToolButton(container);
  history->setObjectName(QStringLiteral("toolbarHistoryButton"));
  history->setIcon(QIcon(QStringLiteral(":/icon/history.png")));
  history->setIconSize(QSize(20, 20));
  history->setFixedSize(27, 25);
  // The stretch of 1 gives the caption the rest of the row and pushes the history button to its
  // end.
  secondRow->addWidget(networkStatusCaption, 1);
  secondRow->addWidget(history);
  column->addLayout(firstRow);
  column->addLayout(secondRow);

  connect(showOnMap, &QToolButton::clicked, this, &TopControlBar::signalShowNetworkOnMap);
  connect(history, &QToolButton::clicked, this, &TopControlBar::signalProjectHistoryRequested);
  connect(projectSelector, &QComboBox::currentTextChanged, this, &TopControlBar::signalProjectSelected);
  // A selector's list is a window of its own whose parent is the selector.
  const auto inProjectControls = [this](const QWidget* widget) {
    // Walks up from the widget itself through its parents, across window borders, so the popup
    // list counts as part of its selector. A null widget gives false.
    for (; widget != nullptr; widget = widget->parentWidget()) {
      if (widget == projectSelector || widget == branchSelector) {
        return true;
      }
    }
    return false;
  };
  // No focus at all comes between a list closing and its selector taking the focus back, and
  // while another application is active: only a widget outside the selectors ends their hold.
  connect(qApp, &QApplication::focusChanged, this, [this, inProjectControls](QWidget*, QWidget* to) {
    if (to == nullptr) {
      return;
    }
    const bool inside = inProjectControls(to);
    // Emits once on the step from inside to outside. The flag is cleared before the signal, so a
    // slot that moves the focus to another outside widget does not cause a second one.
    if (projectControlsFocused && !inside) {
      projectControlsFocused = false;
      emit projectControlsLeft();
    }
    projectControlsFocused = inside;
  });
  connect(branchSelector, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Entry 0 is "[none]" and -1 means no selection; neither asks for a branch to be opened.
    if (index > 0) {
      emit signalBranchSelected(branchSelector->itemData(index).toString());
    }
  });
  const auto retranslate = [this, showOnMap, history] {
    projectSelector->setAccessibleName(tr("Project"));
    branchSelector->setAccessibleName(tr("Branch"));
    projectSelector->setToolTip(tr("Choose a project to open its hydraulic network"));
    branchSelector->setToolTip(tr("Select a branch to open; [none] leaves the current network unchanged"));
    // Renaming the current entry can make the selector report a changed text although the choice
    // is the same, so it stays silent while the wording is replaced.
    const bool wasBlocked = branchSelector->blockSignals(true);
    // The list is still empty when this runs for the first time; setProjectContext() adds the
    // "[none]" entry at the end of this function.
    if (branchSelector->count() > 0) {
      branchSelector->setItemText(0, tr("[none]"));
    }
    showOnMap->setToolTip(tr("Show network on map"));
    history->setToolTip(tr("Open History dock"));
    refreshNetworkStatus();
    branchSelector->blockSignals(wasBlocked);
  };
  // The container is the connection's context because it owns the two buttons the function
  // captures: once it is destroyed, the function is no longer called.
  connect(this, &TopControlBar::languageChanged, container, retranslate);
  retranslate();

  refreshNetworkStatus();
  content->leftLayout->addWidget(container);
  // Starting with empty lists leaves no project selected and a disabled branch selector holding
  // just "[none]".
  setProjectContext({}, QString(), {}, QString());
}

// Replaces the contents of both selectors and selects the given names without emitting a selection
// signal. The earlier blocking state is saved and put back, so a caller that has already blocked
// the selectors keeps them blocked.
void TopControlBar::setProjectContext(const QList<QString>& projectNames, const QString& currentProject,
                                      const QList<QString>& branchNames, const QString& currentBranch) {
  if (projectSelector == nullptr || branchSelector == nullptr) {
    return;
  }
  const bool projectBlocked = projectSelector->blockSignals(true);
  const bool branchBlocked = branchSelector->blockSignals(true);
  projects = projectNames;
  branches = branchNames;
  projectSelector->clear();
  projectSelector->addItems(projects);
  // A name that is not in the list gives -1, which shows no project as selected.
  projectSelector->setCurrentIndex(static_cast<int>(projects.indexOf(currentProject)));
  branchSelector->clear();
  branchSelector->addItem(tr("[none]"), QString());
  for (const QString& branch : branches) {
    branchSelector->addItem(branch, branch);
  }
  // The "[none]" entry shifts the branches by one. With branches "main" and "dev", "dev" has list
  // index 1 and entry 2; an unknown branch gives -1 + 1 = 0, which is "[none]".
  branchSelector->setCurrentIndex(static_cast<int>(branches.indexOf(currentBranch)) + 1);
  branchSelector->setEnabled(!branches.isEmpty());
  projectSelector->blockSignals(projectBlocked);
  branchSelector->blockSignals(branchBlocked);
}

// Only records the pair; the selectors do not change until restoreOpenedContext() is called.
void TopControlBar::setOpenedContext(const QString& project, const QString& branch) {
  openedProject = project;
  openedBranch = branch;
}

// Puts the selectors back to the pair last recorded by setOpenedContext(), discarding a choice
// made since then. Signals are blocked so that going back does not look like a new selection.
void TopControlBar::restoreOpenedContext() {
  if (projectSelector == nullptr || branchSelector == nullptr) {
    return;
  }
  const bool projectBlocked = projectSelector->blockSignals(true);
  const bool branchBlocked = branchSelector->blockSignals(true);
  if (!openedProject.isEmpty()) {
    projectSelector->setCurrentIndex(
        projectSelector->findText(openedProject, Qt::MatchExactly | Qt::MatchCaseSensitive));
    const int branch =
        branchSelector->findData(openedBranch, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A branch that is no longer listed falls back to "[none]".
    branchSelector->setCurrentIndex(branch >= 0 ? branch : 0);
  } else {
    projectSelector->setCurrentIndex(-1);
    branchSelector->setCurrentIndex(0);
  }
  projectSelector->blockSignals(projectBlocked);
  branchSelector->blockSignals(branchBlocked);
}

// Keeps the untranslated key and the detail apart, so the text can be put together again in
// another language.
void TopControlBar::setNetworkStatus(const char* key, const QString& detail) {
  networkStatusKey = key;
  networkStatusDetail = detail;
  refreshNetworkStatus();
}

void TopControlBar::refreshNetworkStatus() {
  QString text = QCoreApplication::translate("LiveUiText", networkStatusKey);
  // A null detail means there is none, and the text is left as translated. An empty but non-null
  // detail still replaces the marker. The check for "%1" avoids calling arg() on a text with no
  // place for the value.
  if (!networkStatusDetail.isNull() && text.contains(QStringLiteral("%1"))) {
    text = text.arg(networkStatusDetail);
  }
  if (networkStatusCaption != nullptr) {
    networkStatusCaption->setText(text);
    networkStatusCaption->setToolTip(text);
  }
}

// ---- view controls ----

void TopControlBar::addViewControls() {
  content->rightLayout->addWidget(verticalSeparator(content));
  auto* container = new QWidget(content);
  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  fullScreenButton = new QToolButton(container);
  fullScreenButton->setObjectName(QStringLiteral("toolbarFullScreen"));
  fullScreenButton->setAutoRaise(true);
  configureStackedToolbarIconButton(fullScreenButton);
  connect(fullScreenButton, &QToolButton::clicked, this, &TopControlBar::signalFullScreenToggle);
  installShortcutEditContextMenu(fullScreenButton, GuiShortcutId::Fullscreen);
  // The tool tip names the shortcut, so it is rebuilt when that shortcut changes, using the
  // window's present state.
  connect(guiShortcutRegistry(), &GuiShortcutRegistry::shortcutChanged, this, [this](GuiShortcutId id) {
    if (id == GuiShortcutId::Fullscreen) {
      setFullScreenState(topLevelFullScreen(this));
    }
  });

  exportButton = new QToolButton(container);
  exportButton->setObjectName(QStringLiteral("toolbarExportEpanet"));
  exportButton->setAutoRaise(true);
  exportButton->setIcon(QIcon(QStringLiteral(":/icon/save.png")));
  configureStackedToolbarIconButton(exportButton);
  connect(exportButton, &QToolButton::clicked, this, &TopControlBar::signalExportEpanetNetwork);
  setFullScreenState(false);
  column->addWidget(fullScreenButton);
  column->addWidget(exportButton);
  content->rightLayout->addWidget(container);

  languageButton = new QToolButton(content);
  languageButton->setObjectName(QStringLiteral("interfaceLanguage"));
  languageButton->setIcon(QIcon(QStringLiteral(":/icon/dashboard_global.png")));
  languageButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  languageButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(languageButton);
  languageButton->setMenu(menu);
  auto* group = new QActionGroup(menu);
  // Exclusive, so checking one language in refreshViewText() unchecks the previous one.
  group->setExclusive(true);
  for (const velto::config::GuiLanguageRow& row : velto::config::GuiLanguages) {
    const QString code = QString::fromLatin1(row.code);
    auto* action = menu->addAction(code.toUpper() + QStringLiteral("  ") + QString::fromUtf8(row.nativeName));
    action->setCheckable(true);
    action->setData(code);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, code] { selectLanguage(code); });
  }
  content->rightLayout->addWidget(languageButton);
  // Has to come after the language button and its menu exist, because the function returns at once
  // without them.
  refreshViewText();
}

// On success nothing more is done here; the bar's wording is renewed in changeEvent().
void TopControlBar::selectLanguage(const QString& code) {
  if (velto::config::GuiLanguage::instance().select(code)) {
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Language"),
                              tr("Could not load the selected language."), QMessageBox::Ok, this);
  // open() returns immediately, so the box cannot live on the stack; it deletes itself when
  // closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  refreshViewText();  // the menu's check mark goes back to the active language
}

// Changes the button's picture and tool tip to match the given state. It does not switch the
// window; a click only emits signalFullScreenToggle.
void TopControlBar::setFullScreenState(bool fullScreen) {
  if (fullScreenButton == nullptr) {
    return;
  }
  fullScreenButton->setIcon(QIcon(fullScreen ? QStringLiteral(":/icon/fullscreen_undo.png")
                                             : QStringLiteral(":/icon/fullscreen.png")));
  const QString token = shortcutTooltipToken(guiShortcutPresentation(GuiShortcutId::Fullscreen));
  fullScreenButton->setToolTip(fullScreen ? tr("Leave fullscreen %1").arg(token)
                                          : tr("Enter fullscreen %1").arg(token));
}

// Renews the text of the view and simulation controls. Since the bar is built step by step,
// controls that may not exist yet are checked for null.
void TopControlBar::refreshViewText() {
  if (languageButton == nullptr) {
    return;
  }
  const QString code = velto::config::GuiLanguage::instance().code();
  languageButton->setText(code.toUpper());
  languageButton->setAccessibleName(tr("Language"));
  languageButton->setToolTip(tr("Language"));
  for (QAction* action : languageButton->menu()->actions()) {
    // setChecked() does not emit triggered(), so marking the active language does not call
    // selectLanguage() again.
    action->setChecked(action->data().toString() == code);
  }
  exportButton->setToolTip(tr("Export EPANET network"));
  updateSimulationStatisticsAvailability();
  refreshSimulationRunTooltip();
  if (simulationSettingsButton != nullptr) {
    simulationSettingsButton->setToolTip(tr("Simulation settings"));
  }
  if (resultTimeSelector != nullptr) {
    resultTimeSelector->setToolTip(tr("Select simulation time point"));
  }
  if (previousResultButton != nullptr) {
    previousResultButton->setToolTip(tr("Previous simulation time point"));
  }
  if (nextResultButton != nullptr) {
    nextResultButton->setToolTip(tr("Next simulation time point"));
  }
  if (playbackButton != nullptr) {
    // The tool tip names the action the next click performs, so it depends on whether the timer is
    // running.
    const bool playing = playbackTimer != nullptr && playbackTimer->isActive();
    playbackButton->setToolTip(playing ? tr("Pause simulation timeline") : tr("Play simulation timeline"));
  }
  if (playbackSpeedSelector != nullptr) {
    playbackSpeedSelector->setToolTip(tr("Simulation playback speed"));
  }
  setFullScreenState(topLevelFullScreen(this));
}

}  // namespace velto::app
