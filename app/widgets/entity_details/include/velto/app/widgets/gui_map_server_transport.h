#pragma once

// The GUI's in-process map server transport, as the inspectors' terrain elevation lookup builds
// it. No in-process server is linked into the GUI yet, so the description builds nothing until one
// is installed here; an installation lasts as long as the object (tests install scripted ones).

#include <velto/map/interface_server_map.h>

namespace velto::app {

map::MapServerTransport guiMapServerTransport();

class GuiMapServerTransportInstallation {
public:
  explicit GuiMapServerTransportInstallation(map::MapServerTransport transport);
  ~GuiMapServerTransportInstallation();
  GuiMapServerTransportInstallation(const GuiMapServerTransportInstallation&) = delete;
  GuiMapServerTransportInstallation& operator=(const GuiMapServerTransportInstallation&) = delete;

private:
  map::MapServerTransport previous_;
};

}  // namespace velto::app
