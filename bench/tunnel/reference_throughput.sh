#!/usr/bin/env bash
# The reference of the tunnel stream benchmark (BM_TunnelStream): Debian's wireguard-go on a TUN
# at each end with kernel TCP between them, in two network namespaces joined by a veth pair. Prints
# one stream's rate in Mbit/s. Needs root, wireguard-go, wireguard-tools and iproute2.
#   bench/tunnel/reference_throughput.sh [MiB]   (default 512)
set -euo pipefail
mib="${1:-512}"
a="velto-ref-a-$$"
b="velto-ref-b-$$"
ip netns add "$a"
ip netns add "$b"
cleanup() {
  for ns in "$a" "$b"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
}
trap cleanup EXIT
ip link add "va$$" netns "$a" type veth peer name "vb$$" netns "$b"
ip -n "$a" addr add 198.18.0.1/30 dev "va$$"
ip -n "$b" addr add 198.18.0.2/30 dev "vb$$"
for ns in "$a" "$b"; do ip -n "$ns" link set lo up; done
ip -n "$a" link set "va$$" up
ip -n "$b" link set "vb$$" up
key_a=$(wg genkey)
key_b=$(wg genkey)
up() { # namespace, device, own key, peer key, own inner address, peer inner address, peer outer address
  ip netns exec "$1" env WG_I_PREFER_BUGGY_USERSPACE_TO_POLISHED_KMOD=1 wireguard-go "$2" >/dev/null 2>&1
  ip netns exec "$1" wg set "$2" private-key <(echo "$3") listen-port 51820 \
    peer "$(echo "$4" | wg pubkey)" allowed-ips "$6/32" endpoint "$7:51820"
  ip -n "$1" addr add "$5/24" dev "$2"
  ip -n "$1" link set "$2" up mtu 1420
}
up "$a" "wga$$" "$key_a" "$key_b" 10.9.0.1 10.9.0.2 198.18.0.2
up "$b" "wgb$$" "$key_b" "$key_a" 10.9.0.2 10.9.0.1 198.18.0.1
ip netns exec "$b" python3 -c '
import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("10.9.0.2", 5001)); s.listen(1); c, _ = s.accept()
while c.recv(1 << 20): pass
' &
sleep 0.5
ip netns exec "$a" python3 -c '
import socket, sys, time
total = int(sys.argv[1]) << 20
block = b"v" * (1 << 20)
s = socket.create_connection(("10.9.0.2", 5001))
start = time.monotonic()
for _ in range(total >> 20): s.sendall(block)
s.shutdown(socket.SHUT_WR); s.recv(1)
print("%.0f Mbit/s" % (total * 8 / (time.monotonic() - start) / 1e6))
' "$mib"
wait
