#pragma once

// Links the tunnel bridge (a Go runtime) into a program and installs its functions for every
// WireGuardClient of the process. Only programs that start tunnels link velto_tunnel_bridge.

namespace velto::network {

// Idempotent and thread-safe.
void installWireGuardBridge();

}  // namespace velto::network
