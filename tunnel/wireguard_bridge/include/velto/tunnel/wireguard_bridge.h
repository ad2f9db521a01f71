#pragma once

// Installs the tunnel bridge's functions for every WireGuardClient of a program. The bridge (a Go
// runtime in a shared library) is loaded by the first tunnel that starts, never before: a program
// that starts no tunnel never runs it. Only programs that start tunnels link velto_tunnel_bridge.

namespace velto::network {

// Idempotent and thread-safe; loads nothing.
void installWireGuardBridge();

}  // namespace velto::network
