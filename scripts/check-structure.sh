#!/usr/bin/env bash
# Checks the structure that the compiler does not:
#  - no weak definition of ours is linked into skarnhold, skarnhold-runner or skarnhold-testrunner: a weak
#    stand-in silently wins over a real module added to a static library, so stand-ins are strong and the
#    real module's arrival must fail the link;
#  - layers point down: Host/ and Platform/ include nothing of ours above them (Platform/ not even Host/), and the
#    runner's modules and the game include nothing of the process entry (Win32/);
#  - SDL, GL, AL and curl headers appear only under Host/;
#  - the game includes runner headers through game/Game.h only ("game:" lines list the exceptions), and
#    ARCHITECTURE.md names the modules of scripts/tiers.txt in their order;
#  - inside Files/, tiers: a module includes headers of its own folder and of lower tiers only, in the order of
#    scripts/tiers.txt (Files/Base at the bottom); a folder without a tier fails;
#  - one way to touch a file: code outside the host's file layer (Host/Win32/SafeFile.cpp) opens no file itself
#    (fopen, the standard file streams, open, openat, freopen, creat), so that every open refuses what is not a
#    regular file without waiting and follows no link where the path is ours; the files with a reason to open
#    directly (a console, a device) are listed as "open: file: reason".
# Weak definitions and include edges that predate these checks are listed in scripts/structure-allowed.txt;
# anything else fails.
#   scripts/check-structure.sh [build-dir]    (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
allowed=$root/scripts/structure-allowed.txt
tiers=$root/scripts/tiers.txt
failed=0

# Weak definitions outside COMDAT sections are the ones a source asked for (an attribute or a pragma); the
# compiler's own weak symbols (inline functions, templates, vtables) live in sections of their own name.
explicit_weak() {
  objdump -t "$@" 2>/dev/null |
    awk '$2 == "w" && ($4 ~ /^\.(text|data|bss|rodata|data\.rel\.ro|tbss|tdata)$/) { print $NF }' | sort -u
}
objects=$(find "$dir/CMakeFiles" "$dir/tests/CMakeFiles/skarnhold_fixtures.dir" -name '*.o' 2>/dev/null || true)
if [ -z "$objects" ]; then
  echo "structure: no object files in $dir (build it first)" >&2
  exit 1
fi
# shellcheck disable=SC2086 # one path per word
weak=$(explicit_weak $objects)
allowedWeak=$(sed -n 's/^weak: //p' "$allowed" | sort -u)
goneWeak=$(comm -13 <(echo "$weak") <(echo "$allowedWeak") | grep -v '^$' || true)
weak=$(comm -23 <(echo "$weak") <(echo "$allowedWeak"))
for exe in skarnhold skarnhold-runner skarnhold-testrunner; do
  if [ ! -x "$dir/$exe" ]; then
    echo "structure: $dir/$exe is not built" >&2
    failed=1
    continue
  fi
  linked=$(nm --defined-only "$dir/$exe" | awk '$2 == "W" || $2 == "V" { print $3 }' | sort -u)
  found=$(comm -12 <(echo "$weak") <(echo "$linked") | grep -v '^$' || true)
  if [ -n "$found" ]; then
    echo "structure: $exe links $(echo "$found" | wc -l) weak definitions (make them strong stand-ins):" >&2
    echo "$found" | c++filt | sed 's/^/  /' >&2
    failed=1
  fi
done

# Include edges: "file: included header" lines, compared with the allowed list.
edges=$(
  cd "$root"
  grep -rnoE '^\s*#\s*include\s*"[^"]+"' Host --include='*.cpp' --include='*.h' |
    grep -vE '"(Host|Platform)/' | sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)"/\1: \2/' || true
  grep -rnoE '^\s*#\s*include\s*"[^"]+"' Platform --include='*.cpp' --include='*.h' |
    grep -vE '"Platform/' | sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)"/\1: \2/' || true
  grep -rnoE '^\s*#\s*include\s*"Win32/[^"]+"' Files game --include='*.cpp' --include='*.h' |
    sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)"/\1: \2/' || true
  grep -rnoE '^\s*#\s*include\s*[<"](SDL|GL/|GLES|EGL/|KHR/|AL/|curl/)[^">]*[">]' \
    --include='*.cpp' --include='*.h' --include='*.hpp' --exclude-dir='build*' --exclude-dir=Host --exclude-dir=.git . |
    sed -E 's/^\.\/([^:]+):[0-9]+:.*[<"]([^">]+)[">]/\1: \2/' || true
  grep -rnoE '^\s*#\s*include\s*"Files/[^"]+"' Files --include='*.cpp' --include='*.h' |
    sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)"/\1: \2/' |
    awk -v tiers="$tiers" 'BEGIN { while ((getline line < tiers) > 0) if (line !~ /^#/ && line ~ /[^ ]/) { n++; k = split(line, m, " ")
                                     for (i = 1; i <= k; i++) tier[m[i]] = n } }
         { split($1, a, "/"); split($2, b, "/")
           if (a[2] == b[2]) next
           if (!(a[2] in tier)) { print "no tier: Files/" a[2]; next }
           if (!(b[2] in tier)) { print "no tier: Files/" b[2]; next }
           if (tier[b[2]] >= tier[a[2]]) print }' | sort -u
)
known=$(grep -v '^#' "$allowed" | grep -v '^weak: ' | grep -v '^open: ' | grep -v '^game: ' | grep -v '^$' || true)
new=$(comm -23 <(echo "$edges" | grep -v '^$' | sort -u) <(echo "$known" | sort -u) || true)
if [ -n "$new" ]; then
  echo "structure: includes that cross the layers (Host/ and Platform/ include nothing above them, Files/ and" >&2
  echo "game/ nothing of Win32/; SDL, GL, AL and curl only in Host/; a module of Files/ nothing of its own or a" >&2
  echo "higher tier in scripts/tiers.txt but its own folder):" >&2
  echo "$new" | sed 's/^/  /' >&2
  failed=1
fi
gone=$(comm -13 <(echo "$edges" | grep -v '^$' | sort -u) <(echo "$known" | sort -u) || true)
[ -n "$goneWeak" ] && echo "structure: these allowed weak definitions are gone; remove them from $allowed:" &&
  echo "$goneWeak" | sed 's/^/  weak: /'
[ -n "$gone" ] && echo "structure: these allowed edges are gone; remove them from $allowed:" && echo "$gone" | sed 's/^/  /'

# The files a rule finds, against those that the allowed list names on its "<kind>: file: reason" lines: a file
# not listed fails the check; a listed one the rule no longer finds is told, so that its line goes.
#   check_listed <found files> <kind> <what the new ones do wrong> <what the gone ones no longer do>
check_listed() {
  local known new gone
  known=$(sed -n "s/^$2: \([^:]*\):.*/\1/p" "$allowed" | sort -u)
  new=$(comm -23 <(echo "$1" | grep -v '^$') <(echo "$known" | grep -v '^$') || true)
  if [ -n "$new" ]; then
    echo "structure: $3" >&2
    echo "$new" | sed 's/^/  /' >&2
    failed=1
  fi
  gone=$(comm -13 <(echo "$1" | grep -v '^$') <(echo "$known" | grep -v '^$') || true)
  if [ -n "$gone" ]; then
    echo "structure: these files $4; remove their $2: lines from $allowed:"
    echo "$gone" | sed "s/^/  $2: /"
  fi
}

# Direct opens: the files that open a file themselves, less the file layer, compared with the "open:" lines.
opens=$(
  cd "$root"
  grep -rnE '\bfopen\(|\bfreopen\(|\bcreat\(|\bopenat\(|std::(basic_)?[io]?fstream|[^_a-zA-Z0-9:]open\(|::open\(' \
    Files Host Platform Win32 game --include='*.cpp' --include='*.h' --include='*.c' 2>/dev/null |
    grep -v '^Host/Win32/SafeFile\.cpp:' |
    awk -F: '{ code = $0; sub(/^[^:]+:[0-9]+:/, "", code); sub(/\/\/.*/, "", code)
               if (code ~ /(^|[^_a-zA-Z0-9])(fopen|freopen|creat|openat)\(|std::(basic_)?[io]?fstream|(^|[^_a-zA-Z0-9:])open\(|::open\(/)
                 print $1 }' | sort -u
)
check_listed "$opens" open "files that open files themselves instead of through Host/Win32/SafeFile.h (regular files
only, no waiting on a pipe or a device, no link followed where the path is ours):" "no longer open files directly"

# The game sees the runner through its one header, game/Game.h; a game file that includes a runner header
# itself is listed with its reason ("game:" lines).
gameFiles=$(
  cd "$root"
  grep -rlE '^\s*#\s*include\s*"Files/' game --include='*.cpp' --include='*.h' | grep -vx 'game/Game\.h' | sort -u
)
check_listed "$gameFiles" game "game files that include runner headers themselves instead of game/Game.h:" \
  "include no runner header now"

# ARCHITECTURE.md's table of the runner's modules names the tiers of scripts/tiers.txt, in their order.
listed=$(grep -v '^#' "$tiers" | tr -s ' ' '\n' | grep -v '^$')
mapped=$(sed -n 's/^| *[0-9][0-9]* *| *\([A-Za-z_]*\) *|.*/\1/p' "$root/ARCHITECTURE.md")
if [ "$listed" != "$mapped" ]; then
  echo "structure: ARCHITECTURE.md's module table and scripts/tiers.txt differ:" >&2
  diff <(echo "$listed") <(echo "$mapped") | sed 's/^/  /' >&2
  failed=1
fi

[ $failed -eq 0 ] && echo "structure: no weak definitions linked, no include crosses the layers or the tiers, no file opened outside the file layer, the game includes only its header"
exit $failed
