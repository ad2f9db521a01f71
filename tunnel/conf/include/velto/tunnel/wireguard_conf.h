#pragma once

// The WireGuard configuration text as users write it ([Interface] and [Peer] sections of
// key = value lines), read into the one-address, one-peer configuration the embedded tunnel runs.
// Pure: no global state, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace velto::network {

struct WireGuardConfig {
  QByteArray address;                // the one interface address or prefix, trimmed, as written
  QList<QByteArray> dns;             // DNS server addresses as written, in order
  QByteArray privateKey;             // base64, 44 characters
  QByteArray publicKey;              // peer's, base64, 44 characters
  QByteArray presharedKey;           // base64, 44 characters, or empty
  QByteArray endpoint;               // host:port or [IPv6]:port, as written
  QList<QByteArray> allowedIPs;      // prefixes; a bare address gains /32 or /128
  quint32 persistentKeepalive = 25;  // seconds, 0 = off
  quint32 mtu = 1420;

  friend bool operator==(const WireGuardConfig&, const WireGuardConfig&) = default;
};

enum class WireGuardConfSeverity : qint32 { Warning = 0, Error = 1 };

enum class WireGuardConfIssue : qint32 {
  InvalidInput = 0,
  MalformedLine = 1,
  UnknownSection = 2,
  DuplicateInterface = 3,
  MultiplePeers = 4,
  DirectiveOutsideSection = 5,
  EmptyDirective = 6,
  DuplicateDirective = 7,
  UnsupportedDirective = 8,
  IgnoredDirective = 9,
  InvalidKey = 10,
  MultipleAddresses = 11,
  InvalidAddress = 12,
  InvalidDns = 13,
  IgnoredDnsSearchDomain = 14,
  InvalidAllowedIp = 15,
  InvalidEndpoint = 16,
  InvalidNumber = 17,
  MissingInterface = 18,
  MissingPeer = 19,
  MissingPrivateKey = 20,
  MissingAddress = 21,
  MissingPublicKey = 22,
  MissingEndpoint = 23,
  MissingAllowedIps = 24,
};

struct WireGuardConfDiagnostic {
  WireGuardConfSeverity severity = WireGuardConfSeverity::Error;
  WireGuardConfIssue issue = WireGuardConfIssue::InvalidInput;
  quint64 line = 0;  // 1-based; 0 for findings about the text as a whole
  QString message;   // English

  friend bool operator==(const WireGuardConfDiagnostic&, const WireGuardConfDiagnostic&) = default;
};

struct WireGuardConfParseResult {
  WireGuardConfig config;                      // a default one whenever hasErrors is set, never a partial one
  QList<WireGuardConfDiagnostic> diagnostics;  // in the order raised, at most maxDiagnostics
  bool hasErrors = false;                      // an Error was raised, also when the limit dropped it
};

inline constexpr qsizetype wireGuardConfMaxBytes = 2 * 1024 * 1024;
inline constexpr qsizetype wireGuardConfMaxDiagnostics = 512;

WireGuardConfParseResult parseWireGuardConf(QByteArrayView text);

}  // namespace velto::network
