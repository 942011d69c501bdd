#!/usr/bin/env bash
# Counts what points up between the runner's modules (the folders of Files/) in the tier order of
# scripts/tiers.txt: include lines whose header lies in another module of the same or a higher tier, and
# symbol references of a module's object files that another module of the same or a higher tier defines.
#   scripts/count-upward.sh [-v] [build-dir]    (default build/; -v lists the counts by module pair)
# The symbol count reads the object files, so the build folder must be built; without objects only the
# include lines are counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
verbose=0
best=0
while [ "${1:-}" = "-v" ] || [ "${1:-}" = "-b" ]; do
  [ "$1" = "-v" ] && verbose=1
  [ "$1" = "-b" ] && best=1
  shift
done
dir=${1:-$root/build}
# The object lists are walked from inside their folders: the build folder is made absolute first.
[ -d "$dir" ] && dir=$(cd "$dir" && pwd)
tiers=$root/scripts/tiers.txt
objects=$dir/CMakeFiles/skarnhold_runner.dir/Files
# A unity build compiles a few sources of one folder as one unit; the unit's name carries its folder
# (unity_Files_<module>_<n>_cxx.cxx.o).
units=$dir/CMakeFiles/skarnhold_runner.dir/Unity

# "module tier" lines; a folder that the tier file does not name has no place and counts as the top.
tierOf=$(awk '!/^#/ && NF { n++; for (i = 1; i <= NF; i++) print $i, n }' "$tiers")

# Include lines: "from-module to-module" per line.
includes=$(
  cd "$root"
  grep -rHoE '^\s*#\s*include\s*"Files/[^/"]+/' Files --include='*.cpp' --include='*.h' |
    sed -E 's|^Files/([^/]+)/[^:]*:.*"Files/([^/]+)/$|\1 \2|' | awk '$1 != $2'
)

# Symbol references: "from-module to-module" per distinct object file and symbol.
references=""
if [ -d "$objects" ]; then
  references=$(
    # An object whose source has moved or gone stays in the build folder; only the tree's sources count.
    {
      (cd "$objects" && find . -name '*.cpp.o' | sort | while read -r o; do
        src=${o#./}
        [ -f "$root/Files/${src%.o}" ] || continue
        m=${src%%/*}
        echo "$m $objects/$src"
      done)
      if [ -d "$units" ]; then
        (cd "$units" && find . -maxdepth 1 -name 'unity_Files_*_cxx.cxx.o' | sort | while read -r o; do
          unit=${o#./}
          [ -f "$units/${unit%.o}" ] || continue
          # A unit of sources that have all moved or gone is left behind by the build: skip it too.
          grep -q '#include' "$units/${unit%.o}" || continue
          m=${unit#unity_Files_}
          m=${m%_*_cxx.cxx.o}
          [ -d "$root/Files/$m" ] || continue
          echo "$m $units/$unit"
        done)
      fi
    } | while read -r m o; do
      nm --defined-only "$o" 2>/dev/null | awk -v m="$m" '$2 ~ /^[TDBRG]$/ { print "D", m, $3 }'
      nm --undefined-only "$o" 2>/dev/null | awk -v m="$m" -v o="$o" '{ print "U", m, $NF, o }'
    done |
      awk '$1 == "D" { def[$3] = $2; next }
           { use[++n] = $2 " " $3 " " $4 }
           END { for (i = 1; i <= n; i++) { split(use[i], u, " "); if ((u[2] in def) && def[u[2]] != u[1])
                   print u[1], def[u[2]], u[3], u[2] } }' | sort -u | awk '{ print $1, $2 }'
  )
else
  echo "count-upward: no object files in $objects (build it first); counting include lines only" >&2
fi

upward() {
  awk -v tiers="$tierOf" 'BEGIN { n = split(tiers, t, "\n"); for (i = 1; i <= n; i++) { split(t[i], p, " "); tier[p[1]] = p[2] } }
       NF == 2 { a = ($1 in tier) ? tier[$1] : 1000; b = ($2 in tier) ? tier[$2] : 1000; if (b >= a) print $1 " -> " $2 }'
}
upIncludes=$(echo "$includes" | upward)
upReferences=$(echo "$references" | upward)
count() { grep -c . <<<"$1" || true; }
echo "upward include lines: $(count "$upIncludes") of $(count "$includes") between modules"
[ -n "$references" ] && echo "upward symbol references: $(count "$upReferences") of $(count "$references") between modules"
# The best order: from the tier order, each module in turn moves to the place that lowers the count most, until
# no move lowers it (a local optimum; the tier order is where it starts, so that a rerun gives the same answer).
if [ $best -eq 1 ] && [ -n "$references" ]; then
  echo "$references" | awk -v start="$(awk '!/^#/ && NF { printf "%s ", $0 }' "$tiers")" '
    NF == 2 && $1 != $2 { w[$1 SUBSEP $2]++; seen[$1]; seen[$2] }
    function cost(   i, j, c) {
      c = 0
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if ((ord[i] SUBSEP ord[j]) in w) c += w[ord[i] SUBSEP ord[j]]
      return c
    }
    function place(m, p,   k, q) { q = 0; for (k = 1; k <= n; k++) { if (k == p) ord[k] = m; else ord[k] = rest[++q] } }
    END {
      n = split(start, ord, " ")
      for (m in seen) { found = 0; for (i = 1; i <= n; i++) if (ord[i] == m) found = 1; if (!found) ord[++n] = m }
      total = cost(); improved = 1
      while (improved) {
        improved = 0
        for (i = 1; i <= n; i++) {
          m = ord[i]
          for (k = 1; k < n; k++) rest[k] = (k < i) ? ord[k] : ord[k + 1]
          bestPlace = i; bestCost = total
          for (p = 1; p <= n; p++) { place(m, p); c = cost(); if (c < bestCost) { bestCost = c; bestPlace = p } }
          place(m, bestPlace)
          if (bestCost < total) { total = bestCost; improved = 1 }
        }
      }
      printf "upward symbol references in the best order found: %d\n  ", total
      for (i = 1; i <= n; i++) printf "%s%s", ord[i], (i < n ? " " : "\n")
    }'
fi
if [ $verbose -eq 1 ]; then
  echo "include lines by module pair:"
  echo "$upIncludes" | grep . | sort | uniq -c | sort -rn | sed 's/^ */  /'
  if [ -n "$references" ]; then
    echo "symbol references by module pair:"
    echo "$upReferences" | grep . | sort | uniq -c | sort -rn | sed 's/^ */  /'
  fi
fi
exit 0
