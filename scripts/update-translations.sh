#!/usr/bin/env bash
# Refreshes the translation sources resources/i18n/velto_<catalogue>_<lang>.ts from
# the code, keeping every translation already made. Run it after adding or
# changing a user-visible text, then fill in the new <translation> entries (marked
# type="unfinished") for each language; the build compiles the .ts files into the
# resources (":/i18n/velto_<catalogue>_<lang>.qm").
#
#   scripts/update-translations.sh
#   scripts/update-translations.sh --check   refreshes copies in a temporary folder instead and
#       fails, listing them, when a text the code shows has no translation in a language
#
# Catalogues: "render" holds the texts of the map's heads-up display (sources
# whose file name contains "hud"); "gui" holds every other text of the GUI
# folders below, the epanet-js importer's messages and the settings store's (config/store), which
# the GUI shows. Mark texts with tr(), QCoreApplication::translate() or, where
# the text is translated later (LiveUiText::caption, definition tables),
# QT_TRANSLATE_NOOP("Context", "text").
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$VELTO_ROOT"

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
fi
catalogues="resources/i18n"
if $check; then
  catalogues=$(mktemp -d "${TMPDIR:-/tmp}/velto-translations.XXXXXX")
  trap 'rm -rf "$catalogues"' EXIT
  cp resources/i18n/velto_*.ts "$catalogues/"
fi

gui_folders=(app units map map_server/transport tunnel import/epanet_js config/store)
languages=(ar de es fr)

lupdate_tool="${LUPDATE:-}"
for candidate in "$lupdate_tool" /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    lupdate_tool="$candidate"
    break
  fi
done
[ -x "$lupdate_tool" ] || die "lupdate (Qt 6 linguist tools, package qt6-tools-dev-tools) not found"

existing_folders=()
include_options=()
for folder in "${gui_folders[@]}"; do
  [ -d "$folder" ] && existing_folders+=("$folder")
done
# Each library keeps its public headers in an include/ of its own.
while IFS= read -r include_dir; do
  include_options+=(-I "$include_dir")
done < <(find "${existing_folders[@]}" -type d -name include -not -path '*/include/*' | sort)
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- "${existing_folders[@]}" |
  grep -E '\.(cpp|h)$' || true)
gui_sources=()
render_sources=()
for file in "${sources[@]}"; do
  case "$(basename "$file")" in
    *hud*) render_sources+=("$file") ;;
    *) gui_sources+=("$file") ;;
  esac
done

# An empty catalogue still loads, so a language can be switched to before any
# of its texts exist.
empty_catalogue() {
  printf '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="%s">\n</TS>\n' "$2" >"$1"
}

update() {
  local catalogue="$1"
  shift
  for lang in "${languages[@]}"; do
    local ts="$catalogues/velto_${catalogue}_${lang}.ts"
    if [ $# -eq 0 ]; then
      [ -f "$ts" ] || empty_catalogue "$ts" "$lang"
      continue
    fi
    $check || step "Updating $ts"
    "$lupdate_tool" -silent -locations none -target-language "$lang" "${include_options[@]}" "$@" -ts "$ts"
  done
}

update gui "${gui_sources[@]}"
update render "${render_sources[@]}"

# Some texts reach tr() through small helpers (for instance a page's `projectsText("...")`), which
# lupdate does not follow, so it marks their entries vanished although the code still shows them.
# Such an entry keeps its translation while its source text still occurs in the code.
$check || step "Keeping the translations of texts still in the code"
python3 - "$catalogues" "${gui_sources[@]}" "${render_sources[@]}" <<'PYTHON'
import html, re, sys
catalogues = sys.argv[1]
code = "".join(open(path, encoding="utf-8", errors="replace").read() for path in sys.argv[2:])
def in_code(source):
    text = html.unescape(source)
    # The start of the first non-empty line finds the text even where the C++ literal is split
    # over several lines; quotes in C++ literals are escaped.
    lines = [line for line in text.split("\n") if line.strip()]
    start = lines[0][:40] if lines else ""
    return bool(start) and (start in code or start.replace('"', '\\"') in code)
for catalogue in ("gui", "render"):
    for lang in ("ar", "de", "es", "fr"):
        path = f"{catalogues}/velto_{catalogue}_{lang}.ts"
        try:
            ts = open(path, encoding="utf-8").read()
        except FileNotFoundError:
            continue
        def keep(match):
            message = match.group(0)
            source = re.search(r"<source>(.*?)</source>", message, re.S)
            if 'type="vanished"' in message and source and in_code(source.group(1)):
                return message.replace(' type="vanished"', "", 1)
            return message
        open(path, "w", encoding="utf-8").write(re.sub(r"<message[^>]*>.*?</message>", keep, ts, flags=re.S))
PYTHON

$check || exit 0
# A text lupdate finds in the code whose entry has no translation in a language.
python3 - "$catalogues" <<'PYTHON'
import html, re, sys
missing = []
for catalogue in ("gui", "render"):
    for lang in ("ar", "de", "es", "fr"):
        try:
            ts = open(f"{sys.argv[1]}/velto_{catalogue}_{lang}.ts", encoding="utf-8").read()
        except FileNotFoundError:
            continue
        for context in re.findall(r"<context>.*?</context>", ts, re.S):
            name = re.search(r"<name>(.*?)</name>", context, re.S).group(1)
            for message in re.findall(r"<message[^>]*>.*?</message>", context, re.S):
                if re.search(r'type="(vanished|obsolete)"', message):
                    continue
                translations = re.findall(r"<(?:translation|numerusform)[^>]*>(.*?)</(?:translation|numerusform)>",
                                          message, re.S)
                if not translations or any(not text.strip() for text in translations):
                    source = re.search(r"<source>(.*?)</source>", message, re.S).group(1)
                    missing.append(f"  {lang} {name}: {html.unescape(source)[:100]!r}")
if missing:
    print(f"{len(missing)} shown texts have no translation (run scripts/update-translations.sh and translate them):")
    print("\n".join(missing))
    sys.exit(1)
print("every text lupdate finds in the code is translated in ar, de, es and fr")
PYTHON
