package main

import (
	"context"
	"net"
	"net/netip"
	"time"
)

// The clock, ticker, resolver and durations of the bridge, in one place so
// that the tests can drive them.
type bridgeTiming struct {
	proxyNegotiation         time.Duration // client deadline while negotiating
	proxyGreeting            time.Duration // within it, the greeting and authentication
	proxyClientLimit         int           // connections the proxy holds at once
	proxyDial                time.Duration // limit of one dial through the tunnel
	reresolveCheckInterval   time.Duration
	firstHandshakeStaleAfter time.Duration
	reresolveMinimumSpacing  time.Duration
	reresolveStaleAfter      time.Duration
	reresolveLookupTimeout   time.Duration
	peerLookupTimeout        time.Duration // the look-up of a host-name endpoint at start
}

var timing = bridgeTiming{
	proxyNegotiation: 15 * time.Second,
	// As the database listener's deadline for a request head.
	proxyGreeting:            3 * time.Second,
	proxyClientLimit:         listenerConnectionLimit(256),
	proxyDial:                15 * time.Second,
	reresolveCheckInterval:   5 * time.Second,
	firstHandshakeStaleAfter: 15 * time.Second,
	reresolveMinimumSpacing:  30 * time.Second,
	reresolveStaleAfter:      135 * time.Second,
	reresolveLookupTimeout:   5 * time.Second,
	peerLookupTimeout:        5 * time.Second,
}

var timeNow = time.Now

// ticker is what the monitor waits on.
type ticker interface {
	C() <-chan time.Time
	Stop()
}

type realTicker struct{ t *time.Ticker }

func (r realTicker) C() <-chan time.Time { return r.t.C }
func (r realTicker) Stop()               { r.t.Stop() }

var newTicker = func(d time.Duration) ticker { return realTicker{time.NewTicker(d)} }

// lookupPeer gives all IP addresses of a peer's host name, both families,
// from the system resolver (only the peer's endpoint is ever looked up so).
var lookupPeer = func(ctx context.Context, host string) ([]netip.Addr, error) {
	return net.DefaultResolver.LookupNetIP(ctx, "ip", host)
}
