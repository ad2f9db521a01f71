package wgstack

import (
	"context"
	"crypto/rand"
	"encoding/binary"
	"errors"
	"fmt"
	"io"
	"net/netip"
	"strings"
	"time"

	"golang.org/x/net/dns/dnsmessage"
)

// Resolver looks names up with the tunnel's DNS servers, through the tunnel:
// A and AAAA questions, the servers in turn, TCP when a UDP answer is
// truncated. The host's resolver, hosts file and network are never used.
type Resolver struct {
	Servers []netip.Addr
	Net     *Net
	// Time limit of one exchange with one server.
	ExchangeTimeout time.Duration
}

// ErrNoSuchHost is the answer of a server that knows the name does not exist.
var ErrNoSuchHost = errors.New("no such host")

// ValidName reports whether a name may be asked for: 1 to 253 characters,
// dot-separated labels of 1 to 63 letters, digits, hyphens or underscores.
func ValidName(name string) bool {
	name = strings.TrimSuffix(name, ".")
	if name == "" || len(name) > 253 {
		return false
	}
	for _, label := range strings.Split(name, ".") {
		if label == "" || len(label) > 63 || label[0] == '-' || label[len(label)-1] == '-' {
			return false
		}
		for i := 0; i < len(label); i++ {
			c := label[i]
			if !(c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c >= '0' && c <= '9' || c == '-' || c == '_') {
				return false
			}
		}
	}
	return true
}

// LookupHost gives the name's IPv4 answers first, then its IPv6 ones.
func (r *Resolver) LookupHost(ctx context.Context, name string) ([]netip.Addr, error) {
	if !ValidName(name) {
		return nil, fmt.Errorf("invalid host name %q", name)
	}
	if len(r.Servers) == 0 {
		return nil, fmt.Errorf("resolve %q: the tunnel has no DNS servers", name)
	}
	fqdn, err := dnsmessage.NewName(strings.TrimSuffix(name, ".") + ".")
	if err != nil {
		return nil, fmt.Errorf("invalid host name %q", name)
	}
	var lastErr error
	for _, server := range r.Servers {
		var found []netip.Addr
		var serverErr error
		for _, qtype := range []dnsmessage.Type{dnsmessage.TypeA, dnsmessage.TypeAAAA} {
			addrs, err := r.exchange(ctx, server, fqdn, qtype)
			if err != nil {
				serverErr = err
				break
			}
			found = append(found, addrs...)
		}
		if serverErr == nil {
			if len(found) == 0 {
				return nil, fmt.Errorf("resolve %q: no addresses", name)
			}
			return found, nil
		}
		if errors.Is(serverErr, ErrNoSuchHost) {
			return nil, fmt.Errorf("resolve %q: %w", name, ErrNoSuchHost)
		}
		lastErr = serverErr
		if ctx.Err() != nil {
			break
		}
	}
	return nil, fmt.Errorf("resolve %q: %w", name, lastErr)
}

func newQuery(name dnsmessage.Name, qtype dnsmessage.Type) (uint16, []byte, error) {
	var idBytes [2]byte
	if _, err := rand.Read(idBytes[:]); err != nil {
		return 0, nil, err
	}
	id := binary.BigEndian.Uint16(idBytes[:])
	msg := dnsmessage.Message{
		Header:    dnsmessage.Header{ID: id, RecursionDesired: true},
		Questions: []dnsmessage.Question{{Name: name, Type: qtype, Class: dnsmessage.ClassINET}},
	}
	packed, err := msg.Pack()
	return id, packed, err
}

func (r *Resolver) exchange(ctx context.Context, server netip.Addr, name dnsmessage.Name, qtype dnsmessage.Type) ([]netip.Addr, error) {
	id, query, err := newQuery(name, qtype)
	if err != nil {
		return nil, err
	}
	limit := r.ExchangeTimeout
	if limit <= 0 {
		limit = 2 * time.Second
	}
	ctx, cancel := context.WithTimeout(ctx, limit)
	defer cancel()
	deadline, _ := ctx.Deadline()

	udp, err := r.Net.DialUDPAddr(netip.AddrPortFrom(server, 53))
	if err != nil {
		return nil, err
	}
	defer watchCancel(ctx, udp)()
	defer udp.Close()
	udp.SetDeadline(deadline)
	if _, err := udp.Write(query); err != nil {
		return nil, err
	}
	buf := make([]byte, 1500)
	for {
		n, err := udp.Read(buf)
		if err != nil {
			return nil, err
		}
		answer, err := ParseAnswer(buf[:n], id, name, qtype)
		if errors.Is(err, errMismatch) {
			continue // a stray or late answer to another question
		}
		if err != nil {
			return nil, err
		}
		if !answer.Truncated {
			return answer.result()
		}
		return r.exchangeTCP(ctx, server, name, qtype)
	}
}

func (r *Resolver) exchangeTCP(ctx context.Context, server netip.Addr, name dnsmessage.Name, qtype dnsmessage.Type) ([]netip.Addr, error) {
	id, query, err := newQuery(name, qtype)
	if err != nil {
		return nil, err
	}
	conn, err := r.Net.DialTCPAddr(ctx, netip.AddrPortFrom(server, 53))
	if err != nil {
		return nil, err
	}
	defer conn.Close()
	defer watchCancel(ctx, conn)()
	if deadline, ok := ctx.Deadline(); ok {
		conn.SetDeadline(deadline)
	}
	framed := make([]byte, 2+len(query))
	binary.BigEndian.PutUint16(framed, uint16(len(query)))
	copy(framed[2:], query)
	if _, err := conn.Write(framed); err != nil {
		return nil, err
	}
	var length [2]byte
	if _, err := io.ReadFull(conn, length[:]); err != nil {
		return nil, err
	}
	reply := make([]byte, binary.BigEndian.Uint16(length[:]))
	if _, err := io.ReadFull(conn, reply); err != nil {
		return nil, err
	}
	answer, err := ParseAnswer(reply, id, name, qtype)
	if err != nil {
		return nil, err
	}
	return answer.result()
}

var errMismatch = errors.New("DNS answer does not match the question")

// Answer is one decoded DNS reply.
type Answer struct {
	RCode     dnsmessage.RCode
	Truncated bool
	Addrs     []netip.Addr
}

func (a Answer) result() ([]netip.Addr, error) {
	switch a.RCode {
	case dnsmessage.RCodeSuccess:
		return a.Addrs, nil
	case dnsmessage.RCodeNameError:
		return nil, ErrNoSuchHost
	default:
		return nil, fmt.Errorf("DNS server answered %v", a.RCode)
	}
}

// ParseAnswer decodes a reply to the question (id, name, qtype): the
// addresses of the answer records of that type for that name, IPv4-mapped
// IPv6 answers as plain IPv4.
func ParseAnswer(msg []byte, id uint16, name dnsmessage.Name, qtype dnsmessage.Type) (Answer, error) {
	var p dnsmessage.Parser
	header, err := p.Start(msg)
	if err != nil {
		return Answer{}, fmt.Errorf("DNS answer: %w", err)
	}
	if !header.Response || header.ID != id {
		return Answer{}, errMismatch
	}
	question, err := p.Question()
	if err != nil {
		return Answer{}, fmt.Errorf("DNS answer: %w", err)
	}
	if question.Type != qtype || !strings.EqualFold(question.Name.String(), name.String()) {
		return Answer{}, errMismatch
	}
	if err := p.SkipAllQuestions(); err != nil {
		return Answer{}, fmt.Errorf("DNS answer: %w", err)
	}
	answer := Answer{RCode: header.RCode, Truncated: header.Truncated}
	if header.Truncated || header.RCode != dnsmessage.RCodeSuccess {
		return answer, nil
	}
	for {
		h, err := p.AnswerHeader()
		if errors.Is(err, dnsmessage.ErrSectionDone) {
			break
		}
		if err != nil {
			return Answer{}, fmt.Errorf("DNS answer: %w", err)
		}
		if h.Class != dnsmessage.ClassINET || h.Type != qtype {
			if err := p.SkipAnswer(); err != nil {
				return Answer{}, fmt.Errorf("DNS answer: %w", err)
			}
			continue
		}
		switch h.Type {
		case dnsmessage.TypeA:
			r, err := p.AResource()
			if err != nil {
				return Answer{}, fmt.Errorf("DNS answer: %w", err)
			}
			answer.Addrs = append(answer.Addrs, netip.AddrFrom4(r.A))
		case dnsmessage.TypeAAAA:
			r, err := p.AAAAResource()
			if err != nil {
				return Answer{}, fmt.Errorf("DNS answer: %w", err)
			}
			answer.Addrs = append(answer.Addrs, netip.AddrFrom16(r.AAAA).Unmap())
		}
	}
	return answer, nil
}

// watchCancel makes blocked reads and writes of conn fail once ctx ends; the
// returned function stops watching.
func watchCancel(ctx context.Context, conn interface{ SetDeadline(time.Time) error }) func() {
	done := make(chan struct{})
	go func() {
		select {
		case <-ctx.Done():
			conn.SetDeadline(time.Unix(1, 0))
		case <-done:
		}
	}()
	return func() { close(done) }
}
