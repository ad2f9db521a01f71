// Package wgstack carries a WireGuard device's packets on a userspace TCP/IP
// stack: the device reads and writes IP packets through a tun.Device whose
// other side is one NIC of a gVisor stack, so nothing is installed in the
// operating system.
package wgstack

import (
	"context"
	"errors"
	"fmt"
	"net"
	"net/netip"
	"os"
	"strconv"
	"sync"

	"golang.zx2c4.com/wireguard/tun"
	"gvisor.dev/gvisor/pkg/bufferv2"
	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/adapters/gonet"
	"gvisor.dev/gvisor/pkg/tcpip/header"
	"gvisor.dev/gvisor/pkg/tcpip/link/channel"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv4"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv6"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
	"gvisor.dev/gvisor/pkg/tcpip/transport/tcp"
	"gvisor.dev/gvisor/pkg/tcpip/transport/udp"
)

const nicID = 1

// Net is the userspace network of one tunnel.
type Net struct {
	stack    *stack.Stack
	endpoint *channel.Endpoint
	dns      []netip.Addr
	hasV4    bool
	hasV6    bool
	Resolver Resolver
}

// device is the tun.Device the WireGuard device drives.
type device struct {
	net       *Net
	mtu       int
	events    chan tun.Event
	incoming  chan *bufferv2.View
	done      chan struct{}
	closeOnce sync.Once
	// Held shared while a packet enters the stack, exclusively while the stack is torn down: the
	// WireGuard device may still deliver a packet as it closes.
	mu     sync.RWMutex
	closed bool
}

// New builds the stack with one NIC holding the local addresses and a default
// route into the tunnel for each family it has.
func New(local []netip.Addr, dns []netip.Addr, mtu int) (tun.Device, *Net, error) {
	opts := stack.Options{
		NetworkProtocols:   []stack.NetworkProtocolFactory{ipv4.NewProtocol, ipv6.NewProtocol},
		TransportProtocols: []stack.TransportProtocolFactory{tcp.NewProtocol, udp.NewProtocol},
		HandleLocal:        true,
	}
	dev := &device{
		mtu:      mtu,
		events:   make(chan tun.Event, 10),
		incoming: make(chan *bufferv2.View, 1024),
		done:     make(chan struct{}),
	}
	n := &Net{stack: stack.New(opts), endpoint: channel.New(1024, uint32(mtu), ""), dns: dns}
	dev.net = n
	n.Resolver = Resolver{Servers: dns, Net: n}
	sack := tcpip.TCPSACKEnabled(true)
	if err := n.stack.SetTransportProtocolOption(tcp.ProtocolNumber, &sack); err != nil {
		n.stack.Close()
		return nil, nil, fmt.Errorf("SACK: %v", err)
	}
	// Room for a fast stream over a path of some latency.
	rcv := tcpip.TCPReceiveBufferSizeRangeOption{Min: 4096, Default: 1 << 20, Max: 8 << 20}
	snd := tcpip.TCPSendBufferSizeRangeOption{Min: 4096, Default: 1 << 20, Max: 8 << 20}
	n.stack.SetTransportProtocolOption(tcp.ProtocolNumber, &rcv)
	n.stack.SetTransportProtocolOption(tcp.ProtocolNumber, &snd)
	n.endpoint.AddNotify(dev)
	if err := n.stack.CreateNIC(nicID, n.endpoint); err != nil {
		n.stack.Close()
		return nil, nil, fmt.Errorf("create NIC: %v", err)
	}
	for _, addr := range local {
		protocol := ipv4.ProtocolNumber
		if addr.Is4() {
			n.hasV4 = true
		} else {
			protocol = ipv6.ProtocolNumber
			n.hasV6 = true
		}
		pa := tcpip.ProtocolAddress{Protocol: protocol, AddressWithPrefix: tcpip.Address(addr.AsSlice()).WithPrefix()}
		if err := n.stack.AddProtocolAddress(nicID, pa, stack.AddressProperties{}); err != nil {
			n.stack.Close()
			return nil, nil, fmt.Errorf("add address %v: %v", addr, err)
		}
	}
	if n.hasV4 {
		n.stack.AddRoute(tcpip.Route{Destination: header.IPv4EmptySubnet, NIC: nicID})
	}
	if n.hasV6 {
		n.stack.AddRoute(tcpip.Route{Destination: header.IPv6EmptySubnet, NIC: nicID})
	}
	dev.events <- tun.EventUp
	return dev, n, nil
}

func (d *device) File() *os.File         { return nil }
func (d *device) Flush() error           { return nil }
func (d *device) MTU() (int, error)      { return d.mtu, nil }
func (d *device) Name() (string, error)  { return "velto", nil }
func (d *device) Events() chan tun.Event { return d.events }

func (d *device) Read(buf []byte, offset int) (int, error) {
	select {
	case view := <-d.incoming:
		n, err := view.Read(buf[offset:])
		view.Release()
		return n, err
	case <-d.done:
		return 0, os.ErrClosed
	}
}

func (d *device) Write(buf []byte, offset int) (int, error) {
	packet := buf[offset:]
	if len(packet) == 0 {
		return 0, nil
	}
	d.mu.RLock()
	defer d.mu.RUnlock()
	if d.closed {
		return 0, os.ErrClosed
	}
	pkb := stack.NewPacketBuffer(stack.PacketBufferOptions{Payload: bufferv2.MakeWithData(packet)})
	switch packet[0] >> 4 {
	case 4:
		d.net.endpoint.InjectInbound(header.IPv4ProtocolNumber, pkb)
	case 6:
		d.net.endpoint.InjectInbound(header.IPv6ProtocolNumber, pkb)
	default:
		pkb.DecRef()
		return 0, errors.New("unknown IP version")
	}
	pkb.DecRef()
	return len(buf) - offset, nil
}

// WriteNotify takes each packet the stack sends out into the device's queue.
func (d *device) WriteNotify() {
	pkt := d.net.endpoint.Read()
	if pkt.IsNil() {
		return
	}
	view := pkt.ToView()
	pkt.DecRef()
	select {
	case d.incoming <- view:
	case <-d.done:
		view.Release()
	}
}

func (d *device) Close() error {
	d.closeOnce.Do(func() {
		d.mu.Lock()
		d.closed = true
		d.mu.Unlock()
		close(d.done)
		d.net.stack.RemoveNIC(nicID)
		d.net.stack.Close()
		d.net.endpoint.Close()
		d.net.stack.Wait()
		close(d.events)
	})
	return nil
}

func (n *Net) fullAddress(addr netip.AddrPort) (tcpip.FullAddress, tcpip.NetworkProtocolNumber) {
	protocol := ipv4.ProtocolNumber
	ip := addr.Addr().Unmap()
	if ip.Is6() {
		protocol = ipv6.ProtocolNumber
	}
	return tcpip.FullAddress{NIC: nicID, Addr: tcpip.Address(ip.AsSlice()), Port: addr.Port()}, protocol
}

// DialTCPAddr opens a TCP connection through the tunnel.
func (n *Net) DialTCPAddr(ctx context.Context, addr netip.AddrPort) (*gonet.TCPConn, error) {
	full, protocol := n.fullAddress(addr)
	return gonet.DialContextTCP(ctx, n.stack, full, protocol)
}

// DialUDPAddr opens a connected UDP socket through the tunnel.
func (n *Net) DialUDPAddr(addr netip.AddrPort) (*gonet.UDPConn, error) {
	full, protocol := n.fullAddress(addr)
	return gonet.DialUDP(n.stack, nil, &full, protocol)
}

// ListenTCPAddr listens on the stack (the test peer's inner servers).
func (n *Net) ListenTCPAddr(addr netip.AddrPort) (*gonet.TCPListener, error) {
	full, protocol := n.fullAddress(addr)
	return gonet.ListenTCP(n.stack, full, protocol)
}

// ListenUDPAddr binds a UDP socket on the stack.
func (n *Net) ListenUDPAddr(addr netip.AddrPort) (*gonet.UDPConn, error) {
	full, protocol := n.fullAddress(addr)
	return gonet.DialUDP(n.stack, &full, nil, protocol)
}

// DialContext dials "tcp" targets of the form host:port; names are looked
// up with the tunnel's own resolver, never the system's.
func (n *Net) DialContext(ctx context.Context, network, address string) (net.Conn, error) {
	if network != "tcp" {
		return nil, fmt.Errorf("unsupported network %q", network)
	}
	host, portText, err := net.SplitHostPort(address)
	if err != nil {
		return nil, err
	}
	port, err := strconv.ParseUint(portText, 10, 16)
	if err != nil || port == 0 {
		return nil, fmt.Errorf("invalid port %q", portText)
	}
	var candidates []netip.Addr
	if ip, err := netip.ParseAddr(host); err == nil {
		candidates = []netip.Addr{ip.Unmap()}
	} else {
		candidates, err = n.Resolver.LookupHost(ctx, host)
		if err != nil {
			return nil, err
		}
	}
	var lastErr error
	for _, ip := range candidates {
		if !n.reachable(ip) {
			lastErr = fmt.Errorf("address %v is not reachable through the tunnel", ip)
			continue
		}
		conn, err := n.DialTCPAddr(ctx, netip.AddrPortFrom(ip, uint16(port)))
		if err == nil {
			return conn, nil
		}
		lastErr = err
	}
	if lastErr == nil {
		lastErr = errors.New("no address to dial")
	}
	return nil, lastErr
}

// The host's own loopback and unspecified addresses are never relayed.
func (n *Net) reachable(ip netip.Addr) bool {
	if ip.IsLoopback() || ip.IsUnspecified() || ip.IsMulticast() {
		return false
	}
	return (ip.Is4() && n.hasV4) || (ip.Is6() && n.hasV6)
}
