package main

import (
	"context"
	"encoding/base64"
	"encoding/hex"
	"errors"
	"fmt"
	"net"
	"net/netip"
	"os"
	"strconv"
	"strings"
	"sync"
	"time"

	"golang.zx2c4.com/wireguard/device"

	"velto/bridge/wgstack"
)

// tunnelConfig is one session's configuration as handed over by the ABI.
type tunnelConfig struct {
	address      string
	dns          string
	privateKey   string
	publicKey    string
	presharedKey string
	endpoint     string
	allowedIPs   string
	mtu          int64
	keepalive    int64
}

// wgDevice is what a session asks of its WireGuard device.
type wgDevice interface {
	IpcSet(string) error
	IpcGet() (string, error)
	Up() error
	Close()
}

type tunnelSession struct {
	device  wgDevice
	network *wgstack.Net
	proxy   *proxyServer
	started time.Time

	mu     sync.Mutex
	closed bool

	peerHost      string
	peerPort      uint16
	peerPublicHex string
	resolve       func(ctx context.Context, host string) ([]netip.Addr, error)
	monitorCancel context.CancelFunc
	monitorDone   chan struct{}
	firstSend     time.Time
	lastReresolve time.Time
}

func decodeKey(key string) (string, error) {
	raw, err := base64.StdEncoding.DecodeString(key)
	if err != nil || len(raw) != 32 {
		return "", errors.New("WireGuard key must be 32 bytes encoded as base64")
	}
	return hex.EncodeToString(raw), nil
}

func parseAddress(value string) (netip.Addr, error) {
	if prefix, err := netip.ParsePrefix(value); err == nil {
		return prefix.Addr(), nil
	}
	return netip.ParseAddr(value)
}

func parseAddresses(input string) ([]netip.Addr, error) {
	if input == "" {
		return nil, nil
	}
	var out []netip.Addr
	for _, piece := range strings.Split(input, ",") {
		addr, err := netip.ParseAddr(strings.TrimSpace(piece))
		if err != nil || addr.IsUnspecified() {
			return nil, errors.New("invalid tunnel DNS address")
		}
		out = append(out, addr)
	}
	return out, nil
}

// splitEndpoint splits host:port and checks the port; the host is not looked up.
func splitEndpoint(endpoint string) (string, uint16, error) {
	host, portText, err := net.SplitHostPort(endpoint)
	if err != nil || host == "" || strings.ContainsAny(host, "\r\n\t ") {
		return "", 0, errors.New("invalid WireGuard peer endpoint")
	}
	port, err := strconv.ParseUint(portText, 10, 16)
	if err != nil || port < 1 || port > 65535 {
		return "", 0, errors.New("invalid WireGuard peer UDP port")
	}
	return host, uint16(port), nil
}

func resolvePeerEndpoint(endpoint string) (netip.AddrPort, error) {
	if endpoint == "" {
		return netip.AddrPort{}, errors.New("missing WireGuard peer endpoint")
	}
	host, port, err := splitEndpoint(endpoint)
	if err != nil {
		return netip.AddrPort{}, err
	}
	addr, err := netip.ParseAddr(host)
	if err != nil {
		ctx, cancel := context.WithTimeout(context.Background(), timing.peerLookupTimeout)
		defer cancel()
		addrs, err := lookupPeer(ctx, host)
		if err != nil {
			return netip.AddrPort{}, fmt.Errorf("resolve WireGuard peer %q: %w", host, err)
		}
		if len(addrs) == 0 {
			return netip.AddrPort{}, fmt.Errorf("no IP addresses for WireGuard peer %q", host)
		}
		addr = addrs[0]
	}
	return netip.AddrPortFrom(addr.Unmap(), port), nil
}

// validateConfig checks a configuration strictly and gives the tunnel's
// address, its DNS servers and the device's "set" text.
func validateConfig(config tunnelConfig) ([]netip.Addr, []netip.Addr, string, error) {
	local, err := parseAddress(config.address)
	if err != nil || local.IsUnspecified() {
		return nil, nil, "", errors.New("invalid WireGuard tunnel address")
	}
	dns, err := parseAddresses(config.dns)
	if err != nil {
		return nil, nil, "", err
	}
	if config.mtu < 576 || config.mtu > 65535 || config.keepalive < 0 || config.keepalive > 65535 {
		return nil, nil, "", errors.New("invalid WireGuard MTU or keepalive")
	}
	privateHex, err := decodeKey(config.privateKey)
	if err != nil {
		return nil, nil, "", err
	}
	publicHex, err := decodeKey(config.publicKey)
	if err != nil {
		return nil, nil, "", err
	}
	if config.allowedIPs == "" {
		return nil, nil, "", errors.New("missing WireGuard allowed IPs")
	}
	var text strings.Builder
	text.WriteString("private_key=" + privateHex + "\n")
	text.WriteString("replace_peers=true\n")
	text.WriteString("public_key=" + publicHex + "\n")
	if config.presharedKey != "" {
		presharedHex, err := decodeKey(config.presharedKey)
		if err != nil {
			return nil, nil, "", err
		}
		text.WriteString("preshared_key=" + presharedHex + "\n")
	}
	endpoint, err := resolvePeerEndpoint(config.endpoint)
	if err != nil {
		return nil, nil, "", err
	}
	text.WriteString("endpoint=" + endpoint.String() + "\n")
	text.WriteString("persistent_keepalive_interval=" + strconv.FormatInt(config.keepalive, 10) + "\n")
	for _, piece := range strings.Split(config.allowedIPs, ",") {
		prefix, err := netip.ParsePrefix(strings.TrimSpace(piece))
		if err != nil {
			return nil, nil, "", errors.New("invalid WireGuard allowed IP prefix")
		}
		text.WriteString("allowed_ip=" + prefix.Masked().String() + "\n")
	}
	return []netip.Addr{local}, dns, text.String(), nil
}

// deviceLogger reports the device's errors only, on stderr.
func deviceLogger() *device.Logger {
	return &device.Logger{
		Verbosef: device.DiscardLogf,
		Errorf: func(format string, args ...any) {
			fmt.Fprintf(os.Stderr, "velto-network: "+format+"\n", args...)
		},
	}
}

func startSession(config tunnelConfig) (*tunnelSession, string, string, uint16, error) {
	local, dns, text, err := validateConfig(config)
	if err != nil {
		return nil, "", "", 0, err
	}
	tunDevice, network, err := wgstack.New(local, dns, int(config.mtu))
	if err != nil {
		return nil, "", "", 0, fmt.Errorf("gVisor netstack: %w", err)
	}
	dev := device.NewDevice(tunDevice, wgstack.NewUDPBind(), deviceLogger())
	if err := dev.IpcSet(text); err != nil {
		dev.Close()
		return nil, "", "", 0, fmt.Errorf("WireGuard peer configuration: %w", err)
	}
	if err := dev.Up(); err != nil {
		dev.Close()
		return nil, "", "", 0, fmt.Errorf("WireGuard startup: %w", err)
	}
	listener, err := net.Listen("tcp4", "127.0.0.1:0")
	if err != nil {
		dev.Close()
		return nil, "", "", 0, fmt.Errorf("local proxy listener: %w", err)
	}
	username, err := randomToken()
	if err == nil {
		var password string
		password, err = randomToken()
		if err == nil {
			proxy := newProxyServer(listener, username, password, network.DialContext)
			proxy.start()
			session := &tunnelSession{device: dev, network: network, proxy: proxy, started: timeNow()}
			if err := session.startEndpointMonitor(config); err != nil {
				session.close()
				return nil, "", "", 0, err
			}
			port := uint16(listener.Addr().(*net.TCPAddr).Port)
			return session, username, password, port, nil
		}
	}
	listener.Close()
	dev.Close()
	return nil, "", "", 0, err
}

func (s *tunnelSession) close() {
	if s.monitorCancel != nil {
		s.monitorCancel()
		<-s.monitorDone
		s.monitorCancel = nil
	}
	s.mu.Lock()
	defer s.mu.Unlock()
	if s.closed {
		return
	}
	s.closed = true
	s.proxy.close()
	s.device.Close()
}
