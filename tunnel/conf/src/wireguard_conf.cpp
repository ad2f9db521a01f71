#include <velto/tunnel/wireguard_conf.h>

#include <algorithm>

namespace velto::network {

namespace {

using Severity = WireGuardConfSeverity;
using Issue = WireGuardConfIssue;

bool wgConfIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool wgConfIsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool wgConfIsHex(char c) {
  return wgConfIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

QByteArrayView wgConfTrim(QByteArrayView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && wgConfIsSpace(text[begin])) {
    ++begin;
  }
  while (end > begin && wgConfIsSpace(text[end - 1])) {
    --end;
  }
  return text.sliced(begin, end - begin);
}

QByteArray wgConfLowercase(QByteArrayView text) {
  QByteArray lowered(text.data(), text.size());
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lowered;
}

// Calls visit with each comma-separated item, trimmed; empty items included.
template <typename Visit>
void wgConfForEachItem(QByteArrayView text, Visit visit) {
  qsizetype start = 0;
  for (;;) {
    const qsizetype comma = text.indexOf(',', start);
    if (comma < 0) {
      visit(wgConfTrim(text.sliced(start)));
      return;
    }
    visit(wgConfTrim(text.sliced(start, comma - start)));
    start = comma + 1;
  }
}

// 1 to 10 ASCII digits; the value, or -1.
qint64 wgConfDigits(QByteArrayView text) {
  if (text.isEmpty() || text.size() > 10) {
    return -1;
  }
  qint64 value = 0;
  for (char c : text) {
    if (!wgConfIsDigit(c)) {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

bool wgConfIsIPv4(QByteArrayView text) {
  int parts = 0;
  qsizetype start = 0;
  for (;;) {
    const qsizetype dot = text.indexOf('.', start);
    const QByteArrayView part = dot < 0 ? text.sliced(start) : text.sliced(start, dot - start);
    if (part.isEmpty() || part.size() > 3 || wgConfDigits(part) > 255 || wgConfDigits(part) < 0) {
      return false;
    }
    if (++parts > 4) {
      return false;
    }
    if (dot < 0) {
      return parts == 4;
    }
    start = dot + 1;
  }
}

bool wgConfIsIPv6(QByteArrayView text) {
  if (text.size() < 2 || text.size() > 45 || !text.contains(':') || text.contains(":::")) {
    return false;
  }
  const qsizetype doubleColon = text.indexOf("::");
  if (doubleColon >= 0 && text.indexOf("::", doubleColon + 2) >= 0) {
    return false;
  }
  QByteArrayView examined = text;
  const qsizetype lastColon = text.lastIndexOf(':');
  const QByteArrayView tail = text.sliced(lastColon + 1);
  if (tail.contains('.')) {
    if (!wgConfIsIPv4(tail)) {
      return false;
    }
    examined = text.first(lastColon + 1);
  }
  int run = 0;
  for (char c : examined) {
    if (c == ':') {
      run = 0;
    } else if (!wgConfIsHex(c) || ++run > 4) {
      return false;
    }
  }
  return true;
}

bool wgConfIsPrefix(QByteArrayView text) {
  const qsizetype slash = text.indexOf('/');
  if (slash < 0) {
    return false;
  }
  const QByteArrayView address = text.first(slash);
  qint64 limit = 0;
  if (wgConfIsIPv4(address)) {
    limit = 32;
  } else if (wgConfIsIPv6(address)) {
    limit = 128;
  } else {
    return false;
  }
  const qint64 bits = wgConfDigits(text.sliced(slash + 1));
  return bits >= 0 && bits <= limit;
}

bool wgConfIsDomain(QByteArrayView text) {
  if (text.isEmpty() || text.size() > 253) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](char c) {
    return wgConfIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == '_';
  });
}

bool wgConfIsKey(QByteArrayView text) {
  if (text.size() != 44 || text[43] != '=') {
    return false;
  }
  return std::all_of(text.begin(), text.end() - 1, [](char c) {
    return wgConfIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '/';
  });
}

bool wgConfIsPort(QByteArrayView text) {
  const qint64 port = wgConfDigits(text);
  return port >= 1 && port <= 65535;
}

bool wgConfIsEndpoint(QByteArrayView text) {
  if (text.startsWith('[')) {
    const qsizetype close = text.indexOf(']');
    if (close < 0 || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    return wgConfIsIPv6(text.sliced(1, close - 1)) && wgConfIsPort(text.sliced(close + 2));
  }
  const qsizetype colon = text.indexOf(':');
  if (colon < 0 || text.indexOf(':', colon + 1) >= 0) {
    return false;
  }
  const QByteArrayView host = text.first(colon);
  return (wgConfIsIPv4(host) || wgConfIsDomain(host)) && wgConfIsPort(text.sliced(colon + 1));
}

enum class WgConfSection { None, Interface, Peer, Ignored };

class WireGuardConfParser {
public:
  WireGuardConfParseResult run(QByteArrayView text) {
    if (text.size() > wireGuardConfMaxBytes || text.contains('\0')) {
      add(Severity::Error, Issue::InvalidInput, 0,
          QStringLiteral("WireGuard configuration contains NUL bytes or exceeds 2 MiB"));
      result_.hasErrors = true;
      return std::move(result_);
    }
    qsizetype start = 0;
    while (start < text.size()) {
      qsizetype end = text.indexOf('\n', start);
      if (end < 0) {
        end = text.size();
      }
      ++line_;
      QByteArrayView lineText = text.sliced(start, end - start);
      if (line_ == 1 && lineText.size() >= 3 && lineText.startsWith("\xEF\xBB\xBF")) {
        lineText = lineText.sliced(3);
      }
      handleLine(lineText);
      start = end + 1;
    }
    completenessChecks();
    result_.hasErrors = hasErrors_;
    if (hasErrors_) {
      result_.config = WireGuardConfig{};
    }
    return std::move(result_);
  }

private:
  void add(Severity severity, Issue issue, quint64 line, const QString& message) {
    if (severity == Severity::Error) {
      hasErrors_ = true;
    }
    if (result_.diagnostics.size() < wireGuardConfMaxDiagnostics) {
      result_.diagnostics.append(WireGuardConfDiagnostic{severity, issue, line, message});
    }
  }
  void error(Issue issue, const QString& message) { add(Severity::Error, issue, line_, message); }

  bool firstOccurrence(QByteArrayView key) {
    if (std::any_of(seenKeys_.begin(), seenKeys_.end(),
                    [key](const QByteArray& seen) { return seen == key; })) {
      error(Issue::DuplicateDirective, QStringLiteral("Directive appears more than once in this section"));
      return false;
    }
    seenKeys_.append(key.toByteArray());
    return true;
  }

  bool recorded(Issue issue) const {
    return std::any_of(result_.diagnostics.begin(), result_.diagnostics.end(),
                       [issue](const WireGuardConfDiagnostic& d) { return d.issue == issue; });
  }

  void handleLine(QByteArrayView lineText) {
    const qsizetype hash = lineText.indexOf('#');
    if (hash >= 0) {
      lineText = lineText.first(hash);
    }
    lineText = wgConfTrim(lineText);
    if (lineText.isEmpty()) {
      return;
    }
    if (lineText.front() == '[') {
      handleHeader(lineText);
      return;
    }
    const qsizetype equals = lineText.indexOf('=');
    if (equals < 0) {
      error(Issue::MalformedLine, QStringLiteral("Expected a [Section] or a key = value line"));
      return;
    }
    // Lowered in place of a copy: no known key is longer than the buffer, and a longer one is
    // unsupported whatever its case.
    char lowered[24];
    QByteArrayView key = wgConfTrim(lineText.first(equals));
    if (key.size() <= qsizetype(sizeof lowered)) {
      for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key[i];
        lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
      key = QByteArrayView(lowered, key.size());
    }
    const QByteArrayView value = wgConfTrim(lineText.sliced(equals + 1));
    if (section_ == WgConfSection::None) {
      error(Issue::DirectiveOutsideSection, QStringLiteral("Directive must be inside [Interface] or [Peer]"));
      return;
    }
    if (section_ == WgConfSection::Ignored) {
      return;
    }
    if (key.isEmpty() || value.isEmpty()) {
      error(Issue::EmptyDirective, QStringLiteral("Directive name and value must not be empty"));
      return;
    }
    if (section_ == WgConfSection::Interface) {
      interfaceKey(key, value);
    } else {
      peerKey(key, value);
    }
  }

  void handleHeader(QByteArrayView lineText) {
    QByteArray header;
    for (char c : lineText) {
      if (!wgConfIsSpace(c)) {
        header.append(c);
      }
    }
    header = wgConfLowercase(header);
    if (header == "[interface]") {
      if (interfaceSeen_) {
        error(Issue::DuplicateInterface, QStringLiteral("Only one [Interface] section is allowed"));
        section_ = WgConfSection::Ignored;
        return;
      }
      interfaceSeen_ = true;
      section_ = WgConfSection::Interface;
    } else if (header == "[peer]") {
      if (peerSeen_) {
        error(Issue::MultiplePeers,
              QStringLiteral("The embedded WireGuard client supports exactly one [Peer]"));
        section_ = WgConfSection::Ignored;
        return;
      }
      peerSeen_ = true;
      section_ = WgConfSection::Peer;
    } else {
      error(Issue::UnknownSection, QStringLiteral("Unknown WireGuard section"));
      section_ = WgConfSection::Ignored;
    }
    seenKeys_.clear();
  }

  void interfaceKey(QByteArrayView key, QByteArrayView value) {
    WireGuardConfig& config = result_.config;
    if (key == "privatekey") {
      if (!firstOccurrence(key)) {
        return;
      }
      if (!wgConfIsKey(value)) {
        error(Issue::InvalidKey, QStringLiteral("PrivateKey must be a 32-byte base64 WireGuard key"));
        return;
      }
      config.privateKey = value.toByteArray();
    } else if (key == "address") {
      wgConfForEachItem(value, [&](QByteArrayView item) {
        if (!wgConfIsIPv4(item) && !wgConfIsIPv6(item) && !wgConfIsPrefix(item)) {
          error(Issue::InvalidAddress, QStringLiteral("Address must be an IP address or prefix"));
          return;
        }
        ++validAddresses_;
        if (validAddresses_ == 1) {
          config.address = item.toByteArray();
        } else if (validAddresses_ == 2) {
          error(Issue::MultipleAddresses,
                QStringLiteral("The embedded WireGuard client supports exactly one interface Address"));
        }
      });
    } else if (key == "dns") {
      wgConfForEachItem(value, [&](QByteArrayView item) {
        if (item.isEmpty()) {
          error(Issue::InvalidDns, QStringLiteral("DNS entries must not be empty"));
        } else if (wgConfIsIPv4(item) || wgConfIsIPv6(item)) {
          config.dns.append(item.toByteArray());
        } else if (wgConfIsDomain(item)) {
          add(Severity::Warning, Issue::IgnoredDnsSearchDomain, line_,
              QStringLiteral("DNS search domain is ignored by the embedded WireGuard client"));
        } else {
          error(Issue::InvalidDns, QStringLiteral("DNS entry is neither an IP address nor a domain"));
        }
      });
    } else if (key == "mtu") {
      if (!firstOccurrence(key)) {
        return;
      }
      const qint64 mtu = wgConfDigits(value);
      if (mtu < 576 || mtu > 65535) {
        error(Issue::InvalidNumber, QStringLiteral("MTU must be a number from 576 to 65535"));
        return;
      }
      config.mtu = static_cast<quint32>(mtu);
    } else if (key == "listenport" || key == "fwmark" || key == "table" || key == "saveconfig" ||
               key == "preup" || key == "postup" || key == "predown" || key == "postdown") {
      add(Severity::Warning, Issue::IgnoredDirective, line_,
          QStringLiteral(
              "Directive is ignored by the embedded WireGuard client; hook commands are never run"));
    } else {
      error(Issue::UnsupportedDirective, QStringLiteral("Unsupported [Interface] directive"));
    }
  }

  void peerKey(QByteArrayView key, QByteArrayView value) {
    WireGuardConfig& config = result_.config;
    if (key == "publickey" || key == "presharedkey") {
      if (!firstOccurrence(key)) {
        return;
      }
      if (!wgConfIsKey(value)) {
        error(Issue::InvalidKey, QStringLiteral("Peer keys must be 32-byte base64 WireGuard keys"));
        return;
      }
      (key == "publickey" ? config.publicKey : config.presharedKey) = value.toByteArray();
    } else if (key == "endpoint") {
      if (!firstOccurrence(key)) {
        return;
      }
      if (!wgConfIsEndpoint(value)) {
        error(Issue::InvalidEndpoint,
              QStringLiteral("Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"));
        return;
      }
      config.endpoint = value.toByteArray();
    } else if (key == "allowedips") {
      wgConfForEachItem(value, [&](QByteArrayView item) {
        if (wgConfIsPrefix(item)) {
          config.allowedIPs.append(item.toByteArray());
        } else if (wgConfIsIPv4(item)) {
          config.allowedIPs.append(item.toByteArray() + "/32");
        } else if (wgConfIsIPv6(item)) {
          config.allowedIPs.append(item.toByteArray() + "/128");
        } else {
          error(Issue::InvalidAllowedIp, QStringLiteral("AllowedIPs entries must be IP prefixes"));
        }
      });
    } else if (key == "persistentkeepalive") {
      if (!firstOccurrence(key)) {
        return;
      }
      const qint64 seconds = wgConfLowercase(value) == "off" ? 0 : wgConfDigits(value);
      if (seconds < 0 || seconds > 65535) {
        error(Issue::InvalidNumber,
              QStringLiteral("PersistentKeepalive must be off or a number from 0 to 65535"));
        return;
      }
      config.persistentKeepalive = static_cast<quint32>(seconds);
    } else {
      error(Issue::UnsupportedDirective, QStringLiteral("Unsupported [Peer] directive"));
    }
  }

  void completenessChecks() {
    const WireGuardConfig& config = result_.config;
    if (!interfaceSeen_) {
      add(Severity::Error, Issue::MissingInterface, 0, QStringLiteral("Missing [Interface] section"));
    } else {
      if (config.privateKey.isEmpty() && !recorded(Issue::InvalidKey)) {
        add(Severity::Error, Issue::MissingPrivateKey, 0, QStringLiteral("[Interface] has no PrivateKey"));
      }
      if (validAddresses_ == 0 && !recorded(Issue::InvalidAddress)) {
        add(Severity::Error, Issue::MissingAddress, 0, QStringLiteral("[Interface] has no Address"));
      }
    }
    if (!peerSeen_) {
      add(Severity::Error, Issue::MissingPeer, 0, QStringLiteral("Missing [Peer] section"));
    } else {
      if (config.publicKey.isEmpty() && !recorded(Issue::InvalidKey)) {
        add(Severity::Error, Issue::MissingPublicKey, 0, QStringLiteral("[Peer] has no PublicKey"));
      }
      if (config.endpoint.isEmpty() && !recorded(Issue::InvalidEndpoint)) {
        add(Severity::Error, Issue::MissingEndpoint, 0, QStringLiteral("[Peer] has no Endpoint"));
      }
      if (config.allowedIPs.isEmpty() && !recorded(Issue::InvalidAllowedIp)) {
        add(Severity::Error, Issue::MissingAllowedIps, 0, QStringLiteral("[Peer] has no AllowedIPs"));
      }
    }
  }

  WireGuardConfParseResult result_;
  bool hasErrors_ = false;
  quint64 line_ = 0;
  WgConfSection section_ = WgConfSection::None;
  bool interfaceSeen_ = false;
  bool peerSeen_ = false;
  int validAddresses_ = 0;
  QList<QByteArray> seenKeys_;
};

}  // namespace

WireGuardConfParseResult parseWireGuardConf(QByteArrayView text) {
  return WireGuardConfParser().run(text);
}

}  // namespace velto::network
