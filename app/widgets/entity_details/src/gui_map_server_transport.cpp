#include <velto/app/widgets/gui_map_server_transport.h>

#include <utility>

namespace velto::app {

namespace {

map::MapServerTransport& installed() {
  static map::MapServerTransport transport;
  return transport;
}

}  // namespace

map::MapServerTransport guiMapServerTransport() {
  return installed();
}

GuiMapServerTransportInstallation::GuiMapServerTransportInstallation(map::MapServerTransport transport)
    : previous_(std::exchange(installed(), std::move(transport))) {}

GuiMapServerTransportInstallation::~GuiMapServerTransportInstallation() {
  installed() = std::move(previous_);
}

}  // namespace velto::app
