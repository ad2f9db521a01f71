package main

import (
	"context"
	"errors"
	"fmt"
	"net/netip"
	"runtime"
	"strings"
	"testing"
	"time"
)

const (
	testPrivateKey = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk="
	testPrivateHex = "c809f3e5317e9575c9b5ed78b638b7ce530dabe85ddab614220241801ddf0669"
	testPublicKey  = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg="
	testPublicHex  = "c53201039adba14be71f886da1d8dbe9eebded08cb111b75340078999aa9f038"
	testSharedKey  = "FpCyhws9cxwWoV4xELtfJvjJN+zQVRPISllRWgeopVE="
	testSharedHex  = "1690b2870b3d731c16a15e3110bb5f26f8c937ecd05513c84a59515a07a8a551"
)

func baseConfig() tunnelConfig {
	return tunnelConfig{address: "10.7.0.2/32", dns: "10.7.0.1", privateKey: testPrivateKey,
		publicKey: testPublicKey, endpoint: "192.0.2.1:51820", allowedIPs: "10.7.0.0/24", mtu: 1420, keepalive: 25}
}

// withLookup replaces the peer look-up for one test.
func withLookup(t *testing.T, lookup func(ctx context.Context, host string) ([]netip.Addr, error)) {
	saved := lookupPeer
	lookupPeer = lookup
	t.Cleanup(func() { lookupPeer = saved })
}

func TestValidateConfigTextsAndSetText(t *testing.T) {
	withLookup(t, func(ctx context.Context, host string) ([]netip.Addr, error) {
		switch host {
		case "mapped.test":
			return []netip.Addr{netip.MustParseAddr("::ffff:198.51.100.7"), netip.MustParseAddr("2001:db8::1")}, nil
		case "empty.test":
			return nil, nil
		}
		return nil, errors.New("no such host")
	})
	head := "private_key=" + testPrivateHex + "\nreplace_peers=true\npublic_key=" + testPublicHex + "\n"
	cases := []struct {
		name   string
		change func(*tunnelConfig)
		err    string
		local  string
		dns    string
		text   string
	}{
		{"plain", func(c *tunnelConfig) {}, "", "10.7.0.2", "[10.7.0.1]",
			head + "endpoint=192.0.2.1:51820\npersistent_keepalive_interval=25\nallowed_ip=10.7.0.0/24\n"},
		{"preshared key, IPv6 endpoint, host bits cleared, no DNS", func(c *tunnelConfig) {
			c.presharedKey = testSharedKey
			c.endpoint = "[2001:db8::9]:51820"
			c.allowedIPs = "10.1.2.3/24, fd00::1/64"
			c.dns = ""
			c.keepalive = 0
		}, "", "10.7.0.2", "[]",
			head + "preshared_key=" + testSharedHex + "\nendpoint=[2001:db8::9]:51820\npersistent_keepalive_interval=0\n" +
				"allowed_ip=10.1.2.0/24\nallowed_ip=fd00::/64\n"},
		{"host name with an IPv4-mapped first answer", func(c *tunnelConfig) { c.endpoint = "mapped.test:4500" },
			"", "10.7.0.2", "[10.7.0.1]",
			head + "endpoint=198.51.100.7:4500\npersistent_keepalive_interval=25\nallowed_ip=10.7.0.0/24\n"},
		{"IPv6 tunnel address and two DNS servers", func(c *tunnelConfig) {
			c.address = "fd00::2/128"
			c.dns = "10.7.0.1, fd00::53"
		}, "", "fd00::2", "[10.7.0.1 fd00::53]", ""},
		{"unspecified address", func(c *tunnelConfig) { c.address = "0.0.0.0/0" }, "invalid WireGuard tunnel address", "", "", ""},
		{"unspecified IPv6 address", func(c *tunnelConfig) { c.address = "::" }, "invalid WireGuard tunnel address", "", "", ""},
		{"unspecified DNS", func(c *tunnelConfig) { c.dns = "0.0.0.0" }, "invalid tunnel DNS address", "", "", ""},
		{"DNS name", func(c *tunnelConfig) { c.dns = "dns.test" }, "invalid tunnel DNS address", "", "", ""},
		{"MTU 575", func(c *tunnelConfig) { c.mtu = 575 }, "invalid WireGuard MTU or keepalive", "", "", ""},
		{"keepalive -1", func(c *tunnelConfig) { c.keepalive = -1 }, "invalid WireGuard MTU or keepalive", "", "", ""},
		{"short private key", func(c *tunnelConfig) { c.privateKey = "AAAA" }, "WireGuard key must be 32 bytes encoded as base64", "", "", ""},
		{"bad preshared key", func(c *tunnelConfig) { c.presharedKey = "!" }, "WireGuard key must be 32 bytes encoded as base64", "", "", ""},
		{"no allowed IPs", func(c *tunnelConfig) { c.allowedIPs = "" }, "missing WireGuard allowed IPs", "", "", ""},
		{"bare allowed address", func(c *tunnelConfig) { c.allowedIPs = "10.7.0.1" }, "invalid WireGuard allowed IP prefix", "", "", ""},
		{"no endpoint", func(c *tunnelConfig) { c.endpoint = "" }, "missing WireGuard peer endpoint", "", "", ""},
		{"endpoint without port", func(c *tunnelConfig) { c.endpoint = "192.0.2.1" }, "invalid WireGuard peer endpoint", "", "", ""},
		{"endpoint host with a blank", func(c *tunnelConfig) { c.endpoint = "a b:1" }, "invalid WireGuard peer endpoint", "", "", ""},
		{"endpoint port 0", func(c *tunnelConfig) { c.endpoint = "192.0.2.1:0" }, "invalid WireGuard peer UDP port", "", "", ""},
		{"unknown host", func(c *tunnelConfig) { c.endpoint = "gone.test:1" }, `resolve WireGuard peer "gone.test": no such host`, "", "", ""},
		{"host without addresses", func(c *tunnelConfig) { c.endpoint = "empty.test:1" }, `no IP addresses for WireGuard peer "empty.test"`, "", "", ""},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			config := baseConfig()
			c.change(&config)
			local, dns, text, err := validateConfig(config)
			if c.err != "" {
				if err == nil || err.Error() != c.err {
					t.Fatalf("error %v, want %q", err, c.err)
				}
				for _, secret := range []string{testPrivateKey[:8], testPrivateHex[:8], testSharedKey[:8], testSharedHex[:8]} {
					if strings.Contains(err.Error(), secret) {
						t.Fatalf("error %q holds key material", err)
					}
				}
				return
			}
			if err != nil {
				t.Fatal(err)
			}
			if len(local) != 1 || local[0].String() != c.local {
				t.Fatalf("local %v, want %s", local, c.local)
			}
			if got := fmt.Sprint(dns); got != c.dns {
				t.Fatalf("dns %s, want %s", got, c.dns)
			}
			if c.text != "" && text != c.text {
				t.Fatalf("text\n%s\nwant\n%s", text, c.text)
			}
		})
	}
}

func TestPeerLookupHasItsTimeLimit(t *testing.T) {
	saved := timing
	t.Cleanup(func() { timing = saved })
	timing.peerLookupTimeout = 100 * time.Millisecond
	withLookup(t, func(ctx context.Context, host string) ([]netip.Addr, error) {
		<-ctx.Done()
		return nil, ctx.Err()
	})
	begin := time.Now()
	_, err := resolvePeerEndpoint("slow.test:51820")
	if err == nil || !strings.HasPrefix(err.Error(), `resolve WireGuard peer "slow.test": `) {
		t.Fatalf("error %v", err)
	}
	if elapsed := time.Since(begin); elapsed < 100*time.Millisecond || elapsed > 2*time.Second {
		t.Fatalf("look-up gave up after %v", elapsed)
	}
}

func TestSessionsStartAndCloseWithoutLeavingGoroutines(t *testing.T) {
	config := baseConfig()
	config.endpoint = "127.0.0.1:9" // never answers; a start needs no contact
	config.dns = ""
	session, _, _, _, err := startSession(config)
	if err != nil {
		t.Fatal(err)
	}
	session.close()
	before := runtime.NumGoroutine()
	for i := 0; i < 50; i++ {
		session, user, pass, port, err := startSession(config)
		if err != nil {
			t.Fatal(err)
		}
		if len(user) != 48 || len(pass) != 48 || user == pass || port == 0 {
			t.Fatalf("credentials %q %q port %d", user, pass, port)
		}
		session.close()
		session.close()
		if _, err := session.telemetry(); err == nil || err.Error() != "WireGuard tunnel is stopped" {
			t.Fatalf("telemetry after close: %v", err)
		}
	}
	deadline := time.Now().Add(5 * time.Second)
	for runtime.NumGoroutine() > before && time.Now().Before(deadline) {
		time.Sleep(10 * time.Millisecond)
	}
	if n := runtime.NumGoroutine(); n > before {
		t.Fatalf("%d goroutines after 50 sessions, %d before", n, before)
	}
}
