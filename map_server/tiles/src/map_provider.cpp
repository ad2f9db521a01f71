/*
 * Supplies the built-in list of tile providers, which MapTiles holds until others are configured,
 * and the text form of the acquisition modes.
 */
#include <velto/map_server/map_provider.h>

namespace velto::map_server {

QList<MapProvider> defaultMapProviders() {
  const auto make = [](const char* id, const char* name, const char* url, std::int32_t maximumZoom) {
    MapProvider provider;
    provider.id = QString::fromLatin1(id);
    provider.name = QString::fromLatin1(name);
    provider.url = QString::fromLatin1(url);
    provider.maximumZoom = maximumZoom;
    return provider;
  };
  // The ids name cache folders and upstream URL paths, so a changed id loses sight of tiles stored
  // under the old one. The ArcGIS template puts {y} before {x}, unlike the others.
  return {
      make("0381bc44-67e9-5af9-aeb0-023ccba36658", "OpenStreetMap",
           "https://tile.openstreetmap.org/{z}/{x}/{y}.png", 19),
      make("49bda1b9-15aa-55e6-8933-2172c785e775", "CyclOSM",
           "https://{s}.tile-cyclosm.openstreetmap.fr/cyclosm/{z}/{x}/{y}.png", 20),
      make("178a60e6-178a-507b-af86-f45427150986", "OpenTopoMap",
           "https://tile.opentopomap.org/{z}/{x}/{y}.png", 17),
      make("a0d790c2-f231-55fd-b95e-23c9bd6cb3fc", "ArcGIS World Imagery",
           "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}",
           17),
  };
}

QString mapProviderAcquisitionModeText(MapProviderAcquisitionMode mode) {
  switch (mode) {
    case MapProviderAcquisitionMode::Automatic:
      return QStringLiteral("automatic");
    case MapProviderAcquisitionMode::Direct:
      return QStringLiteral("direct");
    case MapProviderAcquisitionMode::Cascade:
      // Falls out to the return below, which also answers for a value outside the enum.
      break;
  }
  return QStringLiteral("cascade");
}

}  // namespace velto::map_server
