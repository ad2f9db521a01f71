// The Maps page's inherited providers and upstream routes: the providers the in-process map
// server takes over from its upstreams, switched on or off here, and each provider's acquisition
// mode and upstream order, all sent at once through the page's own client of the loopback
// catalogue API, which stores them.

#include "velto/app/projects/map_settings_widget.h"

#include <velto/app/live_ui_text.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/gui_map_provider_catalog.h>
#include <velto/map_server/map_inherited_provider_client.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace velto::app {
namespace {

// Looks the text up at run time in the MapSettingsWidget context. Callers wrap their literals in
// QT_TRANSLATE_NOOP with that same context, because the extraction tool cannot see through the
// variable here; with a differing context the lookup misses and the source text is shown.
QString inheritedText(const char* source) {
  return QCoreApplication::translate("MapSettingsWidget", source);
}

// The same lookup in the LiveUiText context, for texts set inside the callbacks handed to
// LiveUiText::bind. The context in the caller's QT_TRANSLATE_NOOP has to match this one.
QString inheritedLiveText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// The callback keeps the bare pointer, not a copy of the characters, so text must outlive the
// label: pass a string literal, as both callers do.
QLabel* inheritedHelpLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  LiveUiText::bind(label, [label, text] { label->setText(inheritedLiveText(text)); });
  return label;
}

// Both tables share this five-column setup. NoEditTriggers stops cell texts from being edited, but
// a check box still toggles, since that depends on the item's flags and not on the edit triggers.
QTableWidget* inheritedReadOnlyTable(QWidget* parent) {
  auto* table = new QTableWidget(0, 5, parent);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMinimumHeight(140);
  return table;
}

}  // namespace

// Builds the group box and wires it up, in an order that matters: both tables and the status label
// come first because the connections and the first fill use them. reloadProvidersPush must already
// exist and parent must already have a layout.
void MapSettingsWidget::buildInheritedProviderGroup(QWidget* parent) {
  auto* box = new QGroupBox(parent);
  LiveUiText::bind(box, [box] {
    box->setTitle(
        inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "MAP provider acquisition and upstreams")));
  });
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(inheritedHelpLabel(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "This section lists only additional providers inherited from upstream MAP servers. "
                        "Providers already defined locally appear in the editor above, even if an upstream "
                        "also offers them. Inherited definitions are read-only; an administrator key is "
                        "required to change their local availability."),
      box));
  inheritedProviderTableWidget = inheritedReadOnlyTable(box);
  inheritedProviderTableWidget->setObjectName(QStringLiteral("inheritedMapProviders"));
  inheritedProviderTableWidget->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  LiveUiText::bind(inheritedProviderTableWidget, [table = inheritedProviderTableWidget] {
    table->setHorizontalHeaderLabels(
        {inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "On")),
         inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Display name")),
         inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Tile URL")),
         inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Zoom")),
         inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Upstream servers"))});
  });
  layout->addWidget(inheritedProviderTableWidget);
  inheritedProviderStatusLabel = new QLabel(box);
  inheritedProviderStatusLabel->setWordWrap(true);
  layout->addWidget(inheritedProviderStatusLabel);
  layout->addWidget(inheritedHelpLabel(
      QT_TRANSLATE_NOOP(
          "LiveUiText",
          "Upstream routing is configured separately for each provider, including locally "
          "defined providers also offered upstream. Select the permitted MAP servers and their "
          "priority. Choose Automatic (MAP then permitted origin), Cascade only, or Direct only "
          "for locally defined providers if permitted. Changes are local and saved "
          "automatically."),
      box));
  providerRouteTableWidget = inheritedReadOnlyTable(box);
  providerRouteTableWidget->setObjectName(QStringLiteral("mapProviderRoutes"));
  providerRouteTableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  providerRouteTableWidget->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  providerRouteTableWidget->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  LiveUiText::bind(providerRouteTableWidget, [table = providerRouteTableWidget] {
    table->setHorizontalHeaderLabels({inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Provider")),
                                      inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Advertised by")),
                                      inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Preferred order")),
                                      inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Acquisition")),
                                      inheritedLiveText(QT_TRANSLATE_NOOP("LiveUiText", "Routing"))});
  });
  layout->addWidget(providerRouteTableWidget);

  // Owned by this widget through the Qt parent. It is the one source for both tables: edits go out
  // through it, and the tables are refilled from its state when catalogChanged arrives.
  inheritedProviderClient = new map_server::MapInheritedProviderClient(this);
  connect(inheritedProviderClient, &map_server::MapInheritedProviderClient::catalogChanged, this,
          &MapSettingsWidget::refreshInheritedProviderTable);
  connect(inheritedProviderClient, &map_server::MapInheritedProviderClient::errorOccurred,
          inheritedProviderStatusLabel, &QLabel::setText);
  // A successful update also refreshes the shared provider directory, which lives outside this
  // page and would otherwise not hear of the change from here. A failed one leaves the directory
  // alone and shows the client's message.
  connect(inheritedProviderClient, &map_server::MapInheritedProviderClient::updateFinished, this,
          [this](bool ok, const QString& message) {
            if (ok) {
              map_server::guiAvailableMapProviderDirectory()->refresh();
            } else {
              inheritedProviderStatusLabel->setText(message);
            }
          });
  connect(inheritedProviderTableWidget, &QTableWidget::itemChanged, this,
          &MapSettingsWidget::inheritedProviderChanged);
  // Counterpart of the setEnabled(false) in inheritedProviderChanged: success and failure both
  // unlock the table. Without it a rejected toggle would leave the table disabled.
  connect(inheritedProviderClient, &map_server::MapInheritedProviderClient::updateFinished,
          inheritedProviderTableWidget, [table = inheritedProviderTableWidget] { table->setEnabled(true); });
  map_server::StandaloneMapProviderCatalogBridge* bridge =
      map_server::StandaloneMapProviderCatalogBridge::instance();
  // The server has to be set before the first refresh below, and canEditInheritedProviders reads
  // its URL and key back from the client.
  inheritedProviderClient->setServer(bridge->catalogServer());
  connect(bridge, &map_server::StandaloneMapProviderCatalogBridge::providersChanged, inheritedProviderClient,
          &map_server::MapInheritedProviderClient::refresh);
  inheritedProviderClient->refresh();
  connect(reloadProvidersPush, &QPushButton::clicked, inheritedProviderClient,
          &map_server::MapInheritedProviderClient::refresh);
  // Fills the tables at once from what the client holds now, so that the status label has a text,
  // normally the waiting one, before the first answer comes in.
  refreshInheritedProviderTable();
  parent->layout()->addWidget(box);
}

// Tells whether a base URL and a delete key are configured, not whether the server accepts the
// key. A URL of blanks counts as missing, while the key is not trimmed. The client is dereferenced
// unchecked, so callers test it for null first.
bool MapSettingsWidget::canEditInheritedProviders() const {
  const map::MapServerRestConfiguration& server = inheritedProviderClient->server();
  return !server.baseUrl.trimmed().isEmpty() && !server.deleteApiKey.isEmpty();
}

// Rebuilds both tables and the status text from the client's current state. Rows are recreated
// instead of updated, so selection and cell widgets do not survive a refresh.
void MapSettingsWidget::refreshInheritedProviderTable() {
  if (inheritedProviderTableWidget == nullptr || inheritedProviderClient == nullptr) {
    return;
  }
  const map_server::MapInheritedProviderClient& client = *inheritedProviderClient;
  const bool canEdit = canEditInheritedProviders();
  // Filling in check states would otherwise emit itemChanged and send each row back to the server
  // as if the user had toggled it. The blocked signals and the flag both guard against that, and
  // their previous values are put back afterwards so that an enclosing fill stays guarded.
  const bool wasBlocked = inheritedProviderTableWidget->blockSignals(true);
  const bool wasPopulating = std::exchange(populatingProviderTables, true);
  inheritedProviderTableWidget->setRowCount(0);
  for (const map_server::MapInheritedProviderEntry& entry : client.providers()) {
    const int row = inheritedProviderTableWidget->rowCount();
    inheritedProviderTableWidget->insertRow(row);
    auto* on = new QTableWidgetItem;
    // These flags replace the item's defaults. Without the key the check box is still drawn,
    // because a check state is set, but it cannot be toggled.
    on->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                 (canEdit ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    on->setCheckState(entry.enabled ? Qt::Checked : Qt::Unchecked);
    // The id travels with the check box, because inheritedProviderChanged receives just the item
    // and the client is addressed by id, not by display name.
    on->setData(Qt::UserRole, entry.id);
    inheritedProviderTableWidget->setItem(row, 0, on);
    inheritedProviderTableWidget->setItem(row, 1, new QTableWidgetItem(entry.name));
    inheritedProviderTableWidget->setItem(row, 2, new QTableWidgetItem(entry.url));
    inheritedProviderTableWidget->setItem(
        row, 3,
        new QTableWidgetItem(QStringLiteral("%1\u2013%2").arg(entry.minimumZoom).arg(entry.maximumZoom)));
    inheritedProviderTableWidget->setItem(row, 4,
                                          new QTableWidgetItem(entry.upstreams.join(QStringLiteral(", "))));
  }
  populatingProviderTables = wasPopulating;
  // A refresh can arrive while an update is still running; the table then has to stay locked until
  // updateFinished.
  inheritedProviderTableWidget->setEnabled(!client.isUpdating());

  // The order of the cases matters: before loading, the counts say nothing about the server, so
  // that is tested first. With no inherited entries, 5 local providers and 2 of them also
  // upstream, the third case applies and reads "MAP advertises 5 local providers; 2 are also
  // offered upstream".
  QString status;
  if (!client.isLoaded()) {
    status = inheritedText(
        QT_TRANSLATE_NOOP("MapSettingsWidget", "Waiting for MAP's available-provider catalog."));
  } else if (!client.providers().isEmpty()) {
    status = canEdit
                 ? inheritedText(QT_TRANSLATE_NOOP(
                       "MapSettingsWidget",
                       "Inherited availability changes are saved immediately on this MAP server."))
                 : inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget",
                                                   "Read-only: configure the MAP admin/delete key to change "
                                                   "inherited provider availability."));
  } else if (client.localUpstreamProviderCount() > 0) {
    status =
        inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget",
                                        "MAP advertises %1 local providers; %2 are also offered upstream. No "
                                        "additional providers to inherit."))
            .arg(client.localProviderCount())
            .arg(client.localUpstreamProviderCount());
  } else if (client.localProviderCount() < 1) {
    status = inheritedText(QT_TRANSLATE_NOOP(
        "MapSettingsWidget", "MAP advertises no providers. Check its local catalog and upstream settings."));
  } else {
    status = inheritedText(
                 QT_TRANSLATE_NOOP("MapSettingsWidget",
                                   "MAP advertises %1 local providers. No additional upstream providers are "
                                   "available."))
                 .arg(client.localProviderCount());
  }
  inheritedProviderStatusLabel->setText(status);

  providerRouteTableWidget->setRowCount(0);
  const bool controlsEnabled = canEdit && !client.isUpdating();
  for (const map::MapProviderRouteEntry& route : client.routes()) {
    const int row = providerRouteTableWidget->rowCount();
    providerRouteTableWidget->insertRow(row);
    providerRouteTableWidget->setItem(row, 0, new QTableWidgetItem(route.name));
    // Column 1 lists the upstreams that offer the provider, column 2 those selected, in order of
    // preference. With A, B and C offered and C then A selected, the row shows "A, B, C" and "C →
    // A".
    providerRouteTableWidget->setItem(row, 1,
                                      new QTableWidgetItem(route.upstreams.join(QStringLiteral(", "))));
    providerRouteTableWidget->setItem(
        row, 2, new QTableWidgetItem(route.selectedUpstreams.join(QStringLiteral(" \u2192 "))));
    auto* mode = new QComboBox(providerRouteTableWidget);
    mode->addItem(inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Automatic")),
                  QStringLiteral("automatic"));
    mode->addItem(inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Cascade only")),
                  QStringLiteral("cascade"));
    if (route.directFetchAllowed) {
      mode->addItem(inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Direct only")),
                    QStringLiteral("direct"));
    }
    // findData returns -1 for a mode that is not in the list, for example "direct" on a route that
    // does not allow direct fetching. The box then shows Automatic, which changes the display
    // alone and sends nothing.
    const int chosen = mode->findData(route.acquisitionMode);
    mode->setCurrentIndex(chosen >= 0 ? chosen : 0);
    mode->setEnabled(controlsEnabled);
    providerRouteTableWidget->setCellWidget(row, 3, mode);
    // Connected after setCurrentIndex, so that showing the stored mode does not send it back. The
    // id is captured by value because route is a reference that ends with the loop pass.
    connect(mode, &QComboBox::currentIndexChanged, this, [this, id = route.id, mode](int index) {
      if (index >= 0) {
        inheritedProviderClient->setAcquisitionMode(id, mode->itemData(index).toString());
      }
    });
    auto* configure = new QPushButton(
        inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Configure\u2026")), providerRouteTableWidget);
    // Without upstreams there is nothing to order. editProviderUpstreamRoute repeats these checks,
    // since the state may have changed by the time of the click.
    configure->setEnabled(!route.upstreams.isEmpty() && controlsEnabled);
    providerRouteTableWidget->setCellWidget(row, 4, configure);
    connect(configure, &QPushButton::clicked, this, [this, id = route.id] { editProviderUpstreamRoute(id); });
  }
  inheritedProviderTableWidget->blockSignals(wasBlocked);
}

// Reacts to the check box column and ignores changes made while the table is being filled. The
// null test stands first because canEditInheritedProviders dereferences the client.
void MapSettingsWidget::inheritedProviderChanged(QTableWidgetItem* item) {
  if (populatingProviderTables || item->column() != 0) {
    return;
  }
  if (inheritedProviderClient != nullptr && canEditInheritedProviders() &&
      !inheritedProviderClient->isUpdating()) {
    // Locks the table until the answer, so that a second toggle cannot be made while the first is
    // under way.
    inheritedProviderTableWidget->setEnabled(false);
    if (!inheritedProviderClient->setEnabled(item->data(Qt::UserRole).toString(),
                                             item->checkState() == Qt::Checked)) {
      // Nothing was sent, so no answer will re-enable the table.
      inheritedProviderTableWidget->setEnabled(true);
    }
  }
}

namespace {

// The controls of the upstream priority dialog of one provider.
struct UpstreamRouteControls {
  // Borrowed pointers: the widgets are children of the dialog and are deleted with it, so copies
  // of them are valid only as long as the dialog lives.
  QListWidget* list = nullptr;
  QPushButton* up = nullptr;
  QPushButton* down = nullptr;
  QPushButton* reset = nullptr;
  QLabel* status = nullptr;
};

// Returns a copy, so the dialog keeps a stable route even if the client's list is replaced while
// the dialog is open. An id that is not in the list gives nullopt.
std::optional<map::MapProviderRouteEntry> providerRoute(const map_server::MapInheritedProviderClient& client,
                                                        const QString& providerId) {
  for (const map::MapProviderRouteEntry& candidate : client.routes()) {
    if (candidate.id == providerId) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Only creates and lays out the controls; the list is filled and the editing connected by the two
// functions below.
UpstreamRouteControls buildUpstreamRouteDialog(QDialog& dialog, const map::MapProviderRouteEntry& route) {
  UpstreamRouteControls controls;
  dialog.setObjectName(QStringLiteral("mapUpstreamRouteDialog"));
  dialog.setModal(true);
  dialog.setWindowTitle(
      inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "MAP upstream priority \u2014 %1"))
          .arg(route.name));
  auto* layout = new QVBoxLayout(&dialog);
  auto* explanation =
      new QLabel(inheritedText(QT_TRANSLATE_NOOP(
                     "MapSettingsWidget",
                     "Check the MAP servers allowed for this provider. Move checked servers up or "
                     "down to set their priority. Changes save automatically; Reset restores global "
                     "order.")),
                 &dialog);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  controls.list = new QListWidget(&dialog);
  layout->addWidget(controls.list);
  auto* buttons = new QHBoxLayout;
  controls.up = new QPushButton(inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Move up")), &dialog);
  controls.down =
      new QPushButton(inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Move down")), &dialog);
  controls.reset = new QPushButton(
      inheritedText(QT_TRANSLATE_NOOP("MapSettingsWidget", "Reset to global order")), &dialog);
  buttons->addWidget(controls.up);
  buttons->addWidget(controls.down);
  buttons->addWidget(controls.reset);
  layout->addLayout(buttons);
  controls.status = new QLabel(&dialog);
  controls.status->setObjectName(QStringLiteral("mapUpstreamRouteStatus"));
  controls.status->setWordWrap(true);
  layout->addWidget(controls.status);
  // Close carries the reject role, hence the rejected signal. There is no accept or cancel,
  // because changes are sent as they are made and closing does not undo them.
  auto* box = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  layout->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return controls;
}

// The selected upstreams in their order, then the others unchecked.
void fillUpstreamList(QListWidget* list, const map::MapProviderRouteEntry& route) {
  // Passing the list to the item's constructor appends the item and gives the list ownership. With
  // upstreams A, B, C and the selection C, A, the result is C checked, A checked, B unchecked.
  const auto addEntry = [list](const QString& name, bool checked) {
    auto* item = new QListWidgetItem(name, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  for (const QString& name : route.selectedUpstreams) {
    addEntry(name, true);
  }
  for (const QString& name : route.upstreams) {
    if (!route.selectedUpstreams.contains(name)) {
      addEntry(name, false);
    }
  }
  // Gives the Move buttons a row to act on from the start.
  list->setCurrentRow(0);
}

// Every change of the list is sent at once; the controls wait for the client's answer.
void connectUpstreamRouteEditing(QDialog& dialog, const UpstreamRouteControls& controls,
                                 map_server::MapInheritedProviderClient* client, const QString& providerId,
                                 const map::MapProviderRouteEntry& route) {
  // The lambdas below run after this function has returned, so they capture these pointers by
  // value and not the controls reference.
  QListWidget* list = controls.list;
  QPushButton* up = controls.up;
  QPushButton* down = controls.down;
  QPushButton* reset = controls.reset;
  QLabel* status = controls.status;
  const auto setControlsEnabled = [list, up, down, reset](bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{list, up, down, reset}) {
      widget->setEnabled(enabled);
    }
  };
  // Sends the upstreams given; when the client refuses to send, no answer will come, so the
  // controls come back at once with the reason.
  const auto send = [client, providerId, status, setControlsEnabled](const QStringList& upstreams,
                                                                     const char* progress) {
    // Disabled before the request goes out, so that the answer, even one delivered during the
    // call, finds the controls locked and unlocks them. The other order could lock them again
    // after the answer.
    setControlsEnabled(false);
    status->setText(inheritedText(progress));
    if (!client->setUpstreamRoute(providerId, upstreams)) {
      setControlsEnabled(true);
      status->setText(inheritedText(QT_TRANSLATE_NOOP(
          "MapSettingsWidget", "MAP routing could not be sent; check the upstream names.")));
    }
  };
  // Collects the checked names from top to bottom, so the row position is the priority: C checked,
  // B unchecked, A checked sends C, A. The complete selection is sent, not a difference.
  const auto save = [client, list, status, send] {
    if (client->isUpdating()) {
      return;
    }
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->checkState() == Qt::Checked) {
        names << list->item(i)->text();
      }
    }
    // An empty list is what the Reset button sends, so an empty selection must not get through
    // here as a reset the user did not ask for.
    if (names.isEmpty()) {
      status->setText(inheritedText(
          QT_TRANSLATE_NOOP("MapSettingsWidget", "Select at least one upstream, or use Reset.")));
      return;
    }
    send(names, QT_TRANSLATE_NOOP("MapSettingsWidget", "Updating MAP routing\u2026"));
  };
  // Shifts the current row by delta and saves. Moves past either end do nothing: with 3 rows, row
  // 2 plus 1 gives 3 and row 0 minus 1 gives -1. Having no current row, which is -1, is caught as
  // well.
  const auto move = [list, save](int delta) {
    const int current = list->currentRow();
    const int target = current + delta;
    if (current < 0 || target < 0 || target >= list->count()) {
      return;
    }
    {
      // takeItem hands the item to the caller until insertItem returns it to the list, and signals
      // stay blocked while the row is out. The target needs no correction for the removal: moving
      // A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
      const QSignalBlocker blocker(list);
      QListWidgetItem* item = list->takeItem(current);
      list->insertItem(target, item);
      list->setCurrentRow(target);
    }
    save();
  };
  QObject::connect(up, &QPushButton::clicked, &dialog, [move] { move(-1); });
  QObject::connect(down, &QPushButton::clicked, &dialog, [move] { move(1); });
  // Any remaining check mark means the new selection can be saved as a whole. If the last one was
  // just cleared, it is set again and nothing is sent, so the stored route stays as it was.
  QObject::connect(list, &QListWidget::itemChanged, &dialog, [list, status, save](QListWidgetItem* changed) {
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->checkState() == Qt::Checked) {
        save();
        return;
      }
    }
    // Without the blocker, setting the mark again would emit itemChanged, run this handler once
    // more and send an unchanged route.
    const QSignalBlocker blocker(list);
    changed->setCheckState(Qt::Checked);
    status->setText(QCoreApplication::translate("QObject", "At least one upstream must remain selected."));
  });
  // Shows all the upstreams as checked, in the order the route had when the dialog opened, and
  // sends the reset. The route is captured as a copy for this.
  QObject::connect(reset, &QPushButton::clicked, &dialog, [client, list, route, send] {
    if (client->isUpdating()) {
      return;
    }
    {
      // Without blocked signals, checking the first rebuilt item would already trigger a save with
      // a partial list, and the reset would have to compete with it.
      const QSignalBlocker blocker(list);
      list->clear();
      for (const QString& name : route.upstreams) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
      }
      list->setCurrentRow(0);
    }
    // The empty list, not the names now shown, is the request to drop the provider's own order.
    send({}, QT_TRANSLATE_NOOP("MapSettingsWidget", "Resetting MAP routing\u2026"));
  });
  // The client outlives the dialog. With the dialog as context, the connection ends when the
  // dialog is destroyed, so a late answer does not reach deleted controls. The controls are
  // unlocked on failure too, so that the user can try again.
  QObject::connect(
      client, &map_server::MapInheritedProviderClient::updateFinished, &dialog,
      [status, setControlsEnabled](bool ok, const QString& message) {
        setControlsEnabled(true);
        status->setText(ok ? QCoreApplication::translate("QObject", "Routing saved on this MAP server.")
                           : message);
      });
}

}  // namespace

// Opens the modal priority dialog for one provider and returns when it is closed. Editing rights
// and a running update are checked again here, since the button may have been enabled under an
// earlier state.
void MapSettingsWidget::editProviderUpstreamRoute(const QString& providerId) {
  if (inheritedProviderClient == nullptr || !canEditInheritedProviders() ||
      inheritedProviderClient->isUpdating()) {
    return;
  }
  const std::optional<map::MapProviderRouteEntry> route = providerRoute(*inheritedProviderClient, providerId);
  // The provider may have left the catalogue or lost its upstreams since the row was built.
  if (!route || route->upstreams.isEmpty()) {
    return;
  }
  QDialog dialog(this);
  const UpstreamRouteControls controls = buildUpstreamRouteDialog(dialog, *route);
  // Filled before the editing is connected, so that the initial check marks do not count as user
  // changes and get sent.
  fillUpstreamList(controls.list, *route);
  connectUpstreamRouteEditing(dialog, controls, inheritedProviderClient, providerId, *route);
  // exec runs its own event loop, so client answers and table refreshes are still handled while
  // the dialog is open. The dialog is on the stack and goes, with its controls and connections,
  // when this method returns.
  dialog.exec();
}

}  // namespace velto::app
