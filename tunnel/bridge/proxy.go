package main

import (
	"context"
	"crypto/rand"
	"crypto/subtle"
	"encoding/hex"
	"errors"
	"io"
	"net"
	"net/netip"
	"strconv"
	"strings"
	"sync"
	"sync/atomic"
	"syscall"
	"time"
)

// dialFunction opens a TCP connection through the tunnel.
type dialFunction func(ctx context.Context, network, address string) (net.Conn, error)

// proxyServer is a tunnel's SOCKS5 proxy on the IPv4 loopback interface:
// username/password authentication, CONNECT only, each target dialled
// through the tunnel.
type proxyServer struct {
	listener net.Listener
	username string
	password string
	dial     dialFunction
	// Limits of negotiation and dial, fixed when the proxy is made.
	negotiation time.Duration
	greeting    time.Duration
	dialLimit   time.Duration
	ctx         context.Context
	cancel      context.CancelFunc
	wg          sync.WaitGroup

	// At most limit clients at once; negotiating holds those still in their
	// greeting, request or dial, oldest first.
	limit       int
	mu          sync.Mutex
	clients     map[net.Conn]net.Conn
	negotiating []net.Conn

	accepted    atomic.Uint64
	active      atomic.Uint64
	failedDials atomic.Uint64
}

var (
	replyRefused     = []byte{5, 7, 0, 1, 0, 0, 0, 0, 0, 0}
	replyDialFailed  = []byte{5, 5, 0, 1, 0, 0, 0, 0, 0, 0}
	replyEstablished = []byte{5, 0, 0, 1, 0, 0, 0, 0, 0, 0}
)

var (
	errGreeting       = errors.New("invalid SOCKS5 greeting")
	errNeedsPassword  = errors.New("SOCKS5 username/password authentication required")
	errAuthentication = errors.New("invalid SOCKS5 authentication")
	errAuthFailed     = errors.New("SOCKS5 authentication failed")
	errOnlyConnect    = errors.New("SOCKS5 only supports TCP CONNECT")
	errDomainLength   = errors.New("invalid SOCKS5 domain length")
	errAddressType    = errors.New("unsupported SOCKS5 address type")
	errPort           = errors.New("invalid SOCKS5 destination port")
)

func newProxyServer(listener net.Listener, username, password string, dial dialFunction) *proxyServer {
	ctx, cancel := context.WithCancel(context.Background())
	return &proxyServer{
		listener:    listener,
		username:    username,
		password:    password,
		dial:        dial,
		negotiation: timing.proxyNegotiation,
		greeting:    timing.proxyGreeting,
		dialLimit:   timing.proxyDial,
		limit:       timing.proxyClientLimit,
		ctx:         ctx,
		cancel:      cancel,
		clients:     make(map[net.Conn]net.Conn),
	}
}

// randomToken gives 48 lowercase hexadecimal characters of 24 random bytes.
func randomToken() (string, error) {
	var raw [24]byte
	if _, err := rand.Read(raw[:]); err != nil {
		return "", err
	}
	return hex.EncodeToString(raw[:]), nil
}

func (p *proxyServer) start() {
	p.wg.Add(1)
	go p.accept()
}

// listenerConnectionLimit bounds the connections one listener of the process
// holds: preferred, and never more than an eighth of the descriptors the
// process may open, so that the listeners together leave most of them to the
// database's own files.
func listenerConnectionLimit(preferred int) int {
	var limit syscall.Rlimit
	if err := syscall.Getrlimit(syscall.RLIMIT_NOFILE, &limit); err == nil && limit.Cur/8 < uint64(preferred) {
		if limit.Cur/8 < 8 {
			return 8
		}
		return int(limit.Cur / 8)
	}
	return preferred
}

func (p *proxyServer) accept() {
	defer p.wg.Done()
	for {
		client, err := p.listener.Accept()
		if err != nil {
			if p.ctx.Err() != nil || errors.Is(err, net.ErrClosed) {
				return
			}
			// Out of descriptors, or a connection gone before it was taken:
			// the listener goes on once some are free.
			select {
			case <-p.ctx.Done():
				return
			case <-time.After(50 * time.Millisecond):
			}
			continue
		}
		p.mu.Lock()
		if p.ctx.Err() != nil {
			p.mu.Unlock()
			client.Close()
			return
		}
		if !p.admitLocked() {
			p.mu.Unlock()
			client.Close()
			continue
		}
		p.clients[client] = nil
		p.negotiating = append(p.negotiating, client)
		p.wg.Add(1)
		p.mu.Unlock()
		go func() {
			p.handle(client)
			p.mu.Lock()
			delete(p.clients, client)
			p.negotiatedLocked(client)
			p.mu.Unlock()
			client.Close()
			p.wg.Done()
		}()
	}
}

func shorter(a, b time.Duration) time.Duration {
	if a < b {
		return a
	}
	return b
}

// admitLocked makes room for one more client: at the limit the oldest client
// still negotiating is closed (its handler then ends); when every client is
// established, the new one is refused.
func (p *proxyServer) admitLocked() bool {
	if len(p.clients) < p.limit {
		return true
	}
	if len(p.negotiating) == 0 {
		return false
	}
	oldest := p.negotiating[0]
	p.negotiating = p.negotiating[1:]
	oldest.Close()
	delete(p.clients, oldest)
	return true
}

// negotiatedLocked takes a client off the negotiating list.
func (p *proxyServer) negotiatedLocked(client net.Conn) {
	for i, c := range p.negotiating {
		if c == client {
			p.negotiating = append(p.negotiating[:i], p.negotiating[i+1:]...)
			return
		}
	}
}

// close admits no more connections, closes every one and returns once every
// task of the proxy has ended. Never called from inside a handler.
func (p *proxyServer) close() {
	p.cancel()
	p.listener.Close()
	p.mu.Lock()
	for client, remote := range p.clients {
		client.Close()
		if remote != nil {
			remote.Close()
		}
	}
	p.mu.Unlock()
	p.wg.Wait()
}

func readExact(client net.Conn, buf []byte) error {
	_, err := io.ReadFull(client, buf)
	return err
}

// handle serves one client; the error only ends the connection.
func (p *proxyServer) handle(client net.Conn) error {
	// A silent or trickling client holds its place for the greeting's short
	// deadline only; the request and the dial then have the rest of the
	// negotiation's.
	begin := time.Now()
	client.SetDeadline(begin.Add(shorter(p.greeting, p.negotiation)))
	if err := p.authenticate(client); err != nil {
		return err
	}
	client.SetDeadline(begin.Add(p.negotiation))
	target, err := readDestination(client)
	if err != nil {
		client.Write(replyRefused)
		return err
	}
	p.accepted.Add(1)
	ctx, cancel := context.WithTimeout(p.ctx, p.dialLimit)
	defer cancel()
	remote, err := p.dial(ctx, "tcp", target)
	if err != nil {
		p.failedDials.Add(1)
		client.Write(replyDialFailed)
		return err
	}
	p.active.Add(1)
	defer p.active.Add(^uint64(0))
	defer remote.Close()

	p.mu.Lock()
	if p.ctx.Err() != nil {
		p.mu.Unlock()
		return p.ctx.Err()
	}
	p.clients[client] = remote
	p.negotiatedLocked(client)
	p.mu.Unlock()

	if _, err := client.Write(replyEstablished); err != nil {
		return err
	}
	client.SetDeadline(time.Time{})
	copied := make(chan struct{})
	go func() {
		io.Copy(remote, client)
		if half, ok := remote.(interface{ CloseWrite() error }); ok {
			half.CloseWrite()
		}
		close(copied)
	}()
	io.Copy(client, remote)
	client.Close()
	remote.Close()
	<-copied
	return nil
}

func (p *proxyServer) authenticate(client net.Conn) error {
	head := make([]byte, 2)
	if err := readExact(client, head); err != nil || head[0] != 5 || head[1] == 0 {
		return errGreeting
	}
	methods := make([]byte, head[1])
	if err := readExact(client, methods); err != nil {
		return err
	}
	offered := false
	for _, m := range methods {
		if m == 2 {
			offered = true
		}
	}
	if !offered {
		client.Write([]byte{5, 255})
		return errNeedsPassword
	}
	if _, err := client.Write([]byte{5, 2}); err != nil {
		return err
	}
	if err := readExact(client, head); err != nil || head[0] != 1 {
		return errAuthentication
	}
	user := make([]byte, head[1])
	if err := readExact(client, user); err != nil {
		return err
	}
	length := make([]byte, 1)
	if err := readExact(client, length); err != nil {
		return err
	}
	pass := make([]byte, length[0])
	if err := readExact(client, pass); err != nil {
		return err
	}
	userOK := subtle.ConstantTimeCompare(user, []byte(p.username))
	passOK := subtle.ConstantTimeCompare(pass, []byte(p.password))
	if userOK&passOK != 1 {
		client.Write([]byte{1, 1})
		return errAuthFailed
	}
	_, err := client.Write([]byte{1, 0})
	return err
}

// readDestination reads a request and gives its target as host:port.
func readDestination(client io.Reader) (string, error) {
	head := make([]byte, 4)
	if _, err := io.ReadFull(client, head); err != nil {
		return "", err
	}
	if head[0] != 5 || head[1] != 1 || head[2] != 0 {
		return "", errOnlyConnect
	}
	var host string
	switch head[3] {
	case 1:
		raw := make([]byte, 4)
		if _, err := io.ReadFull(client, raw); err != nil {
			return "", err
		}
		host = netip.AddrFrom4(*(*[4]byte)(raw)).String()
	case 3:
		length := make([]byte, 1)
		if _, err := io.ReadFull(client, length); err != nil || length[0] == 0 {
			return "", errDomainLength
		}
		raw := make([]byte, length[0])
		if _, err := io.ReadFull(client, raw); err != nil {
			return "", err
		}
		host = string(raw)
	case 4:
		raw := make([]byte, 16)
		if _, err := io.ReadFull(client, raw); err != nil {
			return "", err
		}
		host = netip.AddrFrom16(*(*[16]byte)(raw)).Unmap().String()
	default:
		return "", errAddressType
	}
	portBytes := make([]byte, 2)
	if _, err := io.ReadFull(client, portBytes); err != nil {
		return "", err
	}
	port := int(portBytes[0])<<8 | int(portBytes[1])
	if port == 0 {
		return "", errPort
	}
	if strings.Contains(host, ":") {
		host = "[" + host + "]"
	}
	return host + ":" + strconv.Itoa(port), nil
}
