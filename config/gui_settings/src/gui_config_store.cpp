/*
 * Opens the GUI's owner store on the first request and hands the same object to every later
 * caller. One process-wide holder keeps that store beside an optional injected one, and the
 * injected one wins while it is set. A single mutex guards both and stays held during the open, so
 * two threads asking at once cannot open the store twice. Errors travel out of the opening steps
 * as plain text.
 */
#include <velto/config/gui_config_store.h>

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <optional>
#include <variant>

#include "gui_store_error.h"

namespace {

using velto::config::ConfigRoot;
using velto::config::OpenOptions;
using velto::config::OwnerId;
using velto::config::OwnerStore;

constexpr const char* ownerName = "gui";

// The one GUI store of the process; empty until an open succeeds.
struct GuiStoreHolder {
  std::mutex guard;
  std::optional<OwnerStore> store;
  OwnerStore* injected = nullptr;
};

// A function-local static is built on first use, so callers running during static initialisation
// find it ready.
GuiStoreHolder& holder() {
  static GuiStoreHolder instance;
  return instance;
}

QString configurationLocation() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Opens the owner store, or returns the error text.
std::variant<OwnerStore, QString> openGuiStore() {
  auto owner = OwnerId::parse(ownerName);
  if (!owner) {
    return velto::config::guiErrorText(owner.error());
  }
  const QString location = configurationLocation();
  // A relative path would make the store depend on the current directory, so it is refused just as
  // an empty one is.
  if (location.isEmpty() || QDir::isRelativePath(location)) {
    return QStringLiteral("No writable user configuration location");
  }
  const QString namespaceDirectory = QDir::cleanPath(location) + QStringLiteral("/velto");
  auto root = ConfigRoot::fromNamespaceRoot(std::move(owner).value(), namespaceDirectory.toStdString());
  if (!root) {
    return velto::config::guiErrorText(root.error());
  }
  auto store = OwnerStore::open(
      root.value(), OpenOptions{velto::config::AccessMode::ReadWrite, std::chrono::milliseconds(5000)});
  if (!store) {
    return velto::config::guiErrorText(store.error());
  }
  return std::move(store).value();
}

}  // namespace

OwnerStore* guiConfigStore(QString* error) {
  GuiStoreHolder& state = holder();
  std::lock_guard lock(state.guard);
  if (state.injected != nullptr) {
    return state.injected;
  }
  if (state.store) {
    return &*state.store;
  }
  auto opened = openGuiStore();
  if (auto* store = std::get_if<OwnerStore>(&opened)) {
    // The optional is filled once and never reset here, so the address handed out stays the same.
    // Injecting a store leaves it alone too, and a later null returns to this already opened one.
    state.store.emplace(std::move(*store));
    return &*state.store;
  }
  const QString& text = std::get<QString>(opened);
  qWarning() << "VELTO-CONFIG GUI store unavailable:" << text;
  if (error != nullptr) {
    *error = text;
  }
  return nullptr;
}

void setGuiConfigStore(OwnerStore* store) {
  GuiStoreHolder& state = holder();
  std::lock_guard lock(state.guard);
  state.injected = store;
}

// Names the folder on disk even while an injected store is in use.
QString guiConfigStoreLocation() {
  return QDir::toNativeSeparators(QDir::cleanPath(configurationLocation() + QStringLiteral("/velto/gui")));
}
