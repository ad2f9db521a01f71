#include <velto/app/projects_client/map_server_client_configuration.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/map_server/interface_server_map_standalone.h>

#include <QPointer>
#include <QTimer>

#include <utility>

namespace velto::app {

namespace {

map::MapServerTransport& installedMapServerTransport() {
  static map::MapServerTransport transport;
  return transport;
}

}  // namespace

map::MapServerTransport guiMapServerTransport() {
  const map::MapServerTransport& installed = installedMapServerTransport();
  return installed.factory ? installed : map_server::bridgedMapServerTransport();
}

GuiMapServerTransportInstallation::GuiMapServerTransportInstallation(map::MapServerTransport transport)
    : previous_(std::exchange(installedMapServerTransport(), std::move(transport))) {}

GuiMapServerTransportInstallation::~GuiMapServerTransportInstallation() {
  installedMapServerTransport() = std::move(previous_);
}

map::MapServerRestConfiguration guiMapServerRestConfiguration() {
  const MapServerClientConfiguration& connection = mapServerClientConfiguration();
  map::MapServerRestConfiguration rest;
  rest.baseUrl = connection.baseUrl;
  rest.apiKey = connection.apiKey;
  rest.deleteApiKey = connection.deleteApiKey;
  return rest;
}

void whenGuiMapServerReachable(QObject* receiver,
                               std::function<void(const map::MapServerRestConfiguration&)> ready) {
  if (!ready) {
    throw std::bad_function_call();
  }
  QPointer<QObject> alive(receiver);
  QTimer::singleShot(0, Qt::PreciseTimer, receiver, [alive, ready = std::move(ready)] {
    if (alive) {
      ready(guiMapServerRestConfiguration());
    }
  });
}

}  // namespace velto::app
