#pragma once

// Where a running tunnel's SOCKS5 proxy listens and the credentials generated for its session.
// The bridge's proxy only ever listens on the IPv4 loopback address.

#include <QByteArray>
#include <QtGlobal>

namespace velto::network {

struct Socks5Proxy {
  QByteArray host = QByteArrayLiteral("127.0.0.1");
  quint16 port = 0;     // 0 while no session runs
  QByteArray username;  // UTF-8
  QByteArray password;  // UTF-8; never logged
};

}  // namespace velto::network
