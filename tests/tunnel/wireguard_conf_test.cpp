/*
 * Feeds WireGuard configuration texts to parseWireGuardConf and compares the diagnostics, the
 * hasErrors flag and the resulting config with expected values. Small builders produce a valid
 * interface block and peer block, and a table of cases joins these with altered lines. One test
 * walks that table, so a new parser rule usually needs just a new row. The other tests cover what
 * a row expresses badly: the address grammar, the exact input size limit and the cap on stored
 * diagnostics. They share no mutable state, and their order does not matter.
 */
#include <velto/tunnel/wireguard_conf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace velto::network {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// diagnostic type and outside the unnamed one below. Without it, a failed list comparison would
// not show the fields readably. The enums appear as their integer values.
void PrintTo(const WireGuardConfDiagnostic& d, std::ostream* out) {
  *out << "{" << static_cast<int>(d.severity) << ", " << static_cast<int>(d.issue) << ", line " << d.line
       << ", \"" << d.message.toStdString() << "\"}";
}

namespace {

using Issue = WireGuardConfIssue;
using Severity = WireGuardConfSeverity;

// The key cases are built from this text: appending one character gives the 45-character row, and
// swapping the last character gives the 44-character row that lacks the final "=". A replacement
// must therefore keep the same length and ending.
constexpr const char* kConfPrivate = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
constexpr const char* kConfPublic = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
constexpr const char* kConfShared = "FpCyhws9cxwWoV4xELtfJvjJN+zQVRPISllRWgeopVE=";

QByteArray confInterfaceBlock() {
  return QByteArray("[Interface]\nPrivateKey = ") + kConfPrivate + "\nAddress = 10.0.0.2/32\n";
}
// Four lines that hold each key the parser demands of a peer. A row that appends to this block is
// still inside [Peer], which is how the keepalive and DNS rows reach that section.
QByteArray confPeerBlock() {
  return QByteArray("[Peer]\nPublicKey = ") + kConfPublic +
         "\nEndpoint = vpn.example.net:51820\nAllowedIPs = 10.0.0.0/24\n";
}
QByteArray confValidText() {
  return confInterfaceBlock() + confPeerBlock();
}

// One expected diagnostic in plain types, so rows can be written as brace lists. A line of 0 marks
// a finding about the whole text or a missing item rather than a particular line.
struct ConfFinding {
  Severity severity;
  Issue issue;
  quint64 line;
  const char* message;
};

// One row of the table. The findings must be listed in the order the parser reports them, because
// the whole lists are compared. The check is a plain function pointer, so its lambda cannot
// capture anything and compares against constants.
struct ConfCase {
  const char* name;
  QByteArray text;
  std::vector<ConfFinding> findings;
  // Checked only when the text is usable.
  void (*check)(const WireGuardConfig&) = nullptr;
};

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

std::vector<ConfCase> confCases() {
  const QByteArray iface = confInterfaceBlock();
  const QByteArray peer = confPeerBlock();
  const QByteArray peerKey = QByteArray("[Peer]\nPublicKey = ") + kConfPublic + "\n";
  const QByteArray ifaceKey = QByteArray("[Interface]\nPrivateKey = ") + kConfPrivate + "\n";
  // In the BOM row, mid(12) drops "[Interface]" and its newline (11 + 1 characters) and mid(7)
  // drops "[Peer]" and its newline (6 + 1), so each block's own header is replaced by the altered
  // one. The remaining lines keep a bare newline, so that row also mixes both line endings.
  return {
      {"empty text",
       "",
       {{E, Issue::MissingInterface, 0, "Missing [Interface] section"},
        {E, Issue::MissingPeer, 0, "Missing [Peer] section"}}},
      {"valid text with defaults",
       confValidText(),
       {},
       [](const WireGuardConfig& c) {
         EXPECT_EQ(c.address, "10.0.0.2/32");
         EXPECT_EQ(c.privateKey, kConfPrivate);
         EXPECT_EQ(c.publicKey, kConfPublic);
         // PresharedKey is optional: leaving it out gives an empty value and no finding.
         EXPECT_TRUE(c.presharedKey.isEmpty());
         EXPECT_EQ(c.endpoint, "vpn.example.net:51820");
         EXPECT_EQ(c.allowedIPs, QList<QByteArray>{"10.0.0.0/24"});
         // The text sets neither keepalive nor MTU, so this and the next check pin the defaults.
         // An explicit "off" gives 0 instead, as a later row shows.
         EXPECT_EQ(c.persistentKeepalive, 25u);
         EXPECT_EQ(c.mtu, 1420u);
       }},
      {"headers with blanks or capitals, BOM, CRLF",
       "\xEF\xBB\xBF[ INTER face ]\r\n" + iface.mid(12) + "[PEER]\r\n" + peer.mid(7),
       {},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.endpoint, "vpn.example.net:51820"); }},
      {"header with trailing text is unknown and its lines are skipped",
       iface + "[Peer] extra\nPublicKey = bad\n" + peer,
       {{E, Issue::UnknownSection, 4, "Unknown WireGuard section"}}},
      {"header without closing bracket",
       iface + "[Peer\n" + peer,
       {{E, Issue::UnknownSection, 4, "Unknown WireGuard section"}}},
      {"second interface",
       iface + "[Interface]\nMTU = 1\n" + peer,
       {{E, Issue::DuplicateInterface, 4, "Only one [Interface] section is allowed"}}},
      {"second peer: its lines are skipped, the first peer stands",
       iface + peer + "[Peer]\nPublicKey = x\nEndpoint = other:1\n",
       {{E, Issue::MultiplePeers, 8, "The embedded WireGuard client supports exactly one [Peer]"}}},
      {"directive before any section",
       "MTU = 1400\n" + confValidText(),
       {{E, Issue::DirectiveOutsideSection, 1, "Directive must be inside [Interface] or [Peer]"}}},
      {"empty value outside a section is still outside",
       "MTU =\n" + confValidText(),
       {{E, Issue::DirectiveOutsideSection, 1, "Directive must be inside [Interface] or [Peer]"}}},
      {"line without equals, even in an ignored section",
       iface + "[Other]\njunk\n" + peer,
       {{E, Issue::UnknownSection, 4, "Unknown WireGuard section"},
        {E, Issue::MalformedLine, 5, "Expected a [Section] or a key = value line"}}},
      {"empty key and empty value",
       iface + " = 1\nMTU = \n" + peer,
       {{E, Issue::EmptyDirective, 4, "Directive name and value must not be empty"},
        {E, Issue::EmptyDirective, 5, "Directive name and value must not be empty"}}},
      {"duplicate once-only key keeps the first value",
       iface + "MTU = 1400\nmtu = 9000\n" + peer,
       {{E, Issue::DuplicateDirective, 5, "Directive appears more than once in this section"}}},
      {"duplicate check runs before the value rule",
       iface + "MTU = 1400\nMTU = x\n" + peer,
       {{E, Issue::DuplicateDirective, 5, "Directive appears more than once in this section"}}},
      {"unsupported directives in each section, keys of the other section",
       iface + "Two Words = 1\nPublicKey = x\n" + peer + "DNS = 1.1.1.1\n",
       {{E, Issue::UnsupportedDirective, 4, "Unsupported [Interface] directive"},
        {E, Issue::UnsupportedDirective, 5, "Unsupported [Interface] directive"},
        {E, Issue::UnsupportedDirective, 10, "Unsupported [Peer] directive"}}},
      {"hook and routing directives are warnings",
       iface + "PostUp = rm -rf /\nListenPort = nonsense\nTable = off\n" + peer,
       {{W, Issue::IgnoredDirective, 4,
         "Directive is ignored by the embedded WireGuard client; hook commands are never run"},
        {W, Issue::IgnoredDirective, 5,
         "Directive is ignored by the embedded WireGuard client; hook commands are never run"},
        {W, Issue::IgnoredDirective, 6,
         "Directive is ignored by the embedded WireGuard client; hook commands are never run"}},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.address, "10.0.0.2/32"); }},
      {"private key of 45 characters",
       QByteArray("[Interface]\nPrivateKey = ") + kConfPrivate + "A\n" + peer,
       {{E, Issue::InvalidKey, 2, "PrivateKey must be a 32-byte base64 WireGuard key"},
        {E, Issue::MissingAddress, 0, "[Interface] has no Address"}}},
      {"private key of 44 characters not ending in =",
       "[Interface]\nPrivateKey = " + QByteArray(kConfPrivate).chopped(1) + "A\nAddress = 10.0.0.2\n" + peer,
       {{E, Issue::InvalidKey, 2, "PrivateKey must be a 32-byte base64 WireGuard key"}}},
      {"an invalid peer key suppresses the missing private key",
       "[Interface]\nAddress = 10.0.0.2\n[Peer]\nPublicKey = short=\nEndpoint = a:1\nAllowedIPs = "
       "0.0.0.0/0\n",
       {{E, Issue::InvalidKey, 4, "Peer keys must be 32-byte base64 WireGuard keys"}}},
      {"preshared key and a commented public key",
       ifaceKey + "Address = fd00::2/128\n[Peer]\nPublicKey = " + kConfPublic +
           " # the server\nPresharedKey = " + kConfShared +
           "\nEndpoint = [fd00::1]:51820\nAllowedIPs = ::/0\n",
       {},
       [](const WireGuardConfig& c) {
         // The line ends in " # the server", so equality shows that the comment and the blank
         // before it are both removed before the key is checked.
         EXPECT_EQ(c.publicKey, kConfPublic);
         EXPECT_EQ(c.presharedKey, kConfShared);
         EXPECT_EQ(c.address, "fd00::2/128");
         // The brackets stay in the stored endpoint; they are what separates the IPv6 colons from
         // the one before the port.
         EXPECT_EQ(c.endpoint, "[fd00::1]:51820");
       }},
      {"two addresses on one line",
       ifaceKey + "Address = 10.0.0.2/32, fd00::2/128\n" + peer,
       {{E, Issue::MultipleAddresses, 3,
         "The embedded WireGuard client supports exactly one interface Address"}}},
      {"two address lines, a third address is ignored",
       ifaceKey + "Address = 10.0.0.2\nAddress = 10.0.0.3\nAddress = 10.0.0.4\n" + peer,
       {{E, Issue::MultipleAddresses, 4,
         "The embedded WireGuard client supports exactly one interface Address"}}},
      {"invalid address items",
       ifaceKey + "Address = 10.0.0.256, 10.0.0.2/33\n" + peer,
       {{E, Issue::InvalidAddress, 3, "Address must be an IP address or prefix"},
        {E, Issue::InvalidAddress, 3, "Address must be an IP address or prefix"}}},
      {"DNS: address kept, search domain dropped with a warning",
       iface + "DNS = 10.0.0.1, corp.example, fd00::53\n" + peer,
       {{W, Issue::IgnoredDnsSearchDomain, 4,
         "DNS search domain is ignored by the embedded WireGuard client"}},
       [](const WireGuardConfig& c) {
         // The search domain between the two addresses is dropped without disturbing their order.
         // The outer parentheses are needed because the macro would otherwise split its arguments
         // at the comma inside the braces.
         EXPECT_EQ(c.dns, (QList<QByteArray>{"10.0.0.1", "fd00::53"}));
       }},
      {"DNS: empty item and a non-domain",
       iface + "DNS = 10.0.0.1,,bad/name\n" + peer,
       {{E, Issue::InvalidDns, 4, "DNS entries must not be empty"},
        {E, Issue::InvalidDns, 4, "DNS entry is neither an IP address nor a domain"}}},
      {"MTU bounds pass",
       iface + "MTU = 576\n" + peer,
       {},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.mtu, 576u); }},
      {"MTU 65535 passes",
       iface + "MTU = 65535\n" + peer,
       {},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.mtu, 65535u); }},
      {"MTU 575",
       iface + "MTU = 575\n" + peer,
       {{E, Issue::InvalidNumber, 4, "MTU must be a number from 576 to 65535"}}},
      {"MTU 65536",
       iface + "MTU = 65536\n" + peer,
       {{E, Issue::InvalidNumber, 4, "MTU must be a number from 576 to 65535"}}},
      {"keepalive off in any case",
       confValidText() + "PersistentKeepalive = OfF\n",
       {},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.persistentKeepalive, 0u); }},
      {"keepalive 65535",
       confValidText() + "PersistentKeepalive = 65535\n",
       {},
       [](const WireGuardConfig& c) { EXPECT_EQ(c.persistentKeepalive, 65535u); }},
      {"keepalive 65536",
       confValidText() + "PersistentKeepalive = 65536\n",
       {{E, Issue::InvalidNumber, 8, "PersistentKeepalive must be off or a number from 0 to 65535"}}},
      {"bare allowed addresses gain their lengths",
       iface + peerKey +
           "Endpoint = 192.0.2.1:51820\nAllowedIPs = 10.1.2.3, fd00::1\nAllowedIPs = 0.0.0.0/0\n",
       {},
       [](const WireGuardConfig& c) {
         // A bare IPv4 address gains /32 and a bare IPv6 address /128, while a written length is
         // kept. The two AllowedIPs lines add up in text order, so a repeat of this key is not a
         // duplicate.
         EXPECT_EQ(c.allowedIPs, (QList<QByteArray>{"10.1.2.3/32", "fd00::1/128", "0.0.0.0/0"}));
       }},
      {"allowed list ending in a comma",
       iface + peerKey + "Endpoint = a:1\nAllowedIPs = 10.0.0.0/8,\n",
       {{E, Issue::InvalidAllowedIp, 7, "AllowedIPs entries must be IP prefixes"}}},
      {"unbracketed IPv6 endpoint",
       iface + peerKey + "Endpoint = fd00::1:51820\nAllowedIPs = ::/0\n",
       {{E, Issue::InvalidEndpoint, 6,
         "Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"}}},
      {"endpoint port 0",
       iface + peerKey + "Endpoint = host:0\nAllowedIPs = ::/0\n",
       {{E, Issue::InvalidEndpoint, 6,
         "Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"}}},
      {"endpoint port 65536",
       iface + peerKey + "Endpoint = [::1]:65536\nAllowedIPs = ::/0\n",
       {{E, Issue::InvalidEndpoint, 6,
         "Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"}}},
      {"endpoint without port",
       iface + peerKey + "Endpoint = host\nAllowedIPs = ::/0\n",
       {{E, Issue::InvalidEndpoint, 6,
         "Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"}}},
      {"bracket not followed by a colon",
       iface + peerKey + "Endpoint = [::1]51820\nAllowedIPs = ::/0\n",
       {{E, Issue::InvalidEndpoint, 6,
         "Endpoint must be host:port or [IPv6]:port with a port from 1 to 65535"}}},
      {"missing keys of both sections",
       "[Interface]\n[Peer]\n",
       {{E, Issue::MissingPrivateKey, 0, "[Interface] has no PrivateKey"},
        {E, Issue::MissingAddress, 0, "[Interface] has no Address"},
        {E, Issue::MissingPublicKey, 0, "[Peer] has no PublicKey"},
        {E, Issue::MissingEndpoint, 0, "[Peer] has no Endpoint"},
        {E, Issue::MissingAllowedIps, 0, "[Peer] has no AllowedIPs"}}},
      {"line numbers count blank and comment lines",
       "# profile\n\n[Interface]\n  ; comment\n",
       {{E, Issue::MalformedLine, 4, "Expected a [Section] or a key = value line"},
        {E, Issue::MissingPrivateKey, 0, "[Interface] has no PrivateKey"},
        {E, Issue::MissingAddress, 0, "[Interface] has no Address"},
        {E, Issue::MissingPeer, 0, "Missing [Peer] section"}}},
      {"NUL byte",
       confValidText() + QByteArray(1, '\0'),
       {{E, Issue::InvalidInput, 0, "WireGuard configuration contains NUL bytes or exceeds 2 MiB"}}},
  };
}

TEST(WireGuardConf, TextGivesItsFindingsAndConfig) {
  for (const ConfCase& c : confCases()) {
    // Names the row in any failure message, since all rows share the same few assertions.
    SCOPED_TRACE(c.name);
    const WireGuardConfParseResult result = parseWireGuardConf(c.text);
    QList<WireGuardConfDiagnostic> expected;
    for (const ConfFinding& f : c.findings) {
      expected.append(WireGuardConfDiagnostic{f.severity, f.issue, f.line, QString::fromUtf8(f.message)});
    }
    // Compares whole lists, so an extra, missing or reordered finding fails the row, not just a
    // wrong one.
    EXPECT_EQ(result.diagnostics, expected);
    // The expected flag is derived from the row's severities, so a row with warnings alone must
    // stay usable, as the hook directive row does.
    const bool errors = std::any_of(c.findings.begin(), c.findings.end(),
                                    [](const ConfFinding& f) { return f.severity == Severity::Error; });
    EXPECT_EQ(result.hasErrors, errors);
    if (errors) {
      // One error rejects the whole text: the config must equal a default one, even where most
      // lines parsed well.
      EXPECT_EQ(result.config, WireGuardConfig{});
    } else if (c.check) {
      c.check(result.config);
    }
  }
}

// The address and prefix rules on their own, through a one-address interface.
TEST(WireGuardConf, AddressForms) {
  struct AddressCase {
    const char* text;
    bool valid;
  };
  // Some limits worth knowing: an IPv4 part may have leading zeros but at most three digits, so
  // "010" passes and "1234" fails. A length may be at most 32 for IPv4 and 128 for IPv6, "/01"
  // passes, and "/12345678901", too large for 32 bits, is refused. "1:2" passes although it has
  // two groups and no "::".
  const AddressCase cases[] = {
      {"10.0.0.2", true},
      {"010.000.000.002", true},
      {"255.255.255.255", true},
      {"256.0.0.1", false},
      {"1.2.3", false},
      {"1.2.3.4.5", false},
      {"1.2.3.", false},
      {"1..3.4", false},
      {"1234.1.1.1", false},
      {"::", true},
      {"::1", true},
      {"1:2", true},
      {"fd00::1/64", true},
      {"fd00::1/129", false},
      {"10.0.0.0/32", true},
      {"10.0.0.0/", false},
      {"::ffff:1.2.3.4", true},
      {"::ffff:1.2.3", false},
      {"1:::2", false},
      {"1::2::3", false},
      {"12345::1", false},
      {"g::1", false},
      {":", false},
      {"10.0.0.0/01", true},
      {"10.0.0.0/12345678901", false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The rest of the text is valid, so hasErrors depends on the address alone.
    const QByteArray text = QByteArray("[Interface]\nPrivateKey = ") + kConfPrivate +
                            "\nAddress = " + c.text + "\n" + confPeerBlock();
    const WireGuardConfParseResult result = parseWireGuardConf(text);
    EXPECT_EQ(!result.hasErrors, c.valid);
    if (c.valid) {
      EXPECT_EQ(result.config.address, c.text);
    }
  }
}

TEST(WireGuardConf, InputLimitIsExactlyTwoMebibytes) {
  QByteArray text = confValidText();
  // Pads with newlines because blank lines raise no finding, so the text stays valid and size is
  // the sole thing under test.
  text.append(QByteArray(wireGuardConfMaxBytes - text.size(), '\n'));
  // Spelled out as 2097152 bytes' worth of factors rather than through the constant, so a changed
  // limit fails here.
  ASSERT_EQ(text.size(), 2 * 1024 * 1024);
  const WireGuardConfParseResult atLimit = parseWireGuardConf(text);
  EXPECT_FALSE(atLimit.hasErrors);
  EXPECT_EQ(atLimit.config.publicKey, kConfPublic);

  text.append('\n');
  const WireGuardConfParseResult over = parseWireGuardConf(text);
  // Exactly one finding, so an oversized text is refused as a whole and not also reported line by
  // line. This must be an ASSERT, as the next lines read element 0.
  ASSERT_EQ(over.diagnostics.size(), 1);
  EXPECT_EQ(over.diagnostics[0].issue, Issue::InvalidInput);
  EXPECT_EQ(over.diagnostics[0].line, 0u);
  EXPECT_TRUE(over.hasErrors);
  EXPECT_EQ(over.config, WireGuardConfig{});
}

TEST(WireGuardConf, FindingsStopAt512AndErrorsStillCount) {
  // 600 malformed lines, then a section that raises only late errors.
  QByteArray text;
  for (int i = 0; i < 600; ++i) {
    text.append("junk\n");
  }
  const WireGuardConfParseResult result = parseWireGuardConf(text);
  ASSERT_EQ(result.diagnostics.size(), 512);
  EXPECT_TRUE(result.hasErrors);
  // The earliest findings are the ones kept; neither later lines nor the missing-section findings
  // replace them.
  EXPECT_EQ(result.diagnostics.back().line, 512u);

  // The error past the limit is dropped, yet it still rejects the text.
  QByteArray warnings = confInterfaceBlock();
  for (int i = 0; i < 512; ++i) {
    warnings.append("PostUp = x\n");
  }
  warnings.append("MTU = 1\n" + confPeerBlock());
  const WireGuardConfParseResult dropped = parseWireGuardConf(warnings);
  ASSERT_EQ(dropped.diagnostics.size(), 512);
  // A warning in last place shows that the error is absent from the list, so the flag checked next
  // cannot have been worked out from the stored diagnostics.
  EXPECT_EQ(dropped.diagnostics.back().severity, Severity::Warning);
  EXPECT_TRUE(dropped.hasErrors);
  EXPECT_EQ(dropped.config, WireGuardConfig{});
}

}  // namespace
}  // namespace velto::network
