package main

import (
	"bytes"
	"context"
	"errors"
	"io"
	"net"
	"runtime"
	"strconv"
	"strings"
	"sync"
	"testing"
	"time"
)

// recordingDial records each target and either fails, waits for its context
// or connects to a loopback echo server.
type recordingDial struct {
	mu      sync.Mutex
	targets []string
	fail    bool
	block   bool
}

func (d *recordingDial) dial(ctx context.Context, network, target string) (net.Conn, error) {
	d.mu.Lock()
	d.targets = append(d.targets, network+" "+target)
	fail, block := d.fail, d.block
	d.mu.Unlock()
	if block {
		<-ctx.Done()
		return nil, ctx.Err()
	}
	if fail {
		return nil, errors.New("unreachable")
	}
	return net.Dial("tcp4", echoServer.Addr().String())
}

// echoServer sends back what it reads and ends its side when the client has ended its own.
var echoServer = func() net.Listener {
	listener, err := net.Listen("tcp4", "127.0.0.1:0")
	if err != nil {
		panic(err)
	}
	go func() {
		for {
			conn, err := listener.Accept()
			if err != nil {
				return
			}
			go func() {
				io.Copy(conn, conn)
				conn.(*net.TCPConn).CloseWrite()
				conn.Close()
			}()
		}
	}()
	return listener
}()

func (d *recordingDial) seen() []string {
	d.mu.Lock()
	defer d.mu.Unlock()
	return append([]string(nil), d.targets...)
}

const testUser = "0123456789abcdef0123456789abcdef0123456789abcdef"
const testPass = "fedcba9876543210fedcba9876543210fedcba9876543210"

func startTestProxy(t *testing.T, d *recordingDial) *proxyServer {
	t.Helper()
	listener, err := net.Listen("tcp4", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	p := newProxyServer(listener, testUser, testPass, d.dial)
	p.start()
	t.Cleanup(p.close)
	return p
}

func auth(user, pass string) []byte {
	out := []byte{1, byte(len(user))}
	out = append(out, user...)
	out = append(out, byte(len(pass)))
	return append(out, pass...)
}

var goodAuth = append([]byte{5, 1, 2}, auth(testUser, testPass)...)

// exchange sends the bytes and reads everything until the proxy closes.
func exchange(t *testing.T, p *proxyServer, send []byte) []byte {
	t.Helper()
	conn, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	defer conn.Close()
	conn.Write(send)
	conn.(*net.TCPConn).CloseWrite()
	conn.SetReadDeadline(time.Now().Add(5 * time.Second))
	got, _ := io.ReadAll(conn)
	return got
}

func TestProxyRepliesAndCounters(t *testing.T) {
	refused := []byte{5, 7, 0, 1, 0, 0, 0, 0, 0, 0}
	dialFailed := []byte{5, 5, 0, 1, 0, 0, 0, 0, 0, 0}
	established := []byte{5, 0, 0, 1, 0, 0, 0, 0, 0, 0}
	authOK := []byte{5, 2, 1, 0}
	cat := func(parts ...[]byte) []byte { return bytes.Join(parts, nil) }
	cases := []struct {
		name     string
		send     []byte
		fail     bool
		reply    []byte
		target   string // the dial's target, empty when none
		accepted uint64
		failed   uint64
	}{
		{"no authentication offered", []byte{5, 1, 0}, false, []byte{5, 255}, "", 0, 0},
		{"version 4 greeting", []byte{4, 1, 2}, false, nil, "", 0, 0},
		{"zero methods", []byte{5, 0}, false, nil, "", 0, 0},
		{"wrong password", cat([]byte{5, 1, 2}, auth(testUser, testPass[:47]+"1")), false, []byte{5, 2, 1, 1}, "", 0, 0},
		{"shorter user", cat([]byte{5, 1, 2}, auth(testUser[:47], testPass)), false, []byte{5, 2, 1, 1}, "", 0, 0},
		{"sub-negotiation version 5", cat([]byte{5, 1, 2}, []byte{5, 0}), false, []byte{5, 2}, "", 0, 0},
		{"BIND", cat(goodAuth, []byte{5, 2, 0, 1, 10, 0, 0, 1, 0, 80}), false, cat(authOK, refused), "", 0, 0},
		{"UDP ASSOCIATE", cat(goodAuth, []byte{5, 3, 0, 1, 10, 0, 0, 1, 0, 80}), false, cat(authOK, refused), "", 0, 0},
		{"reserved byte set", cat(goodAuth, []byte{5, 1, 1, 1, 10, 0, 0, 1, 0, 80}), false, cat(authOK, refused), "", 0, 0},
		{"domain length 0", cat(goodAuth, []byte{5, 1, 0, 3, 0, 0, 80}), false, cat(authOK, refused), "", 0, 0},
		{"address type 2", cat(goodAuth, []byte{5, 1, 0, 2, 0, 80}), false, cat(authOK, refused), "", 0, 0},
		{"port 0", cat(goodAuth, []byte{5, 1, 0, 1, 10, 0, 0, 1, 0, 0}), false, cat(authOK, refused), "", 0, 0},
		{"IPv4 established", cat(goodAuth, []byte{5, 1, 0, 1, 10, 0, 0, 1, 0x1f, 0x90}), false,
			cat(authOK, established), "tcp 10.0.0.1:8080", 1, 0},
		{"IPv6 unreachable", cat(goodAuth, []byte{5, 1, 0, 4, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}), true,
			cat(authOK, dialFailed), "tcp [fd00::1]:80", 1, 1},
		{"IPv4-mapped IPv6", cat(goodAuth, []byte{5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1, 0, 80}), true,
			cat(authOK, dialFailed), "tcp 192.0.2.1:80", 1, 1},
		{"domain name", cat(goodAuth, []byte{5, 1, 0, 3, 8}, []byte("db.Inner"), []byte{1, 187}), true,
			cat(authOK, dialFailed), "tcp db.Inner:443", 1, 1},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			d := &recordingDial{fail: c.fail}
			p := startTestProxy(t, d)
			got := exchange(t, p, c.send)
			if c.reply != nil && !bytes.HasPrefix(got, c.reply) || c.reply == nil && len(got) != 0 {
				t.Fatalf("reply %v, want %v", got, c.reply)
			}
			if !bytes.Equal(got[:min(len(got), len(c.reply))], c.reply) {
				t.Fatalf("reply %v, want %v", got, c.reply)
			}
			targets := d.seen()
			if c.target == "" && len(targets) != 0 || c.target != "" && (len(targets) != 1 || targets[0] != c.target) {
				t.Fatalf("dialled %v, want %q", targets, c.target)
			}
			waitFor(t, func() bool { return p.active.Load() == 0 })
			if p.accepted.Load() != c.accepted || p.failedDials.Load() != c.failed {
				t.Fatalf("accepted %d failed %d, want %d %d", p.accepted.Load(), p.failedDials.Load(), c.accepted, c.failed)
			}
		})
	}
}

func min(a, b int) int {
	if a < b {
		return a
	}
	return b
}

func waitFor(t *testing.T, condition func() bool) {
	t.Helper()
	deadline := time.Now().Add(5 * time.Second)
	for !condition() {
		if time.Now().After(deadline) {
			t.Fatal("condition not reached")
		}
		time.Sleep(5 * time.Millisecond)
	}
}

func TestProxyRelaysAndHalfCloses(t *testing.T) {
	d := &recordingDial{}
	p := startTestProxy(t, d)
	conn, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	defer conn.Close()
	conn.Write(append(append([]byte(nil), goodAuth...), 5, 1, 0, 1, 10, 0, 0, 1, 0, 80))
	head := make([]byte, 14)
	if _, err := io.ReadFull(conn, head); err != nil || head[3] != 0 {
		t.Fatalf("handshake %v %v", head, err)
	}
	if p.active.Load() != 1 {
		t.Fatalf("active %d", p.active.Load())
	}
	payload := bytes.Repeat([]byte("relay"), 1000)
	conn.Write(payload)
	conn.(*net.TCPConn).CloseWrite()
	got, err := io.ReadAll(conn)
	if err != nil || !bytes.Equal(got, payload) {
		t.Fatalf("echo of %d bytes gave %d (%v)", len(payload), len(got), err)
	}
	waitFor(t, func() bool { return p.active.Load() == 0 })
}

func TestProxyClosesASilentClientAtItsDeadline(t *testing.T) {
	saved := timing
	t.Cleanup(func() { timing = saved })
	timing.proxyNegotiation = 200 * time.Millisecond
	p := startTestProxy(t, &recordingDial{})
	conn, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	defer conn.Close()
	begin := time.Now()
	conn.SetReadDeadline(time.Now().Add(5 * time.Second))
	n, err := conn.Read(make([]byte, 1))
	if n != 0 || err != io.EOF {
		t.Fatalf("read %d %v, want the proxy's close", n, err)
	}
	if elapsed := time.Since(begin); elapsed < 150*time.Millisecond {
		t.Fatalf("closed after %v, before the deadline", elapsed)
	}
}

func TestProxyCloseEndsHandlersInEveryState(t *testing.T) {
	before := runtime.NumGoroutine()
	for _, state := range []string{"negotiating", "dialling", "relaying"} {
		t.Run(state, func(t *testing.T) {
			d := &recordingDial{block: state == "dialling"}
			listener, _ := net.Listen("tcp4", "127.0.0.1:0")
			p := newProxyServer(listener, testUser, testPass, d.dial)
			p.start()
			conn, err := net.Dial("tcp4", listener.Addr().String())
			if err != nil {
				t.Fatal(err)
			}
			defer conn.Close()
			if state != "negotiating" {
				conn.Write(append(append([]byte(nil), goodAuth...), 5, 1, 0, 1, 10, 0, 0, 1, 0, 80))
				waitFor(t, func() bool { return len(d.seen()) == 1 })
			}
			if state == "relaying" {
				waitFor(t, func() bool { return p.active.Load() == 1 })
			}
			done := make(chan struct{})
			go func() {
				p.close()
				close(done)
			}()
			select {
			case <-done:
			case <-time.After(5 * time.Second):
				t.Fatal("close did not return")
			}
			if p.active.Load() != 0 {
				t.Fatalf("active %d after close", p.active.Load())
			}
		})
	}
	waitFor(t, func() bool { return runtime.NumGoroutine() <= before })
}

func TestRandomTokensAreHexAndNeverRepeat(t *testing.T) {
	seen := make(map[string]bool, 10000)
	for i := 0; i < 10000; i++ {
		token, err := randomToken()
		if err != nil {
			t.Fatal(err)
		}
		if len(token) != 48 || strings.Trim(token, "0123456789abcdef") != "" {
			t.Fatalf("token %q", token)
		}
		if seen[token] {
			t.Fatalf("token %q repeated", token)
		}
		seen[token] = true
	}
}

func FuzzReadDestination(f *testing.F) {
	f.Add([]byte{5, 1, 0, 1, 10, 0, 0, 1, 0, 80})
	f.Add([]byte{5, 1, 0, 3, 4, 'h', 'o', 's', 't', 1, 187})
	f.Add([]byte{5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 4, 0, 1})
	f.Fuzz(func(t *testing.T, request []byte) {
		target, err := readDestination(bytes.NewReader(request))
		if err != nil {
			return
		}
		colon := strings.LastIndexByte(target, ':')
		port, convErr := strconv.Atoi(target[colon+1:])
		if colon <= 0 || convErr != nil || port < 1 || port > 65535 {
			t.Fatalf("target %q has no port from 1 to 65535", target)
		}
		if host := target[:colon]; strings.Contains(host, ":") && !strings.HasPrefix(host, "[") {
			t.Fatalf("target %q: a host with a colon must be bracketed", target)
		}
	})
}

// A flood of silent connections holds at most the limit of clients: each new
// one sheds the oldest still negotiating, an established relay is never shed,
// and a client that negotiates promptly is served during the flood.
func TestProxyFloodIsBoundedAndShedsTheOldestNegotiatingFirst(t *testing.T) {
	saved := timing
	t.Cleanup(func() { timing = saved })
	timing.proxyClientLimit = 8
	p := startTestProxy(t, &recordingDial{})
	relay := connectThrough(t, p)
	defer relay.Close()

	var flood []net.Conn
	defer func() {
		for _, conn := range flood {
			conn.Close()
		}
	}()
	most := 0
	for i := 0; i < 200; i++ {
		conn, err := net.Dial("tcp4", p.listener.Addr().String())
		if err != nil {
			t.Fatal(err)
		}
		flood = append(flood, conn)
		if i%20 == 19 {
			// The flood's first connections are closed by the proxy; the last ones stay.
			waitFor(t, func() bool {
				p.mu.Lock()
				defer p.mu.Unlock()
				return len(p.clients) == timing.proxyClientLimit
			})
		}
		p.mu.Lock()
		most = max(most, len(p.clients))
		p.mu.Unlock()
		if i == 100 {
			served := connectThrough(t, p)
			served.Close()
		}
	}
	if most > timing.proxyClientLimit {
		t.Fatalf("%d clients held at once, limit %d", most, timing.proxyClientLimit)
	}
	flood[0].SetReadDeadline(time.Now().Add(5 * time.Second))
	if n, err := flood[0].Read(make([]byte, 1)); n != 0 || err != io.EOF {
		t.Fatalf("the oldest silent connection read %d %v, want the proxy's close", n, err)
	}
	// The relay established before the flood still carries bytes.
	relay.Write([]byte("still here"))
	got := make([]byte, 10)
	relay.SetReadDeadline(time.Now().Add(5 * time.Second))
	if _, err := io.ReadFull(relay, got); err != nil || string(got) != "still here" {
		t.Fatalf("relay gave %q %v", got, err)
	}
}

// connectThrough negotiates a relay to the echo server.
func connectThrough(t *testing.T, p *proxyServer) net.Conn {
	t.Helper()
	conn, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	conn.Write(append(append([]byte(nil), goodAuth...), 5, 1, 0, 1, 127, 0, 0, 1, 0, 80))
	reply := make([]byte, 2+2+10)
	conn.SetReadDeadline(time.Now().Add(5 * time.Second))
	if _, err := io.ReadFull(conn, reply); err != nil || reply[4+1] != 0 {
		t.Fatalf("negotiation gave %v %v", reply, err)
	}
	conn.SetReadDeadline(time.Time{})
	return conn
}

func max(a, b int) int {
	if a > b {
		return a
	}
	return b
}

// The greeting has its short deadline; a client past it keeps the rest of
// the negotiation's for its request and the dial.
func TestProxyGreetingHasAShortDeadlineWithinTheNegotiation(t *testing.T) {
	saved := timing
	t.Cleanup(func() { timing = saved })
	timing.proxyGreeting = 200 * time.Millisecond
	timing.proxyNegotiation = 5 * time.Second
	p := startTestProxy(t, &recordingDial{})

	silent, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	defer silent.Close()
	begin := time.Now()
	silent.SetReadDeadline(time.Now().Add(5 * time.Second))
	if n, err := silent.Read(make([]byte, 1)); n != 0 || err != io.EOF {
		t.Fatalf("silent client read %d %v, want the proxy's close", n, err)
	}
	if elapsed := time.Since(begin); elapsed > 2*time.Second {
		t.Fatalf("silent client closed after %v, not at the greeting's deadline", elapsed)
	}

	greeted, err := net.Dial("tcp4", p.listener.Addr().String())
	if err != nil {
		t.Fatal(err)
	}
	defer greeted.Close()
	greeted.Write(goodAuth)
	replies := make([]byte, 4)
	greeted.SetReadDeadline(time.Now().Add(5 * time.Second))
	if _, err := io.ReadFull(greeted, replies); err != nil || replies[3] != 0 {
		t.Fatalf("authentication gave %v %v", replies, err)
	}
	time.Sleep(500 * time.Millisecond)
	greeted.Write([]byte{5, 1, 0, 1, 127, 0, 0, 1, 0, 80})
	reply := make([]byte, 10)
	if _, err := io.ReadFull(greeted, reply); err != nil || reply[1] != 0 {
		t.Fatalf("request after the greeting's deadline gave %v %v", reply, err)
	}
}
