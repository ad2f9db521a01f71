// The Maps page's provider editor: the local providers of the in-process map server as an editable
// table, saved as one whole list once the user pauses, with each row's personal fallback.

#include "velto/app/projects/map_settings_widget.h"

#include <velto/app/live_ui_text.h>
#include <velto/map/map_provider_catalog.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace velto::app {
namespace {

// Strings marked for "MapSettingsWidget" are looked up under this context, while headers, buttons
// and help texts use "LiveUiText". A string marked in one and looked up in the other would show
// its untranslated source.
constexpr const char* kProviderEditorContext = "MapSettingsWidget";
// The status label carries its untranslated text in this property, and retranslateStatus in
// map_settings_widget.cpp reads it under the same spelling. Change both together, or the provider
// status stops following the language.
constexpr const char* kProviderStatusProperty = "veltoLocalizedSource";
constexpr int kProviderSaveDelayMs = 650;
// The column numbers must agree with the header list and the column count of 6 in
// buildServerSection.
constexpr int kProviderColumnOn = 0;
constexpr int kProviderColumnName = 1;
constexpr int kProviderColumnUrl = 2;
constexpr int kProviderColumnMinimum = 3;
constexpr int kProviderColumnMaximum = 4;
constexpr int kProviderColumnFallback = 5;
// Set on the URL item of a row made by addProvider, so that retranslateProviderRows knows which
// URL cells carry the hint tooltip. It sits one above Qt::UserRole, which holds the provider id on
// the name item.
constexpr int kProviderNewRowRole = Qt::UserRole + 1;

const char* const kProviderNoFallback =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "None (enlarge available tiles)");
const char* const kProviderIdToolTip = QT_TRANSLATE_NOOP("MapSettingsWidget", "Provider UUID: %1");
const char* const kProviderUrlHint = QT_TRANSLATE_NOOP(
    "MapSettingsWidget", "Enter an XYZ tile URL template such as https://tiles.example.org/{z}/{x}/{y}.png");
const char* const kProviderNewName = QT_TRANSLATE_NOOP("MapSettingsWidget", "New map provider");
const char* const kProviderSaved = QT_TRANSLATE_NOOP("MapSettingsWidget", "Provider changes saved.");
const char* const kProviderNotLoaded =
    QT_TRANSLATE_NOOP("MapSettingsWidget",
                      "Cannot edit providers until the server catalog has loaded. Check the map server "
                      "connection and click Reload.");
const char* const kProviderIncomplete =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Enter a provider name and tile URL, and check its zoom limits.");
const char* const kProviderUpdating = QT_TRANSLATE_NOOP("MapSettingsWidget", "Updating map providers...");
const char* const kProviderEnterUrl = QT_TRANSLATE_NOOP(
    "MapSettingsWidget", "Enter the new provider's tile URL. Changes save when the row is complete.");

// Marked apart from its translate call, where the catalogue's extractor finds it.
const char* const kProviderGroupTitle = QT_TRANSLATE_NOOP("LiveUiText", "2D Map Providers");

// Translates at the moment of the call, so text already on screen must be set again after a
// language change.
QString providerEditorText(const char* source) {
  return QCoreApplication::translate(kProviderEditorContext, source);
}

// The label gets its text only through the bound lambda. That lambda keeps the bare pointer, so
// `text` must outlive the label, as the string literals passed here do.
QLabel* providerHelpLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  LiveUiText::bind(label, [label, text] { label->setText(QCoreApplication::translate("LiveUiText", text)); });
  return label;
}

// One row's provider as the fallback rule judges it.
struct ProviderFallbackCandidate {
  QString id;
  QString name;
  int minimumZoom = 0;
  int maximumZoom = 19;
  bool enabled = true;
};

// Whether `candidate` may serve the zooms beyond the row's maximum.
bool offersProviderFallback(const ProviderFallbackCandidate& candidate, const QString& rowId,
                            int rowMaximumZoom) {
  // The candidate must reach deeper than the row and leave no gap after it. For a row ending at
  // 19, a candidate covering 15 to 22 qualifies (22 > 19, 15 <= 20), one covering 21 to 23 does
  // not, because zoom 20 would have no source, and one ending at 19 adds nothing. As each step
  // must raise the maximum, a chain of qualifying choices cannot loop.
  return candidate.enabled && candidate.id != rowId && candidate.maximumZoom > rowMaximumZoom &&
         candidate.minimumZoom <= rowMaximumZoom + 1;
}

// The spin box clamps to 0..30, so a provider stored with maximum 35 shows 30, and the next save
// of the table writes 30.
QSpinBox* providerZoomSpin(int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(0, 30);
  spin->setValue(value);
  return spin;
}

}  // namespace

// Needs a layout already set on `parent`, since the finished group is appended to it. The signals
// are connected before the table is first filled, which is harmless only because
// refreshProviderTable raises populatingProviderTables while it works.
void MapSettingsWidget::buildServerSection(QWidget* parent) {
  auto* box = new QGroupBox(parent);
  LiveUiText::bind(box,
                   [box] { box->setTitle(QCoreApplication::translate("LiveUiText", kProviderGroupTitle)); });
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(providerHelpLabel(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Standalone providers are editable and saved locally. The cascading upstreams and "
                        "low-bandwidth settings are just below this table."),
      box));
  layout->addWidget(providerHelpLabel(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Provider changes are saved automatically. Each provider can fall back to another "
                        "when you zoom beyond its maximum level. Fallbacks can form a chain: A \u2192 B "
                        "\u2192 C, as long as each source offers more detail. Your fallback choices are "
                        "personal; they don't change the server's providers. With no further fallback, "
                        "the highest-resolution tiles are smoothly enlarged."),
      box));

  providerTableWidget = new QTableWidget(0, 6, box);
  providerTableWidget->setObjectName(QStringLiteral("mapProviderTable"));
  // Kept in a bound lambda because the header labels are plain strings that have to be written
  // again for another language.
  LiveUiText::bind(providerTableWidget, [table = providerTableWidget] {
    QStringList labels;
    for (const char* header :
         {QT_TRANSLATE_NOOP("LiveUiText", "On"), QT_TRANSLATE_NOOP("LiveUiText", "Display name"),
          QT_TRANSLATE_NOOP("LiveUiText", "Tile URL"), QT_TRANSLATE_NOOP("LiveUiText", "Min"),
          QT_TRANSLATE_NOOP("LiveUiText", "Max"), QT_TRANSLATE_NOOP("LiveUiText", "My fallback")}) {
      labels << QCoreApplication::translate("LiveUiText", header);
    }
    table->setHorizontalHeaderLabels(labels);
  });
  providerTableWidget->horizontalHeader()->setSectionResizeMode(kProviderColumnName,
                                                                QHeaderView::ResizeToContents);
  providerTableWidget->horizontalHeader()->setSectionResizeMode(kProviderColumnUrl, QHeaderView::Stretch);
  providerTableWidget->setMinimumHeight(220);
  layout->addWidget(providerTableWidget);

  auto* buttons = new QHBoxLayout;
  addProviderPush = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Add provider"), box);
  removeProviderPush =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Remove selected"), box);
  reloadProvidersPush =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Reload from server"), box);
  buttons->addWidget(addProviderPush);
  buttons->addWidget(removeProviderPush);
  buttons->addWidget(reloadProvidersPush);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  providerStatusLabel = new QLabel(box);
  providerStatusLabel->setWordWrap(true);
  layout->addWidget(providerStatusLabel);

  providerSaveTimer = new QTimer(this);
  // Starting a running single-shot timer begins its interval anew, so a burst of edits ends in one
  // save, 650 ms after the last of them.
  providerSaveTimer->setSingleShot(true);
  providerSaveTimer->setInterval(kProviderSaveDelayMs);
  connect(addProviderPush, &QPushButton::clicked, this, &MapSettingsWidget::addProvider);
  connect(removeProviderPush, &QPushButton::clicked, this, &MapSettingsWidget::removeSelectedProvider);
  connect(providerSaveTimer, &QTimer::timeout, this, &MapSettingsWidget::saveProviderEdits);
  // itemChanged fires for changes made by code as well as by the user. The handlers tell them
  // apart by populatingProviderTables, so code that alters items must raise that flag or block the
  // table's signals.
  connect(providerTableWidget, &QTableWidget::itemChanged, this, &MapSettingsWidget::providerTableChanged);
  connect(reloadProvidersPush, &QPushButton::clicked, this, &MapSettingsWidget::reloadProviders);
  connect(&catalog, &map::MapProviderCatalog::catalogChanged, this,
          &MapSettingsWidget::providerCatalogChanged);
  connect(&catalog, &map::MapProviderCatalog::errorOccurred, this, &MapSettingsWidget::providerCatalogFailed);
  connect(&catalog, &map::MapProviderCatalog::providersSaved, this,
          [this] { setProviderStatus(kProviderSaved); });

  refreshProviderTable();
  // Until the server's list has loaded, the table and the add and remove buttons stay disabled;
  // providerCatalogChanged enables them. The reload button is left out, so that the user can
  // always ask again.
  setProviderEditing(catalog.serverLoaded());
  parent->layout()->addWidget(box);
  buildInheritedProviderGroup(parent);
}

void MapSettingsWidget::setProviderEditing(bool enabled) {
  providerTableWidget->setEnabled(enabled);
  addProviderPush->setEnabled(enabled);
  removeProviderPush->setEnabled(enabled);
}

// Appends one row. The caller must hold populatingProviderTables true, because inserting items
// fires itemChanged and would otherwise schedule a save of a half-built row.
void MapSettingsWidget::addProviderRow(const QString& id, const QString& name, const QString& url,
                                       int minimumZoom, int maximumZoom, bool enabled,
                                       const QString& fallbackId) {
  const int row = providerTableWidget->rowCount();
  providerTableWidget->insertRow(row);
  auto* on = new QTableWidgetItem;
  // Without Qt::ItemIsEditable the cell offers its check box but no text editor.
  on->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  on->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
  providerTableWidget->setItem(row, kProviderColumnOn, on);
  auto* nameItem = new QTableWidgetItem(name);
  // The id travels with the name item, since row numbers shift when a row is removed. The other
  // methods read a row's identity from here.
  nameItem->setData(Qt::UserRole, id);
  nameItem->setToolTip(providerEditorText(kProviderIdToolTip).arg(id));
  providerTableWidget->setItem(row, kProviderColumnName, nameItem);
  providerTableWidget->setItem(row, kProviderColumnUrl, new QTableWidgetItem(url));
  QSpinBox* minimum = providerZoomSpin(minimumZoom, providerTableWidget);
  QSpinBox* maximum = providerZoomSpin(maximumZoom, providerTableWidget);
  providerTableWidget->setCellWidget(row, kProviderColumnMinimum, minimum);
  providerTableWidget->setCellWidget(row, kProviderColumnMaximum, maximum);

  auto* fallback = new QComboBox(providerTableWidget);
  fallback->addItem(providerEditorText(kProviderNoFallback), QString());
  // These choices come from the catalogue and are provisional: refreshFallbackChoices soon
  // rebuilds them from the table's rows. They still matter, because that rebuild carries over
  // whatever is selected here, so the stored fallback must be selected first.
  for (const map::MapProviderEntry& entry : catalog.providers()) {
    const ProviderFallbackCandidate candidate{entry.id, entry.name, entry.minimumZoom, entry.maximumZoom,
                                              entry.enabled};
    if (offersProviderFallback(candidate, id, maximumZoom)) {
      fallback->addItem(entry.name, entry.id);
    }
  }
  const int chosen = fallback->findData(fallbackId, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Index 0 is the "None" entry and findData gives -1 for no match, so an unset fallback and one
  // that does not qualify both end on "None".
  fallback->setCurrentIndex(chosen > 0 ? chosen : 0);
  providerTableWidget->setCellWidget(row, kProviderColumnFallback, fallback);

  // Connected after the starting values are set, so building the row does not count as an edit.
  connect(maximum, &QSpinBox::valueChanged, this, &MapSettingsWidget::providerTableChanged);
  connect(minimum, &QSpinBox::valueChanged, this, &MapSettingsWidget::providerTableChanged);
  // Runs for the user's own picks, as refreshFallbackChoices blocks the combo's signals. The row
  // is searched for by id and combo, because a row number captured here would be wrong after a
  // removal above it. No provider save is scheduled: the choice goes to the catalogue by
  // setFallback, apart from the provider list.
  connect(fallback, &QComboBox::currentIndexChanged, this, [this, id, fallback] {
    if (populatingProviderTables) {
      return;
    }
    for (int r = 0; r < providerTableWidget->rowCount(); ++r) {
      const QTableWidgetItem* item = providerTableWidget->item(r, kProviderColumnName);
      if (item != nullptr && item->data(Qt::UserRole).toString() == id &&
          providerTableWidget->cellWidget(r, kProviderColumnFallback) == fallback) {
        rememberFallbackChange(r);
        return;
      }
    }
  });
}

// Throws away the rows with anything typed in them and rebuilds them from the catalogue, so it
// must not run while edits are waiting to be saved.
void MapSettingsWidget::refreshProviderTable() {
  populatingProviderTables = true;
  providerTableWidget->setRowCount(0);
  for (const map::MapProviderEntry& entry : catalog.providers()) {
    addProviderRow(entry.id, entry.name, entry.url, entry.minimumZoom, entry.maximumZoom, entry.enabled,
                   catalog.fallback(entry.id));
  }
  // Still inside the populating flag: a stored fallback that does not qualify is shown as "None"
  // but the stored choice is not overwritten by merely loading the table.
  refreshFallbackChoices();
  populatingProviderTables = false;
}

// Rebuilds the fallback lists from the table as it stands, unsaved edits included. It takes two
// passes because a row's choices depend on the other rows. If A ends at 19 and uses B, lowering
// B's maximum from 22 to 18 removes B from A's list and sets A to "None".
void MapSettingsWidget::refreshFallbackChoices() {
  QList<ProviderFallbackCandidate> rows;
  for (int row = 0; row < providerTableWidget->rowCount(); ++row) {
    const QTableWidgetItem* name = providerTableWidget->item(row, kProviderColumnName);
    const QTableWidgetItem* on = providerTableWidget->item(row, kProviderColumnOn);
    ProviderFallbackCandidate provider;
    provider.id = name != nullptr ? name->data(Qt::UserRole).toString() : QString();
    provider.name = name != nullptr ? name->text() : QString();
    provider.minimumZoom =
        qobject_cast<QSpinBox*>(providerTableWidget->cellWidget(row, kProviderColumnMinimum))->value();
    provider.maximumZoom =
        qobject_cast<QSpinBox*>(providerTableWidget->cellWidget(row, kProviderColumnMaximum))->value();
    provider.enabled = on != nullptr && on->checkState() == Qt::Checked;
    rows.append(provider);
  }
  for (int row = 0; row < rows.size(); ++row) {
    auto* combo = qobject_cast<QComboBox*>(providerTableWidget->cellWidget(row, kProviderColumnFallback));
    // Must be read before clear(), which drops the selection along with the items.
    const QString remembered = combo->currentData().toString();
    // Clearing and refilling moves the current index. Unblocked, those moves would reach the
    // handler from addProviderRow and record choices the user never made.
    const bool wasBlocked = combo->blockSignals(true);
    combo->clear();
    combo->addItem(providerEditorText(kProviderNoFallback), QString());
    for (const ProviderFallbackCandidate& candidate : rows) {
      if (offersProviderFallback(candidate, rows[row].id, rows[row].maximumZoom)) {
        combo->addItem(candidate.name, candidate.id);
      }
    }
    const int match = combo->findData(remembered, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(match > 0 ? match : 0);
    // Writes the loss through by hand, as the combo's own signal is blocked. An empty `remembered`
    // was already "None" and needs no write.
    if (match <= 0 && !remembered.isEmpty() && !populatingProviderTables) {
      // The chosen fallback no longer qualifies: the row falls back to none.
      rememberFallbackChange(row);
    }
    combo->blockSignals(wasBlocked);
  }
}

// Takes the choice from the combo, so the combo must already show the new selection. An empty
// fallback id stands for "None".
void MapSettingsWidget::rememberFallbackChange(int row) {
  const QString providerId =
      providerTableWidget->item(row, kProviderColumnName)->data(Qt::UserRole).toString();
  const auto* combo = qobject_cast<QComboBox*>(providerTableWidget->cellWidget(row, kProviderColumnFallback));
  const QString fallbackId = combo->currentData().toString();
  if (catalog.setFallback(providerId, fallbackId)) {
    pendingFallbackChanges.remove(providerId);
  } else {
    // A choice the catalogue does not accept waits here, and providerCatalogChanged offers it
    // again. The map is keyed by provider, so a later choice for the same row replaces the earlier
    // one.
    pendingFallbackChanges.insert(providerId, fallbackId);
  }
}

void MapSettingsWidget::setProviderStatus(const char* source) {
  // Keeps the source text beside the translated one, so the message can be translated afresh.
  // `source` must be marked for the "MapSettingsWidget" context.
  providerStatusLabel->setProperty(kProviderStatusProperty, QByteArray(source));
  providerStatusLabel->setText(providerEditorText(source));
}

// Name, check box and zoom edits can all change what other rows may fall back to, so the choices
// are rebuilt before the save is scheduled.
void MapSettingsWidget::providerTableChanged() {
  if (populatingProviderTables) {
    return;
  }
  refreshFallbackChoices();
  scheduleProviderSave();
}

void MapSettingsWidget::scheduleProviderSave() {
  if (populatingProviderTables) {
    return;
  }
  // The flag, not the timer, says that the table differs from what was last sent. It stays set
  // when a save is put off, which lets a later trigger pick the edits up.
  providerEditsPending = true;
  providerSaveTimer->start();
}

// Adds a row covering zooms 0 to 19 under a fresh UUID. Nothing is scheduled yet, since the empty
// URL would fail the completeness check; typing the URL fires itemChanged and starts the save.
void MapSettingsWidget::addProvider() {
  populatingProviderTables = true;
  addProviderRow(QUuid::createUuid().toString(QUuid::WithoutBraces), providerEditorText(kProviderNewName),
                 QString(), 0, 19, true, QString());
  const int row = providerTableWidget->rowCount() - 1;
  QTableWidgetItem* url = providerTableWidget->item(row, kProviderColumnUrl);
  // setData and setToolTip also fire itemChanged, so both belong inside the populating flag.
  url->setData(kProviderNewRowRole, true);
  url->setToolTip(providerEditorText(kProviderUrlHint));
  populatingProviderTables = false;
  // The new row is enabled and ends at 19, so it now becomes a choice for rows whose maximum is
  // below 19.
  refreshFallbackChoices();
  providerTableWidget->setCurrentCell(row, kProviderColumnUrl);
  providerTableWidget->editItem(url);
  setProviderStatus(kProviderEnterUrl);
}

void MapSettingsWidget::removeSelectedProvider() {
  const int row = providerTableWidget->currentRow();
  // currentRow() is -1 when no cell is current.
  if (row < 0) {
    return;
  }
  if (const QTableWidgetItem* name = providerTableWidget->item(row, kProviderColumnName)) {
    // Done while the id can still be read from the row. Left in the map, the choice would be
    // offered to the catalogue again for a provider the user removed.
    pendingFallbackChanges.remove(name->data(Qt::UserRole).toString());
  }
  populatingProviderTables = true;
  providerTableWidget->removeRow(row);
  populatingProviderTables = false;
  // Rows that used the removed provider drop to "None", and that change is recorded.
  refreshFallbackChoices();
  scheduleProviderSave();
}

void MapSettingsWidget::reloadProviders() {
  // Unsaved edits are dropped; a save already under way still completes.
  providerSaveTimer->stop();
  // With no edits pending, the next catalogChanged may replace the rows instead of starting
  // another save.
  providerEditsPending = false;
  catalog.refresh();
}

// Sends the table as one list, so a removed row takes effect by its absence. The early returns
// leave providerEditsPending as it was: edits made during a running save, before the catalogue has
// loaded or in an incomplete row stay in the table for a later attempt.
void MapSettingsWidget::saveProviderEdits() {
  if (!providerEditsPending || providerSaveInFlight) {
    return;
  }
  if (!catalog.serverLoaded()) {
    setProviderStatus(kProviderNotLoaded);
    return;
  }
  QList<map::MapProviderEntry> list;
  bool complete = true;
  for (int row = 0; row < providerTableWidget->rowCount(); ++row) {
    map::MapProviderEntry entry;
    const QTableWidgetItem* name = providerTableWidget->item(row, kProviderColumnName);
    const QTableWidgetItem* url = providerTableWidget->item(row, kProviderColumnUrl);
    const QTableWidgetItem* on = providerTableWidget->item(row, kProviderColumnOn);
    entry.id = name->data(Qt::UserRole).toString();
    // Trimmed before the check below, so a name of spaces counts as empty.
    entry.name = name->text().trimmed();
    entry.url = url != nullptr ? url->text().trimmed() : QString();
    entry.enabled = on != nullptr && on->checkState() == Qt::Checked;
    entry.minimumZoom =
        qobject_cast<QSpinBox*>(providerTableWidget->cellWidget(row, kProviderColumnMinimum))->value();
    entry.maximumZoom =
        qobject_cast<QSpinBox*>(providerTableWidget->cellWidget(row, kProviderColumnMaximum))->value();
    // The table has no columns for coverage and remote fetching. They are copied from the known
    // entry, or saving a rename would reset them to their defaults. A new row has no known entry
    // and keeps the defaults.
    if (const map::MapProviderEntry* known = catalog.provider(entry.id)) {
      entry.coverage = known->coverage;
      entry.remoteFetchEnabled = known->remoteFetchEnabled;
    }
    // One unfinished row holds back the whole list. Limits of 10 and 10 pass as a single zoom
    // level; 12 and 10 do not.
    complete =
        complete && !entry.name.isEmpty() && !entry.url.isEmpty() && entry.minimumZoom <= entry.maximumZoom;
    list.append(entry);
  }
  if (!complete) {
    setProviderStatus(kProviderIncomplete);
    return;
  }
  // Both flags change before the call, so a handler that ran from within saveProviders would
  // already see the save as under way. An edit made from here on sets providerEditsPending again
  // and is saved in the next round.
  providerEditsPending = false;
  providerSaveInFlight = true;
  setProviderStatus(kProviderUpdating);
  catalog.saveProviders(list);
}

// Ends the in-flight state, retries waiting fallbacks, then either saves newer edits or shows the
// catalogue's list. Pending edits win over the incoming list, so the user's typing is not
// overwritten.
void MapSettingsWidget::providerCatalogChanged() {
  providerSaveInFlight = false;
  for (auto it = pendingFallbackChanges.begin(); it != pendingFallbackChanges.end();) {
    // erase() returns the next valid iterator, which keeps the loop sound while entries are
    // removed; refused ones stay for the next change.
    it = catalog.setFallback(it.key(), it.value()) ? pendingFallbackChanges.erase(it) : std::next(it);
  }
  if (providerEditsPending) {
    providerSaveTimer->start();
  } else {
    const QWidget* focus = QApplication::focusWidget();
    // While the user edits inside the table its rows are not replaced.
    if (focus == nullptr || (focus != providerTableWidget && !providerTableWidget->isAncestorOf(focus))) {
      refreshProviderTable();
    }
  }
  // Unlocks the editor after the first change signal. Saving still checks serverLoaded() for
  // itself.
  setProviderEditing(true);
}

void MapSettingsWidget::providerCatalogFailed(const QString& message) {
  // A failed save marks its edits as pending again. The timer is not started, so the retry waits
  // for the next edit or catalogue change instead of repeating by itself.
  if (providerSaveInFlight) {
    providerEditsPending = true;
    providerSaveInFlight = false;
  }
  // The catalogue's own text, shown as it came.
  providerStatusLabel->setProperty(kProviderStatusProperty, QVariant());
  providerStatusLabel->setText(message);
}

// Renews the texts that addProviderRow and addProvider set once: tooltips and the "None" entry.
// Provider names are the user's data and stay as they are.
void MapSettingsWidget::retranslateProviderRows() {
  if (providerTableWidget == nullptr) {
    return;
  }
  // setToolTip fires itemChanged; unblocked, switching the language would schedule a provider
  // save.
  const bool wasBlocked = providerTableWidget->blockSignals(true);
  for (int row = 0; row < providerTableWidget->rowCount(); ++row) {
    if (QTableWidgetItem* name = providerTableWidget->item(row, kProviderColumnName)) {
      name->setToolTip(providerEditorText(kProviderIdToolTip).arg(name->data(Qt::UserRole).toString()));
    }
    QTableWidgetItem* url = providerTableWidget->item(row, kProviderColumnUrl);
    if (url != nullptr && url->data(kProviderNewRowRole).toBool()) {
      url->setToolTip(providerEditorText(kProviderUrlHint));
    }
    if (auto* combo =
            qobject_cast<QComboBox*>(providerTableWidget->cellWidget(row, kProviderColumnFallback))) {
      const bool comboBlocked = combo->blockSignals(true);
      // The "None" entry is at index 0 in every list built here, so it can be renamed without
      // touching the selection.
      combo->setItemText(0, providerEditorText(kProviderNoFallback));
      combo->blockSignals(comboBlocked);
    }
  }
  providerTableWidget->blockSignals(wasBlocked);
}

}  // namespace velto::app
