#!/usr/bin/env bash
# Copies the layout table the configure step wrote (build/<preset>/layout-links.md) into README.md
# between its begin and end lines. Usage: scripts/update-layout-table.sh [preset]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/build/${1:-debug}/layout-links.md"
[ -f "$table" ] || { echo "no $table: configure the preset first" >&2; exit 1; }
python3 - "$root/README.md" "$table" <<'PY'
import sys
readme, table = sys.argv[1], sys.argv[2]
lines = open(readme, encoding="utf-8").read().split("\n")
begin = lines.index("<!-- layout table: begin -->")
end = lines.index("<!-- layout table: end -->")
rows = open(table, encoding="utf-8").read().rstrip("\n").split("\n")
open(readme, "w", encoding="utf-8").write("\n".join(lines[: begin + 1] + rows + lines[end:]))
PY
