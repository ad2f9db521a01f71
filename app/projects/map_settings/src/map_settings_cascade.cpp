// The Maps page's embedded cascade group: the in-process map server's upstream map servers, in
// the order it asks them, and its three cascade settings, stored after the user pauses and then
// applied to the running server.

#include "velto/app/projects/map_settings_widget.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/tunnel/wireguard_profile_import.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>
#include <velto/tunnel/wireguard_profile_list.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace velto::app {
namespace {

// Keeps an editable table of upstream servers in step with a stored cascade record. Building the
// section reads the record and fills the table before any change signal is connected; from then on
// edits of confirmed rows restart a single-shot timer, whose timeout collects the whole table,
// saves it and asks the running map server to reload. The table itself is the working state: row
// order is the upstream order, and a flag on each name item tells whether the row may be stored.
// The revision from the last read or save goes along with the next save, so it must change only
// when one of them succeeds.
constexpr const char* kCascadeContext = "MapSettingsWidget";
// Dynamic property on the status label that holds the untranslated source of a fixed message. It
// is cleared for messages composed with an error text, which cannot be translated again from one
// source string.
constexpr const char* kCascadeStatusProperty = "veltoLocalizedSource";
constexpr int kCascadeSaveDelayMs = 500;
// Counts table rows, confirmed or not, so a row still waiting for confirmation takes up one of the
// 32 places. The number is also written out in the text of kCascadeLimit, so change both together.
constexpr int kCascadeUpstreamLimit = 32;
constexpr int kCascadeColumnName = 0;
constexpr int kCascadeColumnUrl = 1;
constexpr int kCascadeColumnKey = 2;
constexpr int kCascadeColumnConnection = 3;
// Set on a new row's name item until the user confirms the row.
constexpr int kCascadeUnconfirmedRole = Qt::UserRole + 1;

// QT_TRANSLATE_NOOP only marks these strings for extraction and leaves them untranslated; the
// lookup happens in cascadeText when they are shown. The context named here must stay equal to
// kCascadeContext, or the lookup finds no translation.
const char* const kCascadeSaving =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Saving embedded MAP settings automatically...");
const char* const kCascadeLimit =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "At most 32 MAP upstream servers are supported.");
const char* const kCascadeApplied =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Embedded MAP settings saved and applied.");
// The three messages with %1 take an error text and go through setComposedCascadeStatus; those
// without a placeholder go through setCascadeStatus.
const char* const kCascadeInvalidStored = QT_TRANSLATE_NOOP(
    "MapSettingsWidget",
    "Invalid stored cascade settings: %1. Remote fetching is disabled until they are corrected here.");
const char* const kCascadeNotSaved =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Not saved yet: %1. Correct the settings to save automatically.");
const char* const kCascadeNotApplied =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Saved, but not applied: %1. The previous settings stay in use.");
const char* const kCascadeUnconfirmed =
    QT_TRANSLATE_NOOP("MapSettingsWidget",
                      "The new upstream is not saved yet: enter its URL, choose its connection, then click "
                      "\"Confirm upstream\".");
const char* const kCascadeDirect = QT_TRANSLATE_NOOP("MapSettingsWidget", "Direct connection");
const char* const kCascadeProfileEntry = QT_TRANSLATE_NOOP("MapSettingsWidget", "WireGuard: %1");
const char* const kCascadeMissingProfile =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "Missing profile (not usable)");
const char* const kCascadeProfilesToolTip =
    QT_TRANSLATE_NOOP("MapSettingsWidget", "WireGuard profiles are managed in Settings \u2192 WireGuard VPN");

QString cascadeText(const char* source) {
  return QCoreApplication::translate(kCascadeContext, source);
}

// Looks up captions, headers and the help text, which are marked under the context "LiveUiText"
// rather than that of the status messages. A string marked for one context is not found through
// the other helper.
QString cascadeLiveText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// One row as typed.
struct CascadeRowText {
  QString name;
  QString url;
  QString apiKey;
  QString profileId;
  // Carried along when rows are rebuilt, so that moving a new row does not confirm it by accident.
  bool confirmed = true;
};

}  // namespace

// Order matters here: the status label must exist before the record is read, because a failed read
// writes to it, and the change signals are connected only after the widgets hold the stored
// values.
void MapSettingsWidget::buildEmbeddedCascadeSection(QWidget* parent) {
  auto* box = new QGroupBox(parent);
  LiveUiText::bind(box, [box] {
    box->setTitle(cascadeLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Embedded MAP cascading")));
  });
  auto* layout = new QVBoxLayout(box);
  auto* help = new QLabel(box);
  help->setWordWrap(true);
  QFont italic = help->font();
  italic.setItalic(true);
  help->setFont(italic);
  LiveUiText::bind(help, [help] {
    help->setText(cascadeLiveText(QT_TRANSLATE_NOOP(
        "LiveUiText",
        "Standalone only: each missing map or terrain tile is requested from these MAP servers in order. "
        "Local cache is checked first. Prefer HTTPS for API keys. Each upstream is reached directly or "
        "through a WireGuard profile of Settings \u2192 WireGuard VPN; a WireGuard upstream is never "
        "contacted directly. Changes apply immediately.")));
  });
  layout->addWidget(help);

  cascadeUpstreamTable = new QTableWidget(0, 4, box);
  cascadeUpstreamTable->setObjectName(QStringLiteral("embeddedMapCascadeUpstreams"));
  LiveUiText::bind(cascadeUpstreamTable, [table = cascadeUpstreamTable] {
    table->setHorizontalHeaderLabels({cascadeLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Name")),
                                      cascadeLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Upstream MAP URL")),
                                      cascadeLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Read API key")),
                                      cascadeLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Connection"))});
  });
  QHeaderView* header = cascadeUpstreamTable->horizontalHeader();
  header->setSectionResizeMode(kCascadeColumnName, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kCascadeColumnUrl, QHeaderView::Stretch);
  header->setSectionResizeMode(kCascadeColumnKey, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kCascadeColumnConnection, QHeaderView::ResizeToContents);
  cascadeUpstreamTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  cascadeUpstreamTable->setSelectionMode(QAbstractItemView::SingleSelection);
  cascadeUpstreamTable->setMinimumHeight(170);
  layout->addWidget(cascadeUpstreamTable);

  auto* buttons = new QHBoxLayout;
  addUpstreamPush = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Add upstream"), box);
  removeUpstreamPush =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Remove selected"), box);
  moveUpstreamUpPush = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Move up"), box);
  moveUpstreamDownPush = LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Move down"), box);
  confirmUpstreamPush =
      LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Confirm upstream"), box);
  confirmUpstreamPush->setObjectName(QStringLiteral("embeddedMapCascadeConfirmUpstream"));
  // No row is current yet; refreshConfirmUpstreamButton enables the button once the current row is
  // an unconfirmed one.
  confirmUpstreamPush->setEnabled(false);
  for (QPushButton* button :
       {addUpstreamPush, confirmUpstreamPush, removeUpstreamPush, moveUpstreamUpPush, moveUpstreamDownPush}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addLayout(
      wireGuardProfileButtons(box, [this](const QString& profileId) { cascadeProfileImported(profileId); }));

  allowDirectFetchCheck = LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Allow direct OSM/imagery/Copernicus downloads as last resort"), box);
  poorInternetModeCheck = LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Poor Internet mode (optimized MAP-to-MAP transfers)"), box);
  layout->addWidget(allowDirectFetchCheck);
  layout->addWidget(poorInternetModeCheck);
  auto* form = new QFormLayout;
  jpegQualitySpin = new QSpinBox(box);
  jpegQualitySpin->setRange(1, 100);
  form->addRow(LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "JPEG quality"), box),
               jpegQualitySpin);
  layout->addLayout(form);

  cascadeStatusLabel = new QLabel(box);
  cascadeStatusLabel->setObjectName(QStringLiteral("embeddedMapCascadeStatus"));
  cascadeStatusLabel->setWordWrap(true);

  // Read once, when the page is built.
  map_server::MapCascadeConfig stored;
  QString error;
  auto repository = map_server::SettingsRepository::openStandaloneForCurrentUser(&error);
  // Reading also fills cascadeRevision, which the first save hands back to the repository. If the
  // repository cannot be opened, the read is skipped and the opening error is the one shown.
  const bool read = repository && repository->readCascade(&stored, &cascadeRevision, &error);
  if (read) {
    for (const map_server::MapCascadeUpstream& upstream : stored.upstreams) {
      appendCascadeUpstream(upstream.name, upstream.url.toString(QUrl::FullyEncoded),
                            QString::fromUtf8(upstream.apiKey), upstream.wireGuardProfileId);
    }
  } else {
    // A failed read may have filled part of the config, so it is replaced as a whole. The page
    // then shows no upstreams, direct fetching and poor Internet mode off and a JPEG quality of
    // 75; nothing is written until the user changes something.
    stored = map_server::MapCascadeConfig();
    stored.allowDirectFetch = false;
    stored.poorInternetMode = false;
    stored.jpegQuality = 75;
    setComposedCascadeStatus(cascadeText(kCascadeInvalidStored).arg(error));
  }
  // Set before the connections below, so that loading neither schedules a store nor replaces the
  // error message just shown.
  allowDirectFetchCheck->setChecked(stored.allowDirectFetch);
  poorInternetModeCheck->setChecked(stored.poorInternetMode);
  jpegQualitySpin->setValue(stored.jpegQuality);
  layout->addWidget(cascadeStatusLabel);

  cascadeSaveTimer = new QTimer(this);
  cascadeSaveTimer->setSingleShot(true);
  cascadeSaveTimer->setInterval(kCascadeSaveDelayMs);
  connect(cascadeSaveTimer, &QTimer::timeout, this, &MapSettingsWidget::saveEmbeddedCascadeSettings);
  // Covers only the name and URL cells, which are table items. The key editor and the connection
  // choice are cell widgets, which do not raise itemChanged; appendCascadeUpstream connects those
  // for each row.
  connect(cascadeUpstreamTable, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { cascadeRowEdited(item->row()); });
  connect(cascadeUpstreamTable, &QTableWidget::currentCellChanged, this,
          &MapSettingsWidget::refreshConfirmUpstreamButton);
  connect(confirmUpstreamPush, &QPushButton::clicked, this, &MapSettingsWidget::confirmCascadeUpstream);
  connect(allowDirectFetchCheck, &QCheckBox::toggled, this, &MapSettingsWidget::scheduleEmbeddedCascadeSave);
  connect(poorInternetModeCheck, &QCheckBox::toggled, this, &MapSettingsWidget::scheduleEmbeddedCascadeSave);
  connect(jpegQualitySpin, &QSpinBox::valueChanged, this, &MapSettingsWidget::scheduleEmbeddedCascadeSave);
  connect(addUpstreamPush, &QPushButton::clicked, this, &MapSettingsWidget::addCascadeUpstream);
  connect(removeUpstreamPush, &QPushButton::clicked, this, &MapSettingsWidget::removeCascadeUpstream);
  connect(moveUpstreamUpPush, &QPushButton::clicked, this, [this] { moveCascadeUpstream(-1); });
  connect(moveUpstreamDownPush, &QPushButton::clicked, this, [this] { moveCascadeUpstream(1); });
  parent->layout()->addWidget(box);
}

// Adds one complete row at the end: two items and two cell widgets. Other methods read the name
// and URL items without a null check, so each row has to be made here. It schedules no store
// itself; callers do that where it is needed.
void MapSettingsWidget::appendCascadeUpstream(const QString& name, const QString& url, const QString& apiKey,
                                              const QString& profileId, bool confirmed) {
  // Setting an item raises itemChanged, which would otherwise be taken for a user's edit and
  // schedule a store while the row is only half built.
  const QSignalBlocker blocker(cascadeUpstreamTable);
  const int row = cascadeUpstreamTable->rowCount();
  cascadeUpstreamTable->insertRow(row);
  auto* nameItem = new QTableWidgetItem(name);
  // Stored inverted, so an item without this data reads as false and counts as confirmed.
  nameItem->setData(kCascadeUnconfirmedRole, !confirmed);
  cascadeUpstreamTable->setItem(row, kCascadeColumnName, nameItem);
  cascadeUpstreamTable->setItem(row, kCascadeColumnUrl, new QTableWidgetItem(url));
  // The key lives in the editor alone, shown as bullets.
  auto* key = new QLineEdit(apiKey, cascadeUpstreamTable);
  key->setEchoMode(QLineEdit::Password);
  cascadeUpstreamTable->setCellWidget(row, kCascadeColumnKey, key);
  auto* connection = new QComboBox(cascadeUpstreamTable);
  connection->setObjectName(QStringLiteral("embeddedMapCascadeConnection"));
  // Filled before its signal is connected below, so choosing the initial entry is not seen as an
  // edit.
  fillWireGuardConnectionCombo(connection, profileId);
  cascadeUpstreamTable->setCellWidget(row, kCascadeColumnConnection, connection);
  // Rows move, so each edit finds its row anew.
  const auto rowOf = [this](const QWidget* cell, int column) {
    // Searches by widget because a row number captured at creation goes stale: an editor created
    // in row 1 is found in row 0 once the row above it has been removed.
    for (int r = 0; r < cascadeUpstreamTable->rowCount(); ++r) {
      if (cascadeUpstreamTable->cellWidget(r, column) == cell) {
        return r;
      }
    }
    return -1;
  };
  // Fires on each keystroke, so typing a key into a confirmed row keeps restarting the pause and
  // the store follows the last character.
  connect(key, &QLineEdit::textChanged, this,
          [this, key, rowOf] { cascadeRowEdited(rowOf(key, kCascadeColumnKey)); });
  connect(connection, &QComboBox::currentIndexChanged, this,
          [this, connection, rowOf] { cascadeRowEdited(rowOf(connection, kCascadeColumnConnection)); });
}

bool MapSettingsWidget::cascadeUpstreamConfirmed(int row) const {
  const QTableWidgetItem* name = cascadeUpstreamTable->item(row, kCascadeColumnName);
  return name == nullptr || !name->data(kCascadeUnconfirmedRole).toBool();
}

// An edit of a confirmed row is stored after the pause; a new row waits for its confirmation, so
// that an address meant for a tunnel is never stored, not even for a moment, as a direct one.
void MapSettingsWidget::cascadeRowEdited(int row) {
  // A row of -1, meaning the cell was not found in the table, skips this test and schedules a
  // store like a confirmed row.
  if (row >= 0 && !cascadeUpstreamConfirmed(row)) {
    setCascadeStatus(kCascadeUnconfirmed);
    return;
  }
  scheduleEmbeddedCascadeSave();
}

void MapSettingsWidget::confirmCascadeUpstream() {
  const int row = cascadeUpstreamTable->currentRow();
  if (row < 0 || cascadeUpstreamConfirmed(row)) {
    return;
  }
  // An open editor's text belongs to what is confirmed.
  if (QWidget* focus = QApplication::focusWidget();
      focus != nullptr && cascadeUpstreamTable->isAncestorOf(focus)) {
    // Losing the focus makes the cell editor commit its text. The row still has its unconfirmed
    // flag at this point, so that commit only repeats the status message; the store is scheduled
    // below, after the flag is cleared.
    focus->clearFocus();
    QCoreApplication::processEvents();
  }
  {
    // Changing the flag also raises itemChanged. It is blocked so that the one store is scheduled
    // explicitly at the end, once the button has been updated.
    const QSignalBlocker blocker(cascadeUpstreamTable);
    cascadeUpstreamTable->item(row, kCascadeColumnName)->setData(kCascadeUnconfirmedRole, false);
  }
  refreshConfirmUpstreamButton();
  scheduleEmbeddedCascadeSave();
}

void MapSettingsWidget::refreshConfirmUpstreamButton() {
  if (confirmUpstreamPush == nullptr) {
    return;
  }
  const int row = cascadeUpstreamTable->currentRow();
  confirmUpstreamPush->setEnabled(row >= 0 && !cascadeUpstreamConfirmed(row));
}

// Each entry carries its profile id as data, with an empty string for a direct connection, and
// that data is what gets stored. Clearing and refilling changes the current index, so callers
// either block the combo's signals or connect them afterwards.
void MapSettingsWidget::fillWireGuardConnectionCombo(QComboBox* combo, const QString& selectedProfileId) {
  combo->clear();
  combo->setToolTip(cascadeText(kCascadeProfilesToolTip));
  combo->addItem(cascadeText(kCascadeDirect), QString());
  // Index 0 is the direct entry; -1 means the wanted profile has not been found yet. With two
  // stored profiles, a match on the second gives count() - 1 = 2.
  int selected = selectedProfileId.isEmpty() ? 0 : -1;
  for (const network::WireGuardProfileEntry& profile : network::listWireGuardProfiles()) {
    combo->addItem(cascadeText(kCascadeProfileEntry).arg(profile.name), profile.id);
    if (!selectedProfileId.isEmpty() && profile.id == selectedProfileId) {
      selected = combo->count() - 1;
    }
  }
  // The wanted id is no longer among the profiles. It is kept as the data of an extra entry, so a
  // later save writes the same id back; falling back to index 0 would silently turn a tunnelled
  // upstream into a direct one.
  if (selected < 0) {
    combo->addItem(cascadeText(kCascadeMissingProfile), selectedProfileId);
    selected = combo->count() - 1;
  }
  combo->setCurrentIndex(selected);
}

QHBoxLayout* MapSettingsWidget::wireGuardProfileButtons(QWidget* parent,
                                                        std::function<void(const QString&)> onImported) {
  auto* row = new QHBoxLayout;
  auto* import = LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Import WireGuard profile\u2026"), parent);
  auto* manage = LiveUiText::caption<QPushButton>(
      QT_TRANSLATE_NOOP("LiveUiText", "Manage WireGuard profiles\u2026"), parent);
  import->setObjectName(QStringLiteral("mapSettingsImportWireGuardProfile"));
  manage->setObjectName(QStringLiteral("mapSettingsManageWireGuardProfiles"));
  row->addWidget(import);
  row->addWidget(manage);
  row->addStretch(1);
  // The callback is copied into each import rather than moved out, so the button works for
  // repeated clicks.
  connect(import, &QPushButton::clicked, this, [this, onImported = std::move(onImported)] {
    // The page may go while the file chooser is open.
    QPointer<MapSettingsWidget> page(this);
    importWireGuardProfileFromFile(this, [page, onImported](const QString& profileId) {
      if (page != nullptr && onImported) {
        onImported(profileId);
      }
    });
  });
  connect(manage, &QPushButton::clicked, this, &MapSettingsWidget::manageWireGuardProfilesRequested);
  // Only the first row of buttons built is remembered, so importWireGuardButton() and
  // manageWireGuardButton() keep returning that one when further rows are made for other groups.
  if (importWireGuardPush == nullptr) {
    importWireGuardPush = import;
    manageWireGuardPush = manage;
  }
  return row;
}

// Offers the new profile in all rows, then selects it in one: the current row, or the sole row
// when none is current. With two or more rows and no current one, the target would be ambiguous,
// so only the choices are refreshed.
void MapSettingsWidget::cascadeProfileImported(const QString& profileId) {
  int row = cascadeUpstreamTable->currentRow();
  if (row < 0 && cascadeUpstreamTable->rowCount() == 1) {
    row = 0;
  }
  // Must come before findData below, since the combos do not list the imported profile until they
  // are refilled.
  reloadCascadeUpstreamProfiles();
  if (row < 0) {
    return;
  }
  // Not blocked: choosing the new profile is an edit of the row, stored after the pause.
  if (auto* combo =
          qobject_cast<QComboBox*>(cascadeUpstreamTable->cellWidget(row, kCascadeColumnConnection))) {
    const int entry = combo->findData(profileId);
    if (entry >= 0) {
      combo->setCurrentIndex(entry);
    }
  }
}

QString MapSettingsWidget::cascadeUpstreamProfile(int row) const {
  const auto* combo =
      qobject_cast<QComboBox*>(cascadeUpstreamTable->cellWidget(row, kCascadeColumnConnection));
  return combo != nullptr ? combo->currentData().toString() : QString();
}

void MapSettingsWidget::reloadCascadeUpstreamProfiles() {
  if (cascadeUpstreamTable == nullptr) {
    return;
  }
  for (int row = 0; row < cascadeUpstreamTable->rowCount(); ++row) {
    if (auto* combo =
            qobject_cast<QComboBox*>(cascadeUpstreamTable->cellWidget(row, kCascadeColumnConnection))) {
      // Refilling passes through other indexes on its way back to the same selection; unblocked,
      // each page show would look like an edit and schedule a store.
      const QSignalBlocker blocker(combo);
      fillWireGuardConnectionCombo(combo, combo->currentData().toString());
    }
  }
}

void MapSettingsWidget::setCascadeStatus(const char* source) {
  // Copies the source text onto the label, so the message can be looked up again in another
  // language.
  cascadeStatusLabel->setProperty(kCascadeStatusProperty, QByteArray(source));
  cascadeStatusLabel->setText(cascadeText(source));
}

void MapSettingsWidget::setComposedCascadeStatus(const QString& text) {
  // An invalid QVariant removes the property, so an earlier fixed message cannot come back in
  // place of this text.
  cascadeStatusLabel->setProperty(kCascadeStatusProperty, QVariant());
  cascadeStatusLabel->setText(text);
}

void MapSettingsWidget::scheduleEmbeddedCascadeSave() {
  if (cascadeSaveTimer == nullptr) {
    return;
  }
  setCascadeStatus(kCascadeSaving);
  // Starting a running timer restarts it: edits at 0 ms and 300 ms lead to one save at 800 ms.
  cascadeSaveTimer->start();
}

void MapSettingsWidget::addCascadeUpstream() {
  if (cascadeUpstreamTable->rowCount() >= kCascadeUpstreamLimit) {
    setCascadeStatus(kCascadeLimit);
    return;
  }
  QSet<QString> taken;
  for (int row = 0; row < cascadeUpstreamTable->rowCount(); ++row) {
    taken.insert(cascadeUpstreamTable->item(row, kCascadeColumnName)->text());
  }
  int number = 1;
  // Takes the lowest free number, not the row count: with "upstream1" and "upstream3" present, the
  // new row becomes "upstream2". Names are compared exactly as typed.
  while (taken.contains(QStringLiteral("upstream%1").arg(number))) {
    ++number;
  }
  appendCascadeUpstream(QStringLiteral("upstream%1").arg(number), QString(), QString(), QString(), false);
  setCascadeStatus(kCascadeUnconfirmed);
  const int row = cascadeUpstreamTable->rowCount() - 1;
  cascadeUpstreamTable->setCurrentCell(row, kCascadeColumnUrl);
  refreshConfirmUpstreamButton();
  // Opens the URL cell for typing at once. The row stays out of the stored record until
  // confirmCascadeUpstream clears its flag.
  cascadeUpstreamTable->editItem(cascadeUpstreamTable->item(row, kCascadeColumnUrl));
}

void MapSettingsWidget::removeCascadeUpstream() {
  const int row = cascadeUpstreamTable->currentRow();
  if (row < 0) {
    return;
  }
  // Removing a row raises no itemChanged, so the store has to be scheduled by hand.
  cascadeUpstreamTable->removeRow(row);
  scheduleEmbeddedCascadeSave();
}

// Rebuilds the whole table from a snapshot, because the key editor and the connection choice are
// tied to their cells and cannot be swapped like items. For example, moving row 2 by -1 gives
// target 1, swaps the two snapshots and appends all rows again in the new order.
void MapSettingsWidget::moveCascadeUpstream(int delta) {
  const int row = cascadeUpstreamTable->currentRow();
  const int target = row + delta;
  if (row < 0 || target < 0 || target >= cascadeUpstreamTable->rowCount()) {
    return;
  }
  // Each cell keeps its text as typed: a URL that does not parse yet is not lost by a move (the
  // store refuses it until it is corrected).
  QList<CascadeRowText> rows;
  for (int r = 0; r < cascadeUpstreamTable->rowCount(); ++r) {
    const auto* key = qobject_cast<QLineEdit*>(cascadeUpstreamTable->cellWidget(r, kCascadeColumnKey));
    rows.append({cascadeUpstreamTable->item(r, kCascadeColumnName)->text(),
                 cascadeUpstreamTable->item(r, kCascadeColumnUrl)->text(),
                 key != nullptr ? key->text() : QString(), cascadeUpstreamProfile(r),
                 cascadeUpstreamConfirmed(r)});
  }
  rows.swapItemsAt(row, target);
  {
    const QSignalBlocker blocker(cascadeUpstreamTable);
    cascadeUpstreamTable->setRowCount(0);
  }
  for (const CascadeRowText& text : rows) {
    appendCascadeUpstream(text.name, text.url, text.apiKey, text.profileId, text.confirmed);
  }
  // The selection follows the moved row, so repeated clicks on a move button carry the same
  // upstream further.
  cascadeUpstreamTable->setCurrentCell(target, kCascadeColumnName);
  scheduleEmbeddedCascadeSave();
}

// Writes the complete table as one record, then applies it. Saving and applying can fail
// separately, and the status tells which of the two happened.
void MapSettingsWidget::saveEmbeddedCascadeSettings() {
  map_server::MapCascadeConfig config;
  config.allowDirectFetch = allowDirectFetchCheck->isChecked();
  config.poorInternetMode = poorInternetModeCheck->isChecked();
  config.jpegQuality = jpegQualitySpin->value();
  for (int row = 0; row < cascadeUpstreamTable->rowCount(); ++row) {
    // Skipping the row does not hold back the others: with three rows and the middle one
    // unconfirmed, the first and third are stored in that order.
    if (!cascadeUpstreamConfirmed(row)) {
      continue;
    }
    map_server::MapCascadeUpstream upstream;
    upstream.name = cascadeUpstreamTable->item(row, kCascadeColumnName)->text().trimmed();
    // Strict parsing turns malformed text into an invalid URL instead of quietly repairing it, so
    // the mistake reaches the store rather than a guessed address.
    upstream.url =
        QUrl(cascadeUpstreamTable->item(row, kCascadeColumnUrl)->text().trimmed(), QUrl::StrictMode);
    const auto* key = qobject_cast<QLineEdit*>(cascadeUpstreamTable->cellWidget(row, kCascadeColumnKey));
    // Encoded as UTF-8 to match the decoding when the page is built. Unlike the name and URL, the
    // key is not trimmed, so spaces typed around it are kept.
    upstream.apiKey = key != nullptr ? key->text().toUtf8() : QByteArray();
    upstream.wireGuardProfileId = cascadeUpstreamProfile(row);
    config.upstreams.append(upstream);
  }
  QString error;
  auto repository =
      map_server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error);
  QString revision;
  // On failure cascadeRevision keeps its old value and the table keeps the user's text, so the
  // next edit tries again from the same state.
  if (!repository || !repository->saveCascade(config, cascadeRevision, &revision, &error)) {
    setComposedCascadeStatus(cascadeText(kCascadeNotSaved).arg(error));
    return;
  }
  // Advanced before applying, because the record is already stored even if the running server
  // refuses it. Otherwise the next save would hand in an outdated revision.
  cascadeRevision = revision;
  QString applyError;
  // The function given to the constructor takes precedence; without one, the process-wide bridge
  // reloads the running server.
  const bool applied =
      reloadCascade ? reloadCascade(&applyError)
                    : map_server::StandaloneMapProviderCatalogBridge::instance()->reloadCascade(&applyError);
  if (applied) {
    setCascadeStatus(kCascadeApplied);
  } else {
    setComposedCascadeStatus(cascadeText(kCascadeNotApplied).arg(applyError));
  }
}

void MapSettingsWidget::flushCascadeSave() {
  if (cascadeUpstreamTable == nullptr || cascadeSaveTimer == nullptr) {
    return;
  }
  // An open cell editor's text is committed first, which schedules a store. Leaving the current
  // cell commits it whether or not the window has the focus.
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && cascadeUpstreamTable->isAncestorOf(focus)) {
    focus->clearFocus();
  }
  const QModelIndex current = cascadeUpstreamTable->currentIndex();
  if (current.isValid()) {
    cascadeUpstreamTable->setCurrentIndex(QModelIndex());
    cascadeUpstreamTable->setCurrentIndex(current);
  }
  // Tested only after the editor has been committed, since that commit is what may start the
  // timer. Stopping it first prevents a second save of the same edit. An edit in an unconfirmed
  // row starts no timer and so is not stored here either.
  if (cascadeSaveTimer->isActive()) {
    cascadeSaveTimer->stop();
    saveEmbeddedCascadeSettings();
  }
}

void MapSettingsWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Profiles imported or deleted on the WireGuard page meanwhile appear.
  if (!event->spontaneous()) {
    reloadCascadeUpstreamProfiles();
  }
}

void MapSettingsWidget::hideEvent(QHideEvent* event) {
  // Runs for spontaneous hides too, so minimising the window also stores a waiting edit without
  // its pause.
  flushCascadeSave();
  QWidget::hideEvent(event);
}

}  // namespace velto::app
