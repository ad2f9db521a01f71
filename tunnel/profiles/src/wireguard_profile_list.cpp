#include "velto/tunnel/wireguard_profile_list.h"

#include <velto/config/gui_config_store.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace velto::network {

namespace {

using velto::config::OwnerStore;
using velto::config::WireGuardProfiles;

struct CachedProfiles {
  std::mutex guard;
  // The store the accessor was opened on (a copy keeps it alive): a store injected in place of
  // the GUI's (tests) gets an accessor of its own.
  std::optional<OwnerStore> store;
  std::optional<WireGuardProfiles> profiles;
};

CachedProfiles& cachedProfiles() {
  static CachedProfiles cache;
  return cache;
}

}  // namespace

const WireGuardProfiles* guiWireGuardProfiles(QString* error) {
  CachedProfiles& cache = cachedProfiles();
  std::lock_guard lock(cache.guard);
  OwnerStore* store = guiConfigStore(error);
  if (store == nullptr) {
    return nullptr;
  }
  if (cache.profiles && cache.store && *cache.store == *store) {
    return &*cache.profiles;
  }
  auto opened = WireGuardProfiles::open(*store);
  if (!opened) {
    if (error != nullptr) {
      *error = QString::fromStdString(opened.error().message);
    }
    return nullptr;
  }
  cache.profiles.emplace(std::move(opened).value());
  cache.store.emplace(*store);
  return &*cache.profiles;
}

QList<WireGuardProfileEntry> listWireGuardProfiles(QString* error) {
  const WireGuardProfiles* profiles = guiWireGuardProfiles(error);
  if (profiles == nullptr) {
    return {};
  }
  auto listing = profiles->list();
  if (!listing) {
    if (error != nullptr) {
      *error = QString::fromStdString(listing.error().message);
    }
    return {};
  }
  struct Keyed {
    QString folded;
    WireGuardProfileEntry entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(listing->profiles.size());
  for (const auto& summary : listing->profiles) {
    WireGuardProfileEntry entry{QString::fromStdString(summary.id.text()),
                                QString::fromStdString(summary.name)};
    keyed.push_back({entry.name.toCaseFolded(), std::move(entry)});
  }
  // Equal names fall back to the id, so the order never depends on the store's.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.folded != b.folded) {
      return a.folded < b.folded;
    }
    return a.entry.id < b.entry.id;
  });
  QList<WireGuardProfileEntry> entries;
  entries.reserve(static_cast<qsizetype>(keyed.size()));
  for (Keyed& item : keyed) {
    entries.append(std::move(item.entry));
  }
  return entries;
}

}  // namespace velto::network
