#pragma once

// One userspace WireGuard tunnel run by the tunnel bridge, offered as an authenticated SOCKS5 proxy
// on the IPv4 loopback interface. Held through a shared pointer; releasing the last one ends the
// tunnel. No lock: started on one thread before others reach it.

#include <velto/tunnel/socks5_proxy.h>
#include <velto/tunnel/wireguard_conf.h>

#include <QByteArray>
#include <QtGlobal>

namespace velto::network {

struct WireGuardTelemetry {
  qint64 startedUnixMs = 0;
  qint64 lastHandshakeUnixMs = 0;  // 0 before the first handshake
  quint64 rxBytes = 0;
  quint64 txBytes = 0;
  quint64 persistentKeepalive = 0;  // seconds
  quint64 activeProxyConnections = 0;
  quint64 acceptedProxyConnections = 0;
  quint64 failedProxyDials = 0;
  QByteArray endpoint;  // as the bridge reports it, at most 127 bytes
};

// The bridge's functions, installed once per process by the programs that link the bridge
// (velto_tunnel_bridge's installWireGuardBridge). Without them every start fails with an empty
// reason, so no other program carries the bridge's runtime.
struct WireGuardBridgeFunctions {
  unsigned long long (*start)(char*, char*, char*, char*, char*, char*, char*, int, int, unsigned short*,
                              char*, int, char*, int, char*, int) = nullptr;
  void (*stop)(unsigned long long) = nullptr;
  int (*telemetry)(unsigned long long, long long*, long long*, unsigned long long*, unsigned long long*,
                   unsigned long long*, unsigned long long*, unsigned long long*, unsigned long long*, char*,
                   int, char*, int) = nullptr;
};

void setWireGuardBridgeFunctions(const WireGuardBridgeFunctions* functions);

class WireGuardClient {
public:
  WireGuardClient() = default;
  ~WireGuardClient();
  WireGuardClient(const WireGuardClient&) = delete;
  WireGuardClient& operator=(const WireGuardClient&) = delete;

  // Blocks until the bridge has started the session or failed; the reason goes to error.
  bool start(const WireGuardConfig& config, QByteArray* error = nullptr);
  void stop();
  bool isRunning() const { return sessionHandle_ != 0; }
  Socks5Proxy proxy() const { return proxyEndpoint_; }
  bool telemetry(WireGuardTelemetry* out, QByteArray* error = nullptr) const;

private:
  quint64 sessionHandle_ = 0;
  Socks5Proxy proxyEndpoint_;
};

}  // namespace velto::network
