// The real function table of the bridge. The project's declarations and cgo's generated ones are
// compiled together here: any drift between them is a conflicting declaration, a build error.

#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_bridge_abi.h>
#include <velto/tunnel/wireguard_client.h>

#include "libvelto_bridge.h"

namespace velto::network {

void installWireGuardBridge() {
  static const WireGuardBridgeFunctions table{&VeltoWGStart, &VeltoWGStop, &VeltoWGTelemetry};
  setWireGuardBridgeFunctions(&table);
}

}  // namespace velto::network
