#pragma once

// The tunnel bridge's three exported functions. Every text in is NUL-terminated UTF-8; every text
// out goes into a caller-owned buffer, written only when it fits with its NUL. The bridge's own
// generated header is compiled together with this one, so the two cannot drift apart.

extern "C" {

unsigned long long VeltoWGStart(char* address, char* dns, char* privateKey, char* publicKey,
                                char* presharedKey, char* endpoint, char* allowedIPs, int mtu, int keepalive,
                                unsigned short* proxyPort, char* username, int usernameCapacity,
                                char* password, int passwordCapacity, char* errorOut, int errorCapacity);

void VeltoWGStop(unsigned long long handle);

int VeltoWGTelemetry(unsigned long long handle, long long* startedUnixMs, long long* lastHandshakeUnixMs,
                     unsigned long long* rxBytes, unsigned long long* txBytes,
                     unsigned long long* persistentKeepalive, unsigned long long* activeProxy,
                     unsigned long long* acceptedProxy, unsigned long long* failedDials, char* endpoint,
                     int endpointCapacity, char* errorOut, int errorCapacity);
}
