package wgstack

import (
	"errors"
	"net"
	"net/netip"
	"sync"
	"syscall"

	"golang.zx2c4.com/wireguard/conn"
)

// socketBuffer is the UDP socket buffer size asked for: the kernel's default
// drops bursts of a fast stream before the device reads them.
const socketBuffer = 4 << 20

// UDPBind is the device's UDP transport on the host: one IPv4 and, where the
// host has it, one IPv6 socket on the same port, with large buffers.
type UDPBind struct {
	// Only, when valid, is the one IPv4 address to listen on (the test peer's).
	Only netip.Addr

	mu sync.Mutex
	v4 *net.UDPConn
	v6 *net.UDPConn
}

type udpEndpoint netip.AddrPort

func (e udpEndpoint) ClearSrc()           {}
func (e udpEndpoint) SrcToString() string { return "" }
func (e udpEndpoint) DstToString() string { return netip.AddrPort(e).String() }
func (e udpEndpoint) DstToBytes() []byte {
	b, _ := netip.AddrPort(e).MarshalBinary()
	return b
}
func (e udpEndpoint) DstIP() netip.Addr { return netip.AddrPort(e).Addr() }
func (e udpEndpoint) SrcIP() netip.Addr { return netip.Addr{} }

func NewUDPBind() *UDPBind { return &UDPBind{} }

func (b *UDPBind) Open(port uint16) ([]conn.ReceiveFunc, uint16, error) {
	b.mu.Lock()
	defer b.mu.Unlock()
	if b.v4 != nil {
		return nil, 0, conn.ErrBindAlreadyOpen
	}
	local := &net.UDPAddr{Port: int(port)}
	if b.Only.IsValid() {
		local.IP = b.Only.AsSlice()
	}
	v4, err := net.ListenUDP("udp4", local)
	if err != nil {
		return nil, 0, err
	}
	actual := uint16(v4.LocalAddr().(*net.UDPAddr).Port)
	v4.SetReadBuffer(socketBuffer)
	v4.SetWriteBuffer(socketBuffer)
	fns := []conn.ReceiveFunc{receiveFrom(v4)}
	if b.Only.IsValid() {
		// one address only
	} else if v6, err := net.ListenUDP("udp6", &net.UDPAddr{Port: int(actual)}); err == nil {
		v6.SetReadBuffer(socketBuffer)
		v6.SetWriteBuffer(socketBuffer)
		b.v6 = v6
		fns = append(fns, receiveFrom(v6))
	}
	b.v4 = v4
	return fns, actual, nil
}

func receiveFrom(c *net.UDPConn) conn.ReceiveFunc {
	return func(buf []byte) (int, conn.Endpoint, error) {
		n, from, err := c.ReadFromUDPAddrPort(buf)
		return n, udpEndpoint(netip.AddrPortFrom(from.Addr().Unmap(), from.Port())), err
	}
}

func (b *UDPBind) Close() error {
	b.mu.Lock()
	defer b.mu.Unlock()
	var err error
	if b.v4 != nil {
		err = b.v4.Close()
		b.v4 = nil
	}
	if b.v6 != nil {
		if e := b.v6.Close(); err == nil {
			err = e
		}
		b.v6 = nil
	}
	return err
}

func (b *UDPBind) SetMark(uint32) error { return nil }

func (b *UDPBind) Send(buf []byte, endpoint conn.Endpoint) error {
	e, ok := endpoint.(udpEndpoint)
	if !ok {
		return errors.New("unknown endpoint type")
	}
	b.mu.Lock()
	socket := b.v4
	if netip.AddrPort(e).Addr().Is6() {
		socket = b.v6
	}
	b.mu.Unlock()
	if socket == nil {
		return syscall.EAFNOSUPPORT
	}
	_, err := socket.WriteToUDPAddrPort(buf, netip.AddrPort(e))
	return err
}

func (b *UDPBind) ParseEndpoint(s string) (conn.Endpoint, error) {
	ap, err := netip.ParseAddrPort(s)
	if err != nil {
		return nil, err
	}
	return udpEndpoint(netip.AddrPortFrom(ap.Addr().Unmap(), ap.Port())), nil
}
