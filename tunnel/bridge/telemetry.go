package main

import (
	"context"
	"errors"
	"fmt"
	"net"
	"net/netip"
	"strconv"
	"strings"
	"time"
)

type tunnelTelemetry struct {
	startedUnixMs            int64
	lastHandshakeUnixMs      int64
	rxBytes                  uint64
	txBytes                  uint64
	persistentKeepalive      uint64
	endpoint                 string
	activeProxyConnections   uint64
	acceptedProxyConnections uint64
	failedProxyDials         uint64
}

func (s *tunnelSession) telemetry() (tunnelTelemetry, error) {
	s.mu.Lock()
	defer s.mu.Unlock()
	if s.closed {
		return tunnelTelemetry{}, errors.New("WireGuard tunnel is stopped")
	}
	status, err := s.device.IpcGet()
	if err != nil {
		return tunnelTelemetry{}, fmt.Errorf("WireGuard status: %w", err)
	}
	out := tunnelTelemetry{startedUnixMs: s.started.UnixMilli()}
	if err := parsePeerTelemetry(status, &out); err != nil {
		return tunnelTelemetry{}, err
	}
	out.activeProxyConnections = s.proxy.active.Load()
	out.acceptedProxyConnections = s.proxy.accepted.Load()
	out.failedProxyDials = s.proxy.failedDials.Load()
	return out, nil
}

// parsePeerTelemetry reads the device fields of the one peer from a "get" text.
func parsePeerTelemetry(status string, out *tunnelTelemetry) error {
	peers := 0
	var seconds, nanoseconds int64
	for _, line := range strings.Split(status, "\n") {
		key, value, ok := strings.Cut(line, "=")
		if !ok {
			continue
		}
		var err error
		switch key {
		case "public_key":
			peers++
		case "endpoint":
			out.endpoint = value
		case "rx_bytes":
			out.rxBytes, err = strconv.ParseUint(value, 10, 64)
		case "tx_bytes":
			out.txBytes, err = strconv.ParseUint(value, 10, 64)
		case "last_handshake_time_sec":
			seconds, err = strconv.ParseInt(value, 10, 64)
		case "last_handshake_time_nsec":
			nanoseconds, err = strconv.ParseInt(value, 10, 64)
		case "persistent_keepalive_interval":
			out.persistentKeepalive, err = strconv.ParseUint(value, 10, 64)
		}
		if err != nil {
			return fmt.Errorf("invalid WireGuard status field %s", key)
		}
	}
	if peers != 1 {
		return errors.New("WireGuard status does not describe exactly one peer")
	}
	if seconds > 0 || nanoseconds > 0 {
		out.lastHandshakeUnixMs = seconds*1000 + nanoseconds/1000000
	}
	return nil
}

func (s *tunnelSession) startEndpointMonitor(config tunnelConfig) error {
	host, portText, err := net.SplitHostPort(config.endpoint)
	if err != nil {
		return errors.New("invalid WireGuard peer endpoint")
	}
	if _, err := netip.ParseAddr(host); err == nil {
		return nil
	}
	port, err := strconv.ParseUint(portText, 10, 16)
	if err != nil || port == 0 {
		return errors.New("invalid WireGuard peer UDP port")
	}
	publicHex, err := decodeKey(config.publicKey)
	if err != nil {
		return err
	}
	s.peerHost = host
	s.peerPort = uint16(port)
	s.peerPublicHex = publicHex
	s.resolve = lookupPeer
	ctx, cancel := context.WithCancel(context.Background())
	s.monitorCancel = cancel
	s.monitorDone = make(chan struct{})
	go s.monitorEndpoint(ctx)
	return nil
}

func (s *tunnelSession) monitorEndpoint(ctx context.Context) {
	t := newTicker(timing.reresolveCheckInterval)
	defer close(s.monitorDone)
	defer t.Stop()
	for {
		select {
		case <-ctx.Done():
			return
		case now := <-t.C():
			s.reresolveIfStale(ctx, now)
		}
	}
}

func (s *tunnelSession) reresolveIfStale(ctx context.Context, now time.Time) {
	current, err := s.telemetry()
	if err != nil {
		return
	}
	if current.lastHandshakeUnixMs == 0 && current.txBytes > 0 && s.firstSend.IsZero() {
		s.firstSend = now
	}
	if !endpointStale(now, s.firstSend, current.lastHandshakeUnixMs) {
		return
	}
	if !s.lastReresolve.IsZero() && now.Sub(s.lastReresolve) < reresolveSpacing(current.lastHandshakeUnixMs) {
		return
	}
	s.lastReresolve = now
	lookupCtx, cancel := context.WithTimeout(ctx, timing.reresolveLookupTimeout)
	addrs, err := s.resolve(lookupCtx, s.peerHost)
	cancel()
	if err != nil {
		return
	}
	candidate, differs := nextPeerEndpoint(current.endpoint, addrs, s.peerPort)
	if !differs {
		return
	}
	s.mu.Lock()
	defer s.mu.Unlock()
	if s.closed {
		return
	}
	text := "public_key=" + s.peerPublicHex + "\nupdate_only=true\nendpoint=" + candidate + "\n"
	if err := s.device.IpcSet(text); err != nil {
		return
	}
	if current.lastHandshakeUnixMs == 0 {
		s.firstSend = now
	}
}

func endpointStale(now, firstSend time.Time, lastHandshakeUnixMs int64) bool {
	if lastHandshakeUnixMs > 0 {
		return now.Sub(time.UnixMilli(lastHandshakeUnixMs)) >= timing.reresolveStaleAfter
	}
	if firstSend.IsZero() {
		return false
	}
	return now.Sub(firstSend) >= timing.firstHandshakeStaleAfter
}

func reresolveSpacing(lastHandshakeUnixMs int64) time.Duration {
	if lastHandshakeUnixMs != 0 {
		return timing.reresolveMinimumSpacing
	}
	return timing.firstHandshakeStaleAfter
}

func nextPeerEndpoint(current string, addrs []netip.Addr, port uint16) (string, bool) {
	if len(addrs) == 0 {
		return "", false
	}
	texts := make([]string, len(addrs))
	for i, addr := range addrs {
		texts[i] = netip.AddrPortFrom(addr.Unmap(), port).String()
	}
	candidate := texts[0]
	for i, text := range texts {
		if text == current {
			candidate = texts[(i+1)%len(texts)]
			break
		}
	}
	return candidate, candidate != current
}
