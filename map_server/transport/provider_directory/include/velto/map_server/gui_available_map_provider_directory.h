#pragma once

// The GUI's one answer to its imagery provider questions: the provider catalogue's entries merged
// with the inherited providers the loopback API's client read, rebuilt whenever either changes and
// announced only when the merged view really changed. GUI thread only.

#include <velto/map/map_model.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/map_inherited_provider_client.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velto::map_server {

class GuiAvailableMapProviderDirectory : public QObject, public map::MapImageryProviderDirectory {
  Q_OBJECT

public:
  // Both sources must outlive the directory.
  GuiAvailableMapProviderDirectory(map::MapProviderCatalog& catalog, MapInheritedProviderClient& client,
                                   QObject* parent = nullptr);
  ~GuiAvailableMapProviderDirectory() override;

  // The first merged entry with exactly that id; valid until a rebuild changes the view.
  const map::MapProviderEntry* provider(const QString& id) const;
  bool isInherited(const QString& id) const { return inherited_.contains(id); }
  QStringList upstreams(const QString& id) const { return upstreams_.value(id); }
  const QList<map::MapProviderEntry>& providers() const { return merged_; }

  // Asks the client to read the inherited providers again (the catalogue is not refreshed).
  void refresh();

  bool isProviderEnabled(const QString& providerId) const override;
  QString firstEnabledProviderId() const override;
  QString sourceForZoom(const QString& providerId, int zoom) const override;
  int maximumSourceZoom(const QString& providerId) const override;
  bool sourceZoomRange(const QString& sourcePath, int* minimum, int* maximum) const override;
  QString builtinProviderId(map::MapProvider provider) const override;

signals:
  void catalogChanged();

private:
  void rebuild();

  map::MapProviderCatalog& catalog_;
  MapInheritedProviderClient& client_;
  QList<map::MapProviderEntry> merged_;
  QSet<QString> inherited_;
  QHash<QString, QStringList> upstreams_;
};

}  // namespace velto::map_server
