// The tunnel tests' WireGuard peer: a userspace device on its own stack at an
// inner address, reached over 127.0.0.1 UDP. It forwards inner TCP ports to
// servers on the host's loopback that the test starts, answers DNS on inner
// port 53 from a table (UDP, truncated for the names asked, and TCP) and
// counts the queries, and applies the
// configuration protocol's "set" lines it reads on stdin.
//
// stdin: "set" lines, ended by an empty line (answer "ok" or "error: ...");
// "queries" (answer the count); "endpoint" (answer the bridge's endpoint).
package main

import (
	"bufio"
	"encoding/base64"
	"encoding/hex"
	"flag"
	"fmt"
	"io"
	"net"
	"net/netip"
	"os"
	"strings"
	"sync"
	"sync/atomic"

	"golang.org/x/net/dns/dnsmessage"
	"golang.zx2c4.com/wireguard/device"

	"velto/bridge/wgstack"
)

type listFlag []string

func (l *listFlag) String() string     { return strings.Join(*l, ",") }
func (l *listFlag) Set(v string) error { *l = append(*l, v); return nil }

func keyHex(key string) string {
	raw, err := base64.StdEncoding.DecodeString(key)
	if err != nil || len(raw) != 32 {
		fmt.Fprintln(os.Stderr, "bad key")
		os.Exit(2)
	}
	return hex.EncodeToString(raw)
}

func main() {
	privateKey := flag.String("private", "", "own private key, base64")
	peerKey := flag.String("peer", "", "the bridge's public key, base64")
	port := flag.Int("port", 0, "UDP port on 127.0.0.1")
	address := flag.String("address", "192.0.2.1", "inner address")
	peerAllowed := flag.String("allowed", "10.7.0.2/32", "the bridge's inner prefix")
	only := flag.String("bind", "", "the one IPv4 address to listen on (default: all)")
	var forwards, names, truncated listFlag
	flag.Var(&forwards, "forward", "innerPort=hostPort, repeatable")
	flag.Var(&names, "name", "host=inner address for the DNS table, repeatable")
	flag.Var(&truncated, "truncate", "host whose UDP answers come truncated (the full one over TCP), repeatable")
	flag.Parse()

	inner := netip.MustParseAddr(*address)
	tunDevice, network, err := wgstack.New([]netip.Addr{inner}, nil, 1420)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	bind := wgstack.NewUDPBind()
	if *only != "" {
		bind.Only = netip.MustParseAddr(*only)
	}
	dev := device.NewDevice(tunDevice, bind, device.NewLogger(device.LogLevelError, "peer: "))
	config := fmt.Sprintf("private_key=%s\nlisten_port=%d\npublic_key=%s\nallowed_ip=%s\n",
		keyHex(*privateKey), *port, keyHex(*peerKey), *peerAllowed)
	if err := dev.IpcSet(config); err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	if err := dev.Up(); err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	for _, f := range forwards {
		innerPort, hostPort, _ := strings.Cut(f, "=")
		listener, err := network.ListenTCPAddr(netip.MustParseAddrPort(*address + ":" + innerPort))
		if err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		go forward(listener, "127.0.0.1:"+hostPort)
	}
	table := map[string]netip.Addr{}
	for _, n := range names {
		host, addr, _ := strings.Cut(n, "=")
		table[strings.ToLower(host)+"."] = netip.MustParseAddr(addr)
	}
	cut := map[string]bool{}
	for _, host := range truncated {
		cut[strings.ToLower(host)+"."] = true
	}
	var queries atomic.Int64
	udp, err := network.ListenUDPAddr(netip.AddrPortFrom(inner, 53))
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	go serveDNS(udp, table, cut, &queries)
	tcp, err := network.ListenTCPAddr(netip.AddrPortFrom(inner, 53))
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	go serveDNSOverTCP(tcp, table, &queries)

	fmt.Println("ready")
	in := bufio.NewScanner(os.Stdin)
	var block strings.Builder
	for in.Scan() {
		line := in.Text()
		switch {
		case line == "queries" && block.Len() == 0:
			fmt.Println(queries.Load())
		case line == "endpoint" && block.Len() == 0:
			// Where the bridge's packets come from.
			status, _ := dev.IpcGet()
			endpoint := "none"
			for _, l := range strings.Split(status, "\n") {
				if strings.HasPrefix(l, "endpoint=") {
					endpoint = strings.TrimPrefix(l, "endpoint=")
				}
			}
			fmt.Println(endpoint)
		case line == "":
			if err := dev.IpcSet(block.String()); err != nil {
				fmt.Println("error:", err)
			} else {
				fmt.Println("ok")
			}
			block.Reset()
		default:
			block.WriteString(line + "\n")
		}
	}
	dev.Close()
}

func forward(listener net.Listener, target string) {
	for {
		client, err := listener.Accept()
		if err != nil {
			return
		}
		go func() {
			defer client.Close()
			server, err := net.Dial("tcp", target)
			if err != nil {
				return
			}
			defer server.Close()
			var wg sync.WaitGroup
			wg.Add(1)
			go func() {
				io.Copy(server, client)
				server.(*net.TCPConn).CloseWrite()
				wg.Done()
			}()
			io.Copy(client, server)
			if half, ok := client.(interface{ CloseWrite() error }); ok {
				half.CloseWrite()
			}
			wg.Wait()
		}()
	}
}

// answerDNS gives the reply to one query, or nil; truncate leaves the answers out and says so.
func answerDNS(query []byte, table map[string]netip.Addr, truncate map[string]bool) []byte {
	var msg dnsmessage.Message
	if err := msg.Unpack(query); err != nil || len(msg.Questions) != 1 {
		return nil
	}
	q := msg.Questions[0]
	name := strings.ToLower(q.Name.String())
	reply := dnsmessage.Message{
		Header:    dnsmessage.Header{ID: msg.ID, Response: true, Authoritative: true},
		Questions: msg.Questions,
	}
	addr, known := table[name]
	switch {
	case !known:
		reply.RCode = dnsmessage.RCodeNameError
	case truncate[name]:
		reply.Truncated = true
	case q.Type == dnsmessage.TypeA && addr.Is4():
		reply.Answers = append(reply.Answers, dnsmessage.Resource{
			Header: dnsmessage.ResourceHeader{Name: q.Name, Type: dnsmessage.TypeA, Class: dnsmessage.ClassINET, TTL: 5},
			Body:   &dnsmessage.AResource{A: addr.As4()}})
	case q.Type == dnsmessage.TypeAAAA && addr.Is6():
		reply.Answers = append(reply.Answers, dnsmessage.Resource{
			Header: dnsmessage.ResourceHeader{Name: q.Name, Type: dnsmessage.TypeAAAA, Class: dnsmessage.ClassINET, TTL: 5},
			Body:   &dnsmessage.AAAAResource{AAAA: addr.As16()}})
	}
	packed, err := reply.Pack()
	if err != nil {
		return nil
	}
	return packed
}

func serveDNS(udp interface {
	ReadFrom([]byte) (int, net.Addr, error)
	WriteTo([]byte, net.Addr) (int, error)
}, table map[string]netip.Addr, truncate map[string]bool, queries *atomic.Int64) {
	buf := make([]byte, 1500)
	for {
		n, from, err := udp.ReadFrom(buf)
		if err != nil {
			return
		}
		if reply := answerDNS(buf[:n], table, truncate); reply != nil {
			queries.Add(1)
			udp.WriteTo(reply, from)
		}
	}
}

func serveDNSOverTCP(listener net.Listener, table map[string]netip.Addr, queries *atomic.Int64) {
	for {
		conn, err := listener.Accept()
		if err != nil {
			return
		}
		go func() {
			defer conn.Close()
			for {
				var length [2]byte
				if _, err := io.ReadFull(conn, length[:]); err != nil {
					return
				}
				query := make([]byte, int(length[0])<<8|int(length[1]))
				if _, err := io.ReadFull(conn, query); err != nil {
					return
				}
				reply := answerDNS(query, table, nil)
				if reply == nil {
					return
				}
				queries.Add(1)
				conn.Write(append([]byte{byte(len(reply) >> 8), byte(len(reply))}, reply...))
			}
		}()
	}
}
