/*
 * Builds the editor sidebar and the two cache pages and turns their clicks into calls on the
 * controller, the map and the terrain repository. Control splits on managementActive_: without it
 * the tool buttons start placement or entity selection, with it setToolboxMode() starts a tile
 * selection for the open page. A finished rectangle comes back as a controller signal that enables
 * that page's delete button; after a confirmation the tile ranges are read for each zoom level.
 * Imagery is deleted directly through the map, while terrain deletion is a request whose end
 * arrives in terrainDeletionFinished().
 */
#include <velto/app/infrastructure_entity.h>
#include <velto/app/live_ui_text.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_editor_controller.h>
#include <velto/map/map_editor_menu_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_widget.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto::map {

namespace {

// Must differ from the groupId values in kAddTools (1 to 9), since all these buttons share one
// QButtonGroup.
constexpr int kSelectGroupId = 100;
constexpr int kToolboxExtraHeight = 16;
// Upper limit of both imagery zoom boxes. zoomForFromBox() can return 20, which the From box then
// cuts to this value.
constexpr int kImageryZoomMaximum = 19;

// One row per Add button. The text stays an untranslated literal, because the button looks up its
// translation again at each language change.
struct AddTool {
  velto::app::GuiShortcutId shortcut;
  const char* text;
  int groupId;
  InfrastructureEntity kind;  // None: the tool is not available yet
};

// The row order is the order of the buttons in the sidebar. A row with kind None still gets a
// button and a shortcut binding, but the button is disabled and has no click handler.
constexpr AddTool kAddTools[] = {
    {velto::app::GuiShortcutId::MapEditorAddPipe, QT_TRANSLATE_NOOP("LiveUiText", "Pipe / Cable"), 1,
     InfrastructureEntity::Pipe},
    {velto::app::GuiShortcutId::MapEditorAddJunction, QT_TRANSLATE_NOOP("LiveUiText", "Junction"), 2,
     InfrastructureEntity::Junction},
    {velto::app::GuiShortcutId::MapEditorAddValve, QT_TRANSLATE_NOOP("LiveUiText", "Valve / Switch"), 3,
     InfrastructureEntity::Valve},
    {velto::app::GuiShortcutId::MapEditorAddDemandPoint, QT_TRANSLATE_NOOP("LiveUiText", "Demand Point"), 4,
     InfrastructureEntity::DemandPoint},
    {velto::app::GuiShortcutId::MapEditorAddPump, QT_TRANSLATE_NOOP("LiveUiText", "Pump"), 5,
     InfrastructureEntity::Pump},
    {velto::app::GuiShortcutId::MapEditorAddTank, QT_TRANSLATE_NOOP("LiveUiText", "Tank"), 6,
     InfrastructureEntity::Tank},
    {velto::app::GuiShortcutId::MapEditorAddPowerSource, QT_TRANSLATE_NOOP("LiveUiText", "Power Source"), 7,
     InfrastructureEntity::None},
    {velto::app::GuiShortcutId::MapEditorAddReservoir, QT_TRANSLATE_NOOP("LiveUiText", "Reservoir"), 8,
     InfrastructureEntity::Reservoir},
    {velto::app::GuiShortcutId::MapEditorAddNote, QT_TRANSLATE_NOOP("LiveUiText", "Note"), 9,
     InfrastructureEntity::None},
};

// The source arrives here as a variable, which Qt's string extraction cannot see. Each literal
// passed in therefore needs QT_TRANSLATE_NOOP with the same "LiveUiText" context, or it is missing
// from the translation files and shows untranslated.
QString liveText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// Keeps a button's label and key in step with the shortcut registry. One refresh lambda serves
// both triggers, a language change through LiveUiText and a changed key through shortcutChanged.
// The text pointer is captured as it is, so it must outlive the button; the callers pass string
// literals.
void bindEditorShortcut(QAbstractButton* button, velto::app::GuiShortcutId id, const char* text,
                        QObject* /*owner*/) {
  if (button == nullptr) {
    return;
  }
  auto refresh = [button, id, text] {
    const QKeySequence sequence = velto::app::guiShortcutRegistry()->keySequence(id);
    const QString key = sequence.isEmpty() ? QString() : guiShortcutPresentation(id);
    // The two-argument arg() fills both places in one pass, so a percent sign in the key text is
    // not taken for a placeholder. Without a key the label begins with empty brackets, as in "[]
    // Pump".
    button->setText(QStringLiteral("[%1] %2").arg(key, liveText(text)));
    // Has to follow setText(), because QAbstractButton replaces or clears its shortcut whenever
    // the text is set.
    button->setShortcut(sequence);
  };
  velto::app::LiveUiText::bind(button, refresh);
  installShortcutEditContextMenu(button, id);
  // The button is the context object, so the connection ends with it and the captured pointer is
  // not used after the button is gone.
  QObject::connect(velto::app::guiShortcutRegistry(), &velto::app::GuiShortcutRegistry::shortcutChanged,
                   button, [id, refresh](velto::app::GuiShortcutId changed) {
                     if (changed == id) {
                       refresh();
                     }
                   });
}

// The map zoom as the From box of a cache page takes it; the box's own range then applies.
int zoomForFromBox(double zoom) {
  // NaN and infinity are caught first, since clamp() lets NaN through and lround() has no defined
  // result for it. Finite values are clamped and then rounded: 0.3 gives 1, 12.4 gives 12, 12.6
  // gives 13 and 25 gives 20.
  if (!std::isfinite(zoom)) {
    return 1;
  }
  return int(std::lround(std::clamp(zoom, 1.0, 20.0)));
}

QLabel* wrappedCaption(const char* text, QWidget* parent) {
  auto* label = velto::app::LiveUiText::caption<QLabel>(text, parent);
  label->setWordWrap(true);
  return label;
}

// A warning box over `parent` with a destructive button and Cancel (the default and the escape
// button), opened without blocking; `texts` fills in its texts now and on language changes.
// Returns the destructive button.
QPushButton* openDeletionBox(QWidget* parent, const std::function<void(QMessageBox*, QPushButton*)>& texts) {
  auto* box = new QMessageBox(parent);
  // The box deletes itself on closing, so the returned button is valid only while the box is open.
  // Callers connect to it right after this function returns; open() does not wait for an answer,
  // so no click can come before that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  QPushButton* destructive = box->addButton(QString(), QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  velto::app::LiveUiText::bind(box, [box, destructive, texts] { texts(box, destructive); });
  box->open();
  return destructive;
}

// Appends the page with an empty icon; its title follows the language. Returns its index.
int insertCachePage(QToolBox* toolbox, QWidget* page, const char* title) {
  const int index = toolbox->addItem(page, QIcon(), QString());
  // The title is set through indexOf(page) at each refresh, so it follows the page even if its
  // position changes. The returned index has no such protection: the widget stores it and compares
  // it with currentIndex(), so pages must not be inserted before or moved around these two.
  velto::app::LiveUiText::bind(
      page, [toolbox, page, title] { toolbox->setItemText(toolbox->indexOf(page), liveText(title)); });
  return index;
}

}  // namespace

// Builds the sentence from a tile part, an optional source part and a full stop, then wraps it if
// there was an error. For 12 tiles and 1 file with sourceDeleted set it gives "Deleted 12 terrain
// tiles and 1 source data file."; with sourceDeleted false the file count is ignored.
QString terrainDeletionResultText(int tiles, int files, bool sourceDeleted, const QString& error) {
  QString text;
  // One has its own text because %n picks a singular form only from a loaded translation; the
  // plain English source would read "1 terrain tiles". Zero takes the plural branch.
  if (tiles == 1) {
    text = QCoreApplication::translate("MapEditorMenuWidget", "Deleted %1 terrain tile").arg(1);
  } else if (tiles < 0) {
    text = liveText(QT_TRANSLATE_NOOP("LiveUiText", "Deleted the terrain tiles"));
  } else {
    text = QCoreApplication::translate("MapEditorMenuWidget", "Deleted %n terrain tiles", nullptr, tiles);
  }
  if (sourceDeleted) {
    if (files == 1) {
      text += QCoreApplication::translate("MapEditorMenuWidget", " and %1 source data file").arg(1);
    } else if (files < 0) {
      text += liveText(QT_TRANSLATE_NOOP("LiveUiText", " and the source data"));
    } else {
      text += QCoreApplication::translate("MapEditorMenuWidget", " and %n source data files", nullptr, files);
    }
  }
  text += QLatin1Char('.');
  if (!error.isEmpty()) {
    // The result is rich text, so the error is escaped to keep characters such as < from being
    // read as markup. Both values go into one arg() call, so a "%2" within the error is left
    // alone.
    text = liveText(QT_TRANSLATE_NOOP("LiveUiText", "<b>Terrain deletion failed:</b> %1<br>Partially: %2"))
               .arg(error.toHtmlEscaped(), text);
  }
  return text;
}

// The controller is used without a check and must not be null, while the map, its model, the
// canvas and the terrain repository are each tested before use. The section and page builders need
// layout_, controller_ and the other members from the initializer list, and they create the
// buttons that the calls at the end of this constructor work on.
MapEditorMenuWidget::MapEditorMenuWidget(MapWidget* map, MapCanvasWidget* canvas,
                                         MapEditorController* controller, MapTerrainRepository* terrain,
                                         CanvasMode mode, QWidget* parent)
    : QWidget(parent),
      mode_(mode),
      layout_(new QVBoxLayout(this)),
      map_(map),
      navigation_(new MapNavigationWidget(map, mode, canvas, this)),
      canvas_(canvas),
      controller_(controller),
      terrain_(terrain),
      toolbox_(new QToolBox(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  toolbox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout_->addWidget(navigation_);
  buildEditNetworkSection();
  createToolboxCache(toolbox_);
  createToolboxTerrain(toolbox_);
  layout_->addStretch();

  // Connected after both pages are in, so the currentChanged that QToolBox emits for its first
  // page does not reach setToolboxMode().
  connect(toolbox_, &QToolBox::currentChanged, this, &MapEditorMenuWidget::setToolboxMode);
  connect(navigation_, &MapNavigationWidget::signalSlideOpacityChanged, this,
          &MapEditorMenuWidget::signalSlideOpacityChanged);
  if (map_ != nullptr && map_->model() != nullptr) {
    connect(map_->model(), &MapModel::viewModeChanged, this, &MapEditorMenuWidget::applyViewMode);
  }
  if (terrain_ != nullptr) {
    connect(terrain_, &MapTerrainRepository::signalTerrainDatasetChanged, this,
            &MapEditorMenuWidget::applyTerrainDataset);
  }

  // setChecked() emits toggled but not clicked, so the Select button's click handler does not run
  // and the rectangle selection is started by hand. The two apply calls then fetch the present
  // dataset and view mode, because the signals connected above report only later changes.
  selectButton_->setChecked(true);
  controller_->startRectangleSelection(false, true);
  applyTerrainDataset();
  applyViewMode(map_ != nullptr && map_->model() != nullptr ? map_->model()->viewMode()
                                                            : MapViewMode::View2d);
}

MapEditorMenuWidget::~MapEditorMenuWidget() = default;

void MapEditorMenuWidget::buildEditNetworkSection() {
  auto* section = new QWidget(this);
  auto* sectionLayout = new QVBoxLayout(section);
  toolList_ = new QWidget(section);
  auto* toolLayout = new QVBoxLayout(toolList_);
  toolLayout->setContentsMargins(0, 0, 0, 0);
  toolGroup_ = new QButtonGroup(this);
  toolGroup_->setExclusive(true);

  selectButton_ = new QRadioButton(section);
  velto::app::LiveUiText::bind(selectButton_, [button = selectButton_] {
    button->setToolTip(
        liveText(QT_TRANSLATE_NOOP("LiveUiText", "Cancel placement and return to selection mode")));
  });
  bindEditorShortcut(selectButton_, velto::app::GuiShortcutId::MapEditorSelect,
                     QT_TRANSLATE_NOOP("LiveUiText", "Select"), this);
  toolLayout->addWidget(selectButton_);
  toolGroup_->addButton(selectButton_, kSelectGroupId);
  // Connected to clicked, which also fires when Select is already the checked tool, so pressing it
  // again restarts the selection. In management the click is ignored, because the rectangle
  // selection then belongs to the open cache page.
  connect(selectButton_, &QRadioButton::clicked, this, [this] {
    if (!managementActive_) {
      startEntityRectangleSelection();
    }
  });

  deleteButton_ = new QToolButton(section);
  bindEditorShortcut(deleteButton_, velto::app::GuiShortcutId::MapEditorDelete,
                     QT_TRANSLATE_NOOP("LiveUiText", "Delete Selected"), this);
  deleteButton_->setEnabled(false);
  toolLayout->addWidget(deleteButton_);
  // The selection state is kept in hasSelection_ because applyViewMode() has to work out the
  // button again when the view changes without a new selection signal. Delete is available only
  // with a selection and outside the Globe view; without a map or model the view counts as not
  // being Globe.
  connect(controller_, &MapEditorController::signalEntitySelectionChanged, this, [this](bool selected) {
    hasSelection_ = selected;
    deleteButton_->setEnabled(selected && (map_ == nullptr || map_->model() == nullptr ||
                                           map_->model()->viewMode() != MapViewMode::Globe));
  });
  connect(deleteButton_, &QToolButton::clicked, controller_, &MapEditorController::deleteSelectedEntities);

  toolLayout->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Add:"), toolList_));

  for (const AddTool& tool : kAddTools) {
    auto* button = new QRadioButton(section);
    bindEditorShortcut(button, tool.shortcut, tool.text, this);
    toolLayout->addWidget(button);
    toolGroup_->addButton(button, tool.groupId);
    if (tool.kind == InfrastructureEntity::None) {
      button->setEnabled(false);
      continue;
    }
    // Uses clicked rather than toggled, so checking a button from code does not start a placement.
    // On a switch Qt emits toggled before clicked, so the stop connected to idToggled below comes
    // first and does not cancel the new placement. Clicking the tool that is already checked
    // toggles nothing and calls startEntityPositioning() again without a stop.
    connect(button, &QRadioButton::clicked, controller_,
            [controller = controller_, kind = tool.kind] { controller->startEntityPositioning(kind); });
  }
  sectionLayout->addWidget(toolList_);

  guideCheckBox_ = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Map Editor Guide"), section);
  // Checked before the toggled connection is made, so the initial state is not signalled. It
  // agrees with the guide dock's own default, where requestedVisible_ starts as true.
  guideCheckBox_->setChecked(true);
  velto::app::LiveUiText::bind(guideCheckBox_, [box = guideCheckBox_] {
    box->setToolTip(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Show or hide the Map Editor Guide")));
  });
  sectionLayout->addWidget(guideCheckBox_);
  connect(guideCheckBox_, &QCheckBox::toggled, this,
          &MapEditorMenuWidget::signalMapEditorGuideVisibilityChanged);

  // A switch between two tools toggles twice; the new tool's click then starts its positioning.
  connect(toolGroup_, &QButtonGroup::idToggled, controller_,
          [controller = controller_] { controller->stopEntityPositioning(); });
  layout_->addWidget(section);
}

// Placement is stopped before the selection starts. The arguments (false, true) are the ones used
// for selecting entities; the cache pages pass (false, false) to select tiles.
void MapEditorMenuWidget::startEntityRectangleSelection() {
  controller_->stopEntityPositioning();
  controller_->startRectangleSelection(false, true);
}

// In management the search is limited to the navigation panel, so an editing key cannot start a
// tool that does not belong to that mode. The cast gives both branches of the conditional one
// common pointer type, without which it would not compile.
bool MapEditorMenuWidget::triggerButtonShortcut(const QKeyEvent* event) {
  return MapNavigationWidget::triggerButtonShortcut(
      managementActive_ ? static_cast<QWidget*>(navigation_) : this, event);
}

// A real change passes on through toggled as signalMapEditorGuideVisibilityChanged, while setting
// the present state emits nothing. Feeding that signal back into this slot therefore ends after
// one round.
void MapEditorMenuWidget::setMapEditorGuideChecked(bool checked) {
  guideCheckBox_->setChecked(checked);
}

// A change of view returns the group to Select; if an Add tool was checked, the idToggled
// connection stops its placement. The tool list is enabled in each mode, and only Delete depends
// on the view.
void MapEditorMenuWidget::applyViewMode(MapViewMode mode) {
  selectButton_->setChecked(true);
  toolList_->setEnabled(true);
  deleteButton_->setEnabled(mode != MapViewMode::Globe && hasSelection_);
}

// The flag is set before anything else, because setToolboxMode() returns at once without it and
// receivers of the signal may ask isEditNetworkSectionActive(). Leaving management drops the tile
// selections, returns the tile kind to Imagery and starts entity selection. A repeated call with
// true emits no signal but sets up the open page again, which discards its region; a repeated
// false does nothing.
void MapEditorMenuWidget::setManagementActive(bool on) {
  if (on != managementActive_) {
    managementActive_ = on;
    emit signalEditNetworkSectionActive(!on);
    if (!on) {
      clearCacheSelections();
      controller_->setTileSelectionKind(MapEditorTileSelectionKind::Imagery);
      selectButton_->setChecked(true);
      startEntityRectangleSelection();
      return;
    }
  }
  if (on) {
    setToolboxMode(toolbox_->currentIndex());
  }
}

// Runs on each page change and on entering management. A region belongs to the page it was drawn
// on, so the old overlay and both delete buttons are reset before the tile kind changes. An index
// that matches neither page, such as -1 for an empty toolbox, starts no selection.
void MapEditorMenuWidget::setToolboxMode(int index) {
  if (!managementActive_) {
    return;
  }
  controller_->stopEntityPositioning();
  controller_->clearTileSelectionOverlay();
  tileDeleteButton_->setChecked(false);
  tileDeleteButton_->setEnabled(false);
  terrainSelectionValid_ = false;
  refreshTerrainDeleteButton();
  if (index == imageryPageIndex_) {
    controller_->setTileSelectionKind(MapEditorTileSelectionKind::Imagery);
    controller_->startRectangleSelection(false, false);
  } else if (index == terrainPageIndex_) {
    controller_->setTileSelectionKind(MapEditorTileSelectionKind::Terrain);
    controller_->startRectangleSelection(false, false);
  }
  updateToolboxHeight(index);
}

// Fixes the toolbox to the height its open page needs. The work is put off to the next event loop
// pass, so pending changes to texts and visibility are in place, and it is dropped if another page
// has been opened by then or the widget is gone.
void MapEditorMenuWidget::updateToolboxHeight(int index) {
  QTimer::singleShot(0, this, [this, index] {
    if (toolbox_->currentIndex() != index) {
      return;
    }
    QWidget* page = toolbox_->widget(index);
    if (page == nullptr) {
      return;
    }
    const int width = std::max(1, toolbox_->contentsRect().width());
    int pageHeight = page->sizeHint().height();
    // The captions wrap, so the height depends on the width and sizeHint() alone would not do.
    // invalidate() discards the cached sizes first, as a text may have just changed or the status
    // label may have just appeared.
    if (QLayout* pageLayout = page->layout()) {
      pageLayout->invalidate();
      pageLayout->activate();
      if (pageLayout->hasHeightForWidth()) {
        pageHeight = pageLayout->totalHeightForWidth(width);
      }
    } else if (page->hasHeightForWidth()) {
      pageHeight = page->heightForWidth(width);
    }
    // The tab buttons are direct children of the toolbox, whereas the buttons on the pages lie
    // deeper, so the direct-children search counts just the tabs. If it finds none, the space not
    // taken by the page serves as the estimate.
    int tabs = 0;
    for (QAbstractButton* tab :
         toolbox_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      tabs += tab->sizeHint().height();
    }
    if (tabs == 0) {
      tabs = std::max(0, toolbox_->height() - page->height());
    }
    const QMargins margins = toolbox_->contentsMargins();
    // For example, a page of 300, two tabs of 24 each and no margins give 300 + 48 + 16 = 364.
    toolbox_->setFixedHeight(pageHeight + tabs + margins.top() + margins.bottom() + kToolboxExtraHeight);
    toolbox_->updateGeometry();
    updateGeometry();
  });
}

// Both pages listen to the same two rectangle signals of the controller. This test lets only the
// page that is open in management react, so a region drawn for terrain does not enable the imagery
// button, and the reverse.
bool MapEditorMenuWidget::cachePageActive(int pageIndex) const {
  return managementActive_ && toolbox_->currentIndex() == pageIndex;
}

void MapEditorMenuWidget::createToolboxCache(QToolBox* toolbox) {
  auto* page = new QWidget(toolbox);
  auto* grid = new QGridLayout(page);
  QLabel* regionLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "<b>Select a region first:</b> right-click and drag on the map (2D or 3D)."),
      page);
  QLabel* rangeLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "<b>Select the zoom level range</b> (from - to) for the tiles you want to delete:"),
      page);
  imageryZoomFrom_ = new QSpinBox(page);
  imageryZoomFrom_->setRange(1, kImageryZoomMaximum);
  imageryZoomTo_ = new QSpinBox(page);
  imageryZoomTo_->setRange(2, kImageryZoomMaximum);
  imageryZoomTo_->setValue(kImageryZoomMaximum);
  QLabel* thenLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText", "Then delete the cached tiles for the selected area and zoom levels:"),
      page);
  tileDeleteButton_ = new QToolButton(page);
  velto::app::LiveUiText::bind(tileDeleteButton_, [button = tileDeleteButton_] {
    button->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete Tiles")));
  });
  tileDeleteButton_->setCheckable(true);
  tileDeleteButton_->setEnabled(false);

  // Keeps From at or below To. With To at 10, raising From to 12 makes the range 12 to 19 and the
  // spin box lifts To to 12; lowering From to 5 later widens the range but leaves To at 12.
  connect(imageryZoomFrom_, &QSpinBox::valueChanged, imageryZoomTo_,
          [to = imageryZoomTo_](int from) { to->setRange(from, kImageryZoomMaximum); });
  if (map_ != nullptr) {
    // From follows the map, so zooming replaces a value the user typed there and may push To up
    // through the connection above.
    connect(map_, &MapWidget::signalZoomLevelChanged, imageryZoomFrom_,
            [from = imageryZoomFrom_](double zoom) { from->setValue(zoomForFromBox(zoom)); });
  }
  connect(controller_, &MapEditorController::signalRectangleSelectionCanceled, tileDeleteButton_, [this] {
    if (cachePageActive(imageryPageIndex_)) {
      tileDeleteButton_->setChecked(false);
      tileDeleteButton_->setEnabled(false);
    }
  });
  connect(controller_, &MapEditorController::signalRectangleSelected, tileDeleteButton_, [this] {
    if (cachePageActive(imageryPageIndex_)) {
      tileDeleteButton_->setEnabled(true);
    }
  });
  connect(tileDeleteButton_, &QToolButton::clicked, this, &MapEditorMenuWidget::confirmImageryDeletion);

  grid->addWidget(regionLabel, 0, 0, 1, 2);
  grid->addWidget(rangeLabel, 1, 0, 1, 2);
  grid->addWidget(imageryZoomFrom_, 2, 0);
  grid->addWidget(imageryZoomTo_, 2, 1);
  grid->addWidget(thenLabel, 3, 0, 1, 2);
  grid->addWidget(tileDeleteButton_, 4, 0, 1, 2);
  imageryPageIndex_ = insertCachePage(toolbox, page, QT_TRANSLATE_NOOP("LiveUiText", "Tile Cache"));
}

// The button is checkable and the click has just checked it, so it is released at once, whatever
// the user answers. The zoom levels are copied, so the question and the deletion agree even if the
// map zoom moves the From box while the box is open.
void MapEditorMenuWidget::confirmImageryDeletion() {
  tileDeleteButton_->setChecked(false);
  const int from = imageryZoomFrom_->value();
  const int to = imageryZoomTo_->value();
  QPushButton* destructive = openDeletionBox(toolbox_, [from, to](QMessageBox* b, QPushButton* destructive) {
    b->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete selected map tiles?")));
    b->setText(
        liveText(QT_TRANSLATE_NOOP("LiveUiText",
                                   "This will permanently delete all cached map tiles in the selected area "
                                   "for zoom levels %1 through %2."))
            .arg(from)
            .arg(to));
    b->setInformativeText(liveText(QT_TRANSLATE_NOOP(
        "LiveUiText",
        "Only continue when you have an internet connection. Deleted tiles may need to be downloaded "
        "again; without internet access, the affected map area can remain blank.")));
    destructive->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete Tiles")));
  });
  connect(destructive, &QAbstractButton::clicked, this, [this, from, to] {
    // Both ends are included: 5 to 7 asks for three ranges. A level without a valid range is
    // skipped. The overlay is cleared only after the loop has read the ranges, and the button
    // stays off until a new region is selected.
    for (int z = from; z <= to; ++z) {
      const MapEditorTileSelectionRange range = controller_->tileSelectionRange(z);
      if (range.valid && map_ != nullptr) {
        map_->deleteCachedTiles(z, range.xMin, range.yMin, range.xMax, range.yMax);
      }
    }
    if (map_ != nullptr) {
      map_->repaint();
    }
    controller_->clearTileSelectionOverlay();
    tileDeleteButton_->setEnabled(false);
  });
}

void MapEditorMenuWidget::createToolboxTerrain(QToolBox* toolbox) {
  auto* page = new QWidget(toolbox);
  auto* grid = new QGridLayout(page);
  QLabel* regionLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "<b>Select a region first:</b> right-click and drag on the map (2D or 3D)."),
      page);
  terrainDatasetLabel_ = new QLabel(page);
  terrainDatasetLabel_->setWordWrap(true);
  // On a language change only the text for a missing dataset is rewritten here. The line
  // describing a dataset is set by applyTerrainDataset() and is not translated, so it is left as
  // it is.
  velto::app::LiveUiText::bind(terrainDatasetLabel_, [this] {
    if (terrain_ == nullptr || terrain_->activeDataset() == nullptr) {
      terrainDatasetLabel_->setText(liveText(
          QT_TRANSLATE_NOOP("LiveUiText",
                            "<i>No terrain dataset yet:</i> terrain tiles can be deleted once the map "
                            "server's terrain service described its dataset.")));
    }
  });
  QLabel* rangeLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "<b>Select the terrain zoom level range</b> (from - to) for the terrain "
                        "tiles you want to delete:"),
      page);
  terrainZoomFrom_ = new QSpinBox(page);
  terrainZoomTo_ = new QSpinBox(page);
  deleteSourceCheckBox_ = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Also delete source elevation data"), page);
  velto::app::LiveUiText::bind(deleteSourceCheckBox_, [box = deleteSourceCheckBox_] {
    box->setToolTip(liveText(QT_TRANSLATE_NOOP(
        "LiveUiText",
        "Also delete the terrain provider's downloaded source data (for Copernicus GLO-30 the 1° × 1° "
        "GeoTIFF cells) covering the selected area, so its terrain is rebuilt from freshly downloaded "
        "data. Source cells are large downloads and may also cover terrain outside the selection.")));
  });
  QLabel* thenLabel = wrappedCaption(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Then delete the cached terrain for the selected area and zoom levels:"),
      page);
  terrainDeleteButton_ = new QToolButton(page);
  velto::app::LiveUiText::bind(terrainDeleteButton_, [button = terrainDeleteButton_] {
    button->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete Terrain")));
  });
  terrainDeleteButton_->setEnabled(false);
  terrainStatusLabel_ = new QLabel(page);
  terrainStatusLabel_->setWordWrap(true);
  terrainStatusLabel_->hide();
  // Binding runs the refresh at once, so terrainStatusLabel_ must already be assigned. No deletion
  // has run yet, so the hidden label stays empty.
  velto::app::LiveUiText::bind(terrainStatusLabel_, [this] { refreshTerrainDeletionText(); });

  // The upper limit is read from the From box at each change and not captured, because it comes
  // from the dataset and changes with it.
  connect(terrainZoomFrom_, &QSpinBox::valueChanged, terrainZoomTo_,
          [from = terrainZoomFrom_, to = terrainZoomTo_](int v) { to->setRange(v, from->maximum()); });
  if (map_ != nullptr) {
    // Ignored without a dataset, since the boxes then have no terrain range to limit the map zoom
    // to.
    connect(map_, &MapWidget::signalZoomLevelChanged, terrainZoomFrom_, [this](double zoom) {
      if (terrain_ != nullptr && terrain_->activeDataset() != nullptr) {
        terrainZoomFrom_->setValue(zoomForFromBox(zoom));
      }
    });
  }
  connect(controller_, &MapEditorController::signalRectangleSelectionCanceled, terrainDeleteButton_, [this] {
    if (cachePageActive(terrainPageIndex_)) {
      terrainSelectionValid_ = false;
      refreshTerrainDeleteButton();
    }
  });
  connect(controller_, &MapEditorController::signalRectangleSelected, terrainDeleteButton_, [this] {
    if (cachePageActive(terrainPageIndex_)) {
      terrainSelectionValid_ = true;
      refreshTerrainDeleteButton();
    }
  });
  connect(terrainDeleteButton_, &QToolButton::clicked, this, &MapEditorMenuWidget::confirmTerrainDeletion);
  if (terrain_ != nullptr) {
    connect(terrain_, &MapTerrainRepository::signalTerrainCacheDeletionFinished, this,
            &MapEditorMenuWidget::terrainDeletionFinished);
  }

  grid->addWidget(regionLabel, 0, 0, 1, 2);
  grid->addWidget(terrainDatasetLabel_, 1, 0, 1, 2);
  grid->addWidget(rangeLabel, 2, 0, 1, 2);
  grid->addWidget(terrainZoomFrom_, 3, 0);
  grid->addWidget(terrainZoomTo_, 3, 1);
  grid->addWidget(deleteSourceCheckBox_, 4, 0, 1, 2);
  grid->addWidget(thenLabel, 5, 0, 1, 2);
  grid->addWidget(terrainDeleteButton_, 6, 0, 1, 2);
  grid->addWidget(terrainStatusLabel_, 7, 0, 1, 2);
  terrainPageIndex_ = insertCachePage(toolbox, page, QT_TRANSLATE_NOOP("LiveUiText", "Terrain Cache"));
}

void MapEditorMenuWidget::clearCacheSelections() {
  controller_->clearTileSelectionOverlay();
  tileDeleteButton_->setChecked(false);
  tileDeleteButton_->setEnabled(false);
  terrainSelectionValid_ = false;
  refreshTerrainDeleteButton();
}

// The single place that decides this button's state. It needs an active dataset, a selected region
// and no deletion in progress, so each change to one of these has to be followed by a call here.
void MapEditorMenuWidget::refreshTerrainDeleteButton() {
  if (terrainDeleteButton_ == nullptr) {
    return;
  }
  terrainDeleteButton_->setEnabled(terrain_ != nullptr && terrain_->activeDataset() != nullptr &&
                                   terrainSelectionValid_ && !terrainDeletionRunning_);
}

void MapEditorMenuWidget::applyTerrainDataset() {
  const MapTerrainDatasetInfo* dataset = terrain_ != nullptr ? terrain_->activeDataset() : nullptr;
  if (dataset != nullptr) {
    terrainZoomFrom_->setEnabled(true);
    terrainZoomTo_->setEnabled(true);
    deleteSourceCheckBox_->setEnabled(true);
    terrainDatasetLabel_->setText(
        QStringLiteral("Dataset <b>%1</b> (%2, %3 m), terrain zoom levels %4 to %5.")
            .arg(dataset->dataset.toHtmlEscaped(), dataset->provider.toHtmlEscaped(),
                 QString::number(dataset->nominalResolutionM, 'g'))
            .arg(dataset->minimumZoom)
            .arg(dataset->maximumZoom));
    controller_->setTerrainZoomRange(dataset->minimumZoom, dataset->maximumZoom);
    // Setting the range may already move From and, through valueChanged, To. If From ends up with
    // the value it had, no signal comes, so To is set explicitly below. With levels 0 to 14 and an
    // imagery zoom of 11, From becomes 11 and To covers 11 to 14, set to 14; an imagery zoom of 17
    // gives 14 for both.
    terrainZoomFrom_->setRange(dataset->minimumZoom, dataset->maximumZoom);
    terrainZoomFrom_->setValue(controller_->imageryZoom(canvas_ != nullptr ? canvas_->size() : QSize()));
    terrainZoomTo_->setRange(terrainZoomFrom_->value(), dataset->maximumZoom);
    terrainZoomTo_->setValue(dataset->maximumZoom);
  } else {
    terrainDatasetLabel_->setText(
        liveText(QT_TRANSLATE_NOOP("LiveUiText",
                                   "<i>No terrain dataset yet:</i> terrain tiles can be deleted once the map "
                                   "server's terrain service described its dataset.")));
    // A minimum above the maximum is a range with no levels in it.
    controller_->setTerrainZoomRange(0, -1);
    terrainZoomFrom_->setEnabled(false);
    terrainZoomTo_->setEnabled(false);
    deleteSourceCheckBox_->setEnabled(false);
  }
  refreshTerrainDeleteButton();
}

// The conditions are tested again because the method can be reached while a deletion runs or after
// the dataset went away. The dataset name, the levels and the source choice are copied, so the
// request matches what the user confirmed even if the active dataset changes while the box is
// open.
void MapEditorMenuWidget::confirmTerrainDeletion() {
  if (terrain_ == nullptr || terrain_->activeDataset() == nullptr || terrainDeletionRunning_) {
    return;
  }
  const QString dataset = terrain_->activeDataset()->dataset;
  const int from = terrainZoomFrom_->value();
  const int to = terrainZoomTo_->value();
  const bool withSource = deleteSourceCheckBox_->isChecked();
  QPushButton* destructive = openDeletionBox(toolbox_, [dataset, from, to, withSource](
                                                           QMessageBox* b, QPushButton* destructive) {
    b->setWindowTitle(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete selected terrain?")));
    QString text =
        liveText(QT_TRANSLATE_NOOP("LiveUiText",
                                   "This will permanently delete all cached terrain tiles of dataset "
                                   "%1 in the selected area for terrain zoom levels %2 through %3."))
            .arg(dataset.toHtmlEscaped())
            .arg(from)
            .arg(to);
    if (withSource) {
      text += liveText(QT_TRANSLATE_NOOP(
          "LiveUiText", " The downloaded source elevation data covering the area is deleted as well."));
    }
    b->setText(text);
    b->setInformativeText(
        withSource ? liveText(QT_TRANSLATE_NOOP(
                         "LiveUiText",
                         "Only continue when the map server has an internet connection. The source "
                         "data has to be downloaded again (large files); without internet access "
                         "the affected area stays without terrain relief."))
                   : liveText(QT_TRANSLATE_NOOP("LiveUiText",
                                                "The terrain tiles are rebuilt from the map server's cached "
                                                "source data, or downloaded again where it has none.")));
    destructive->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Delete Terrain")));
  });
  connect(destructive, &QAbstractButton::clicked, this, [this, dataset, from, to, withSource] {
    QList<MapTerrainCacheDeletionRange> ranges;
    for (int z = from; z <= to; ++z) {
      const MapEditorTileSelectionRange range = controller_->tileSelectionRange(z);
      if (range.valid) {
        // The order here is x minimum, x maximum, y minimum, y maximum, unlike
        // map_->deleteCachedTiles(), which takes both minimums before the maximums.
        ranges.append({z, range.xMin, range.xMax, range.yMin, range.yMax});
      }
    }
    // Leaves before any state is touched, so the region and the button stay as they were when no
    // level has a valid range.
    if (ranges.isEmpty() || terrain_ == nullptr) {
      return;
    }
    // The levels were appended in ascending order, so the last range is that of the highest valid
    // level. For 9 to 12 with all of them valid, the source area is given by the tiles of level
    // 12.
    const std::optional<MapTerrainCacheDeletionRange> sourceRange =
        withSource ? std::optional<MapTerrainCacheDeletionRange>(ranges.constLast()) : std::nullopt;
    // Running is set before the request: the repository may report the end before it returns.
    terrainDeletionRunning_ = true;
    terrainDeletionFinished_ = false;
    // Kept in a member because the finished signal carries only counts and an error, while the
    // result sentence also needs to know whether source data was requested.
    deletingSourceData_ = withSource;
    terrainDeletionError_.clear();
    refreshTerrainDeletionText();
    terrainStatusLabel_->show();
    controller_->clearTileSelectionOverlay();
    terrainSelectionValid_ = false;
    refreshTerrainDeleteButton();
    updateToolboxHeight(toolbox_->currentIndex());
    // Comes last, so that an end reported within this call finds all fields set and its result is
    // not overwritten by the "Deleting" state.
    terrain_->deleteCache(dataset, ranges, sourceRange);
  });
}

// A report that arrives while this widget has no deletion running is ignored. The running flag is
// cleared before the text is refreshed, since refreshTerrainDeletionText() tests it first and
// would otherwise keep showing the progress text.
void MapEditorMenuWidget::terrainDeletionFinished(int tiles, int files, const QString& error) {
  if (!terrainDeletionRunning_) {
    return;
  }
  terrainDeletionRunning_ = false;
  deletedTerrainTiles_ = tiles;
  deletedSourceFiles_ = files;
  terrainDeletionFinished_ = true;
  terrainDeletionError_ = error;
  refreshTerrainDeletionText();
  terrainStatusLabel_->show();
  refreshTerrainDeleteButton();
  updateToolboxHeight(toolbox_->currentIndex());
}

// Builds the text from stored fields alone, so it can run again on a language change long after
// the deletion ended. A running deletion takes precedence over an earlier result, and before the
// first deletion the label is left untouched.
void MapEditorMenuWidget::refreshTerrainDeletionText() {
  if (terrainStatusLabel_ == nullptr) {
    return;
  }
  if (terrainDeletionRunning_) {
    terrainStatusLabel_->setText(liveText(QT_TRANSLATE_NOOP("LiveUiText", "Deleting the cached terrain…")));
  } else if (terrainDeletionFinished_) {
    terrainStatusLabel_->setText(terrainDeletionResultText(deletedTerrainTiles_, deletedSourceFiles_,
                                                           deletingSourceData_, terrainDeletionError_));
  }
}

}  // namespace velto::map
