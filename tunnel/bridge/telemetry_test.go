package main

import (
	"context"
	"errors"
	"net"
	"net/netip"
	"strconv"
	"sync"
	"testing"
	"time"
)

func TestParsePeerTelemetry(t *testing.T) {
	cases := []struct {
		name   string
		status string
		err    string
		want   tunnelTelemetry
	}{
		{"one peer", "private_key=00\nlisten_port=1\npublic_key=ab\nendpoint=192.0.2.1:51820\nallowed_ip=10.0.0.0/24\n" +
			"rx_bytes=12\ntx_bytes=34\nlast_handshake_time_sec=1700000000\nlast_handshake_time_nsec=500000000\n" +
			"persistent_keepalive_interval=25\nprotocol_version=1\nerrno=0\n\n", "",
			tunnelTelemetry{endpoint: "192.0.2.1:51820", rxBytes: 12, txBytes: 34, lastHandshakeUnixMs: 1700000000500, persistentKeepalive: 25}},
		{"no handshake", "public_key=ab\nlast_handshake_time_sec=0\nlast_handshake_time_nsec=0\nnot a field\n", "", tunnelTelemetry{}},
		{"two peers", "public_key=ab\npublic_key=cd\n", "WireGuard status does not describe exactly one peer", tunnelTelemetry{}},
		{"no peer", "listen_port=1\n", "WireGuard status does not describe exactly one peer", tunnelTelemetry{}},
		{"bad number", "public_key=ab\nrx_bytes=-1\n", "invalid WireGuard status field rx_bytes", tunnelTelemetry{}},
		{"bad seconds", "public_key=ab\nlast_handshake_time_sec=x\n", "invalid WireGuard status field last_handshake_time_sec", tunnelTelemetry{}},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			var got tunnelTelemetry
			err := parsePeerTelemetry(c.status, &got)
			if c.err != "" {
				if err == nil || err.Error() != c.err {
					t.Fatalf("error %v, want %q", err, c.err)
				}
				return
			}
			if err != nil || got != c.want {
				t.Fatalf("got %+v %v, want %+v", got, err, c.want)
			}
		})
	}
}

func TestEndpointStaleAndSpacing(t *testing.T) {
	now := time.UnixMilli(2_000_000_000_000)
	ms := func(d time.Duration) int64 { return now.Add(-d).UnixMilli() }
	cases := []struct {
		name      string
		firstSend time.Time
		handshake int64
		stale     bool
	}{
		{"handshake 134 s old", time.Time{}, ms(134 * time.Second), false},
		{"handshake 135 s old", time.Time{}, ms(135 * time.Second), true},
		{"no handshake, nothing sent", time.Time{}, 0, false},
		{"no handshake, sent 14 s ago", now.Add(-14 * time.Second), 0, false},
		{"no handshake, sent 15 s ago", now.Add(-15 * time.Second), 0, true},
	}
	for _, c := range cases {
		if got := endpointStale(now, c.firstSend, c.handshake); got != c.stale {
			t.Errorf("%s: stale %v", c.name, got)
		}
	}
	if reresolveSpacing(0) != 15*time.Second || reresolveSpacing(1) != 30*time.Second {
		t.Fatal("spacing")
	}
}

func TestNextPeerEndpoint(t *testing.T) {
	a, b := netip.MustParseAddr("192.0.2.1"), netip.MustParseAddr("::ffff:192.0.2.2")
	v6 := netip.MustParseAddr("2001:db8::1")
	cases := []struct {
		current   string
		addrs     []netip.Addr
		candidate string
		differs   bool
	}{
		{"192.0.2.1:51820", []netip.Addr{a, b}, "192.0.2.2:51820", true},
		{"192.0.2.2:51820", []netip.Addr{a, b}, "192.0.2.1:51820", true},
		{"192.0.2.9:51820", []netip.Addr{a, b}, "192.0.2.1:51820", true},
		{"192.0.2.1:51820", []netip.Addr{a}, "192.0.2.1:51820", false},
		{"", []netip.Addr{v6}, "[2001:db8::1]:51820", true},
		{"192.0.2.1:51820", nil, "", false},
	}
	for _, c := range cases {
		candidate, differs := nextPeerEndpoint(c.current, c.addrs, 51820)
		if candidate != c.candidate || differs != c.differs {
			t.Errorf("%s over %v: %q %v, want %q %v", c.current, c.addrs, candidate, differs, c.candidate, c.differs)
		}
	}
}

// fakeDevice answers "get" with a status the test sets and records every "set".
type fakeDevice struct {
	mu     sync.Mutex
	status func() string
	sets   []string
}

func (d *fakeDevice) IpcSet(text string) error {
	d.mu.Lock()
	defer d.mu.Unlock()
	d.sets = append(d.sets, text)
	return nil
}
func (d *fakeDevice) IpcGet() (string, error) {
	d.mu.Lock()
	defer d.mu.Unlock()
	return d.status(), nil
}
func (d *fakeDevice) Up() error { return nil }
func (d *fakeDevice) Close()    {}

func quietSession(t *testing.T, dev *fakeDevice) *tunnelSession {
	listener, err := net.Listen("tcp4", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	proxy := newProxyServer(listener, testUser, testPass, (&recordingDial{}).dial)
	proxy.start()
	return &tunnelSession{device: dev, proxy: proxy, started: time.Now(), peerHost: "peer.test", peerPort: 51820,
		peerPublicHex: testPublicHex}
}

func TestMonitorLooksUpOnItsScheduleAndMovesTheEndpoint(t *testing.T) {
	var endpoint = "192.0.2.1:51820"
	handshake := int64(0)
	tx := 0
	dev := &fakeDevice{}
	dev.status = func() string {
		return "public_key=ab\nendpoint=" + endpoint + "\ntx_bytes=" + strconv.Itoa(tx) + "\nlast_handshake_time_sec=" + strconv.Itoa(int(handshake/1000)) + "\n"
	}
	s := quietSession(t, dev)
	defer s.close()
	var lookups []time.Duration
	var current time.Duration
	begin := time.Unix(1_800_000_000, 0)
	s.resolve = func(ctx context.Context, host string) ([]netip.Addr, error) {
		lookups = append(lookups, current)
		if host != "peer.test" {
			return nil, errors.New("unexpected host")
		}
		return []netip.Addr{netip.MustParseAddr("192.0.2.1"), netip.MustParseAddr("192.0.2.2")}, nil
	}
	tick := func(at time.Duration) {
		before := len(dev.sets)
		current = at
		s.reresolveIfStale(context.Background(), begin.Add(at))
		if len(dev.sets) > before {
			last := dev.sets[len(dev.sets)-1]
			want := "public_key=" + testPublicHex + "\nupdate_only=true\nendpoint="
			if len(last) < len(want) || last[:len(want)] != want {
				t.Fatalf("set text %q", last)
			}
			endpoint = last[len(want) : len(last)-1]
		}
	}
	// The peer never answers: nothing sent yet, then traffic from 10 s on.
	tick(5 * time.Second)
	tx = 100
	for at := 10 * time.Second; at <= 60*time.Second; at += 5 * time.Second {
		tick(at)
	}
	// First sends seen at 10 s; look-ups 15 s later and then at most every 15 s; each
	// endpoint change restarts the 15 s wait.
	want := []time.Duration{25 * time.Second, 40 * time.Second, 55 * time.Second}
	if !equalDurations(lookups, want) {
		t.Fatalf("look-ups at %v, want %v", lookups, want)
	}
	if len(dev.sets) != 3 || endpoint != "192.0.2.2:51820" {
		t.Fatalf("%d sets, endpoint %s", len(dev.sets), endpoint)
	}

	// A handshake at 100 s: stale at 235 s, then look-ups 30 s apart.
	lookups = nil
	handshake = begin.Add(100 * time.Second).UnixMilli()
	for at := 230 * time.Second; at <= 300*time.Second; at += 5 * time.Second {
		tick(at)
	}
	want = []time.Duration{235 * time.Second, 265 * time.Second, 295 * time.Second}
	if !equalDurations(lookups, want) {
		t.Fatalf("look-ups at %v, want %v", lookups, want)
	}
}

func TestMonitorStartsOnlyForHostNamesAndStopsWithTheSession(t *testing.T) {
	withLookup(t, func(ctx context.Context, host string) ([]netip.Addr, error) {
		<-ctx.Done()
		return nil, ctx.Err()
	})
	dev := &fakeDevice{status: func() string { return "public_key=ab\n" }}
	literal := quietSession(t, dev)
	config := baseConfig()
	if err := literal.startEndpointMonitor(config); err != nil || literal.monitorCancel != nil {
		t.Fatalf("IP literal: %v, monitor %v", err, literal.monitorCancel != nil)
	}
	literal.close()

	named := quietSession(t, dev)
	config.endpoint = "peer.test:51820"
	if err := named.startEndpointMonitor(config); err != nil || named.monitorCancel == nil {
		t.Fatalf("host name: %v", err)
	}
	done := make(chan struct{})
	go func() {
		named.close()
		named.close()
		close(done)
	}()
	select {
	case <-done:
	case <-time.After(5 * time.Second):
		t.Fatal("close waited on the monitor")
	}
	if _, err := named.telemetry(); err == nil || err.Error() != "WireGuard tunnel is stopped" {
		t.Fatalf("telemetry after close: %v", err)
	}
	for _, c := range []struct{ endpoint, err string }{
		{"peer.test", "invalid WireGuard peer endpoint"},
		{"peer.test:0", "invalid WireGuard peer UDP port"},
		{"peer.test:65536", "invalid WireGuard peer UDP port"},
	} {
		config.endpoint = c.endpoint
		s := quietSession(t, dev)
		if err := s.startEndpointMonitor(config); err == nil || err.Error() != c.err {
			t.Errorf("%s: %v", c.endpoint, err)
		}
		s.close()
	}
}

func equalDurations(a, b []time.Duration) bool {
	if len(a) != len(b) {
		return false
	}
	for i := range a {
		if a[i] != b[i] {
			return false
		}
	}
	return true
}
