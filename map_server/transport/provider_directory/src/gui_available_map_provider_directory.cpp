#include <velto/map_server/gui_available_map_provider_directory.h>

namespace velto::map_server {

GuiAvailableMapProviderDirectory::GuiAvailableMapProviderDirectory(map::MapProviderCatalog& catalog,
                                                                   MapInheritedProviderClient& client,
                                                                   QObject* parent)
    : QObject(parent), catalog_(catalog), client_(client) {
  connect(&catalog_, &map::MapProviderCatalog::catalogChanged, this,
          &GuiAvailableMapProviderDirectory::rebuild);
  connect(&client_, &MapInheritedProviderClient::catalogChanged, this,
          &GuiAvailableMapProviderDirectory::rebuild);
  rebuild();
}

GuiAvailableMapProviderDirectory::~GuiAvailableMapProviderDirectory() = default;

const map::MapProviderEntry* GuiAvailableMapProviderDirectory::provider(const QString& id) const {
  for (const map::MapProviderEntry& entry : merged_) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

void GuiAvailableMapProviderDirectory::refresh() {
  client_.refresh();
}

void GuiAvailableMapProviderDirectory::rebuild() {
  QList<map::MapProviderEntry> merged = catalog_.providers();
  QSet<QString> known;
  known.reserve(merged.size() + client_.providers().size());
  for (const map::MapProviderEntry& entry : merged) {
    known.insert(entry.id);
  }
  QSet<QString> inherited;
  QHash<QString, QStringList> upstreams;
  for (const MapInheritedProviderEntry& entry : client_.providers()) {
    // A catalogue provider wins over an inherited one with its id, the first inherited over later ones.
    if (known.contains(entry.id)) {
      continue;
    }
    known.insert(entry.id);
    map::MapProviderEntry made;
    made.id = entry.id;
    made.name = entry.name;
    made.url = entry.url;
    made.minimumZoom = entry.minimumZoom;
    made.maximumZoom = entry.maximumZoom;
    made.enabled = entry.enabled;
    made.remoteFetchEnabled = true;
    merged.append(made);
    inherited.insert(entry.id);
    upstreams.insert(entry.id, entry.upstreams);
  }
  if (merged == merged_ && inherited == inherited_ && upstreams == upstreams_) {
    return;
  }
  merged_ = std::move(merged);
  inherited_ = std::move(inherited);
  upstreams_ = std::move(upstreams);
  emit catalogChanged();
}

bool GuiAvailableMapProviderDirectory::isProviderEnabled(const QString& providerId) const {
  const map::MapProviderEntry* entry = provider(providerId);
  return entry != nullptr && entry->enabled;
}

QString GuiAvailableMapProviderDirectory::firstEnabledProviderId() const {
  for (const map::MapProviderEntry& entry : merged_) {
    if (entry.enabled) {
      return entry.id;
    }
  }
  return QString();
}

QString GuiAvailableMapProviderDirectory::sourceForZoom(const QString& providerId, int zoom) const {
  if (!isInherited(providerId)) {
    return catalog_.sourceForZoom(providerId, zoom);
  }
  const map::MapProviderEntry* entry = provider(providerId);
  // Inherited providers have no upper bound and no fallback here: their upstream serves them.
  if (entry == nullptr || !entry->enabled || zoom < entry->minimumZoom) {
    return QString();
  }
  return entry->id;
}

int GuiAvailableMapProviderDirectory::maximumSourceZoom(const QString& providerId) const {
  if (!isInherited(providerId)) {
    return catalog_.maximumSourceZoom(providerId);
  }
  const map::MapProviderEntry* entry = provider(providerId);
  return entry != nullptr && entry->enabled ? entry->maximumZoom : 0;
}

bool GuiAvailableMapProviderDirectory::sourceZoomRange(const QString& sourcePath, int* minimum,
                                                       int* maximum) const {
  if (!isInherited(sourcePath)) {
    return catalog_.sourceZoomRange(sourcePath, minimum, maximum);
  }
  const map::MapProviderEntry* entry = provider(sourcePath);
  if (entry == nullptr || minimum == nullptr || maximum == nullptr) {
    return false;
  }
  *minimum = entry->minimumZoom;
  *maximum = entry->maximumZoom;
  return true;
}

QString GuiAvailableMapProviderDirectory::builtinProviderId(map::MapProvider provider) const {
  return catalog_.builtinProviderId(provider);
}

}  // namespace velto::map_server
