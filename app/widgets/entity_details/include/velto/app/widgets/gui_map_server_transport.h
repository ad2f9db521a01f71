#pragma once

// The GUI's map server: the transport record the map repositories and the inspectors' terrain
// elevation lookup build their transport from (the in-process server over the process's map
// settings holder, following its provider and cascade changes, unless one is installed
// here; an installation lasts as long as the object, tests install scripted ones), and the
// configured map server connection as a REST server record.

#include <velto/map/interface_server_map.h>
#include <velto/map/map_server_rest_configuration.h>

#include <QObject>

#include <functional>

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

// Base URL, API key and delete API key of the stored map server connection; no proxy.
map::MapServerRestConfiguration guiMapServerRestConfiguration();

// Calls `ready` with that record on the receiver's next event loop pass, if the receiver still
// lives then; the server counts as reachable without a probe. An empty callable throws
// std::bad_function_call.
void whenGuiMapServerReachable(QObject* receiver,
                               std::function<void(const map::MapServerRestConfiguration&)> ready);

}  // namespace velto::app
