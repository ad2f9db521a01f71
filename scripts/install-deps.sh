#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing,
# plus Node.js and npm when absent, and unpacks gVisor's Go sources for the tunnel
# bridge. Idempotent: does nothing when all are present.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$VELTO_ROOT/scripts/debian-packages.txt")
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || wanted+=(nodejs npm)

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  step "All ${#wanted[@]} Debian packages are installed"
else
  step "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# gVisor's TCP/IP stack for the tunnel bridge: fetched with apt-get download (apt checks it) and
# unpacked with dpkg -x into the git-ignored .deps/gvisor, again whenever apt offers another version.
gvisor_dir="$VELTO_ROOT/.deps/gvisor"
gvisor_version=$(apt-cache policy golang-gvisor-gvisor-dev | awk '/Candidate:/ {print $2}')
if [ -z "$gvisor_version" ] || [ "$gvisor_version" = "(none)" ]; then
  as_root apt-get update
  gvisor_version=$(apt-cache policy golang-gvisor-gvisor-dev | awk '/Candidate:/ {print $2}')
fi
[ -n "$gvisor_version" ] && [ "$gvisor_version" != "(none)" ] || die "apt offers no golang-gvisor-gvisor-dev"
if [ "$(cat "$gvisor_dir/version" 2>/dev/null || true)" != "$gvisor_version" ]; then
  step "Unpacking golang-gvisor-gvisor-dev $gvisor_version into .deps/gvisor"
  download=$(mktemp -d)
  chmod 777 "$download"
  (cd "$download" && apt-get download "golang-gvisor-gvisor-dev=$gvisor_version")
  rm -rf "$gvisor_dir"
  mkdir -p "$gvisor_dir"
  dpkg -x "$download"/golang-gvisor-gvisor-dev_*.deb "$gvisor_dir"
  echo "$gvisor_version" > "$gvisor_dir/version"
  rm -rf "$download"
else
  step "golang-gvisor-gvisor-dev $gvisor_version is unpacked"
fi
