package main

/*
#include <stdlib.h>
*/
import "C"

import (
	"sync"
	"sync/atomic"
	"unsafe"
)

// The session table; a session leaves it only through VeltoWGStop.
var (
	sessionMu sync.Mutex
	sessions  = map[uint64]*tunnelSession{}
	nextID    atomic.Uint64
)

const abiArgumentsError = "invalid WireGuard ABI arguments"

// writeCString copies text and a NUL into buf only when it fits.
func writeCString(buf *C.char, capacity C.int, text string) bool {
	if buf == nil || capacity <= 0 || len(text) >= int(capacity) {
		return false
	}
	out := unsafe.Slice((*byte)(unsafe.Pointer(buf)), int(capacity))
	copy(out, text)
	out[len(text)] = 0
	return true
}

func writeArgumentsError(errorOut *C.char, errorCapacity C.int) {
	if errorOut != nil && errorCapacity >= 32 {
		writeCString(errorOut, errorCapacity, abiArgumentsError)
	}
}

//export VeltoWGStart
func VeltoWGStart(address, dns, privateKey, publicKey, presharedKey, endpoint, allowedIPs *C.char,
	mtu, keepalive C.int, proxyPort *C.ushort, username *C.char, usernameCapacity C.int,
	password *C.char, passwordCapacity C.int, errorOut *C.char, errorCapacity C.int) C.ulonglong {
	if proxyPort == nil || username == nil || password == nil || errorOut == nil ||
		usernameCapacity < 49 || passwordCapacity < 49 || errorCapacity < 2 ||
		address == nil || dns == nil || privateKey == nil || publicKey == nil || presharedKey == nil ||
		endpoint == nil || allowedIPs == nil {
		writeArgumentsError(errorOut, errorCapacity)
		return 0
	}
	config := tunnelConfig{
		address:      C.GoString(address),
		dns:          C.GoString(dns),
		privateKey:   C.GoString(privateKey),
		publicKey:    C.GoString(publicKey),
		presharedKey: C.GoString(presharedKey),
		endpoint:     C.GoString(endpoint),
		allowedIPs:   C.GoString(allowedIPs),
		mtu:          int64(mtu),
		keepalive:    int64(keepalive),
	}
	session, user, pass, port, err := startSession(config)
	if err != nil {
		writeCString(errorOut, errorCapacity, err.Error())
		return 0
	}
	writeCString(username, usernameCapacity, user)
	writeCString(password, passwordCapacity, pass)
	handle := nextID.Add(1)
	sessionMu.Lock()
	sessions[handle] = session
	sessionMu.Unlock()
	*proxyPort = C.ushort(port)
	*errorOut = 0
	return C.ulonglong(handle)
}

//export VeltoWGStop
func VeltoWGStop(handle C.ulonglong) {
	sessionMu.Lock()
	session, ok := sessions[uint64(handle)]
	delete(sessions, uint64(handle))
	sessionMu.Unlock()
	if ok {
		session.close()
	}
}

//export VeltoWGTelemetry
func VeltoWGTelemetry(handle C.ulonglong, startedUnixMs, lastHandshakeUnixMs *C.longlong,
	rxBytes, txBytes, persistentKeepalive, activeProxy, acceptedProxy, failedDials *C.ulonglong,
	endpoint *C.char, endpointCapacity C.int, errorOut *C.char, errorCapacity C.int) C.int {
	if startedUnixMs == nil || lastHandshakeUnixMs == nil || rxBytes == nil || txBytes == nil ||
		persistentKeepalive == nil || activeProxy == nil || acceptedProxy == nil || failedDials == nil ||
		endpoint == nil || endpointCapacity < 2 || errorOut == nil || errorCapacity < 2 {
		writeArgumentsError(errorOut, errorCapacity)
		return 0
	}
	sessionMu.Lock()
	session, ok := sessions[uint64(handle)]
	sessionMu.Unlock()
	if !ok {
		if errorCapacity >= 25 {
			writeCString(errorOut, errorCapacity, "unknown WireGuard tunnel")
		}
		return 0
	}
	t, err := session.telemetry()
	if err != nil {
		writeCString(errorOut, errorCapacity, err.Error())
		return 0
	}
	if !writeCString(endpoint, endpointCapacity, t.endpoint) {
		if errorCapacity >= 26 {
			writeCString(errorOut, errorCapacity, "endpoint buffer too small")
		}
		return 0
	}
	*startedUnixMs = C.longlong(t.startedUnixMs)
	*lastHandshakeUnixMs = C.longlong(t.lastHandshakeUnixMs)
	*rxBytes = C.ulonglong(t.rxBytes)
	*txBytes = C.ulonglong(t.txBytes)
	*persistentKeepalive = C.ulonglong(t.persistentKeepalive)
	*activeProxy = C.ulonglong(t.activeProxyConnections)
	*acceptedProxy = C.ulonglong(t.acceptedProxyConnections)
	*failedDials = C.ulonglong(t.failedProxyDials)
	*errorOut = 0
	return 1
}

func main() {}
