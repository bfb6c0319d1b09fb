#!/bin/sh
# Times the programs of tools/bench_lua/ written in the script language (whole pipeline:
# compile, assemble, load, run, through run_script) and in Lua 5.4 (compile and run, through
# dofile), checks that both print the same result, and prints each ratio ours / Lua with the
# median. LuaJIT's interpreter (luajit -joff) is a further column when luajit is installed,
# and a second build of ours when BEFORE names its run_script, so one run gives a change's
# before and after side by side.
# Then times loading alone at two sizes: the generated twins of tools/bench_lua/gen_load.py,
# ours through the game's loader (compile, listing written, assemble, assembled file written,
# load) and Lua's load() of the same-shaped program, with how each grows with the size, and
# the heap a loaded 80,000-line program keeps.
# Every time is inside the process, so the start-up of the executables (dynamic linking of
# SDL and friends for ours) is left out. Each program runs RUNS times (9), the runners taking
# turns, on one core (CPU, 1) when taskset is there; the best time counts.
# Installs Debian's lua5.4 when missing. RUN_SCRIPT may name an already built run_script;
# otherwise it is built in build-bench (Release).
set -eu
cd "$(dirname "$0")/.."
if ! command -v lua5.4 >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends lua5.4
fi
runner="${RUN_SCRIPT:-}"
if [ -z "$runner" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=ON >/dev/null
  cmake --build build-bench --target run_script -j"$(nproc)" >/dev/null
  runner="$(pwd)/build-bench/tools/run_script"
fi
before="${BEFORE:-}"
runs="${RUNS:-9}"
pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c ${CPU:-1}"; fi
jit=""
if command -v luajit >/dev/null 2>&1; then jit=luajit; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tools/bench_lua/*.vkscript tools/bench_lua/*.lua "$work"
for lines in 5000 20000 80000; do python3 tools/bench_lua/gen_load.py "$lines" "$work/load_$lines"; done
cd "$work"

# One run's milliseconds: ours (either build) from run_script's load and run lines, Lua's
# around dofile. With "load" as the second word, loading alone: ours from the load line,
# Lua's around reading the file and load().
ours_once() { # RUNNER NAME [load]
  $pin "$1" "$2.vkscript" |
    awk -v load="${3:-}" '/^load_ms:/ { t += $2 } /^run_ms:/ && load == "" { t += $2 } END { printf "%.2f", t }'
}
lua_once() { # "LUA [OPTIONS]" NAME [load]
  if [ -n "${3:-}" ]; then
    $pin $1 -e "local t = os.clock(); local f = assert(io.open('$2.lua')); local s = f:read('a'); f:close()
                  assert(load(s)); io.stderr:write(string.format('%.2f', (os.clock() - t) * 1000))" 2>&1 >/dev/null
  else
    $pin $1 -e "local t = os.clock(); dofile('$2.lua'); io.stderr:write(string.format('%.2f', (os.clock() - t) * 1000))" \
      2>&1 >/dev/null
  fi
}
# Each runner's best time over $runs turns, "-" for a runner not there: before ours lua luajit.
best() { # NAME [load]
  for i in $(seq "$runs"); do
    if [ -n "$before" ]; then printf 'b %s\n' "$(ours_once "$before" "$@")"; fi
    printf 'o %s\n' "$(ours_once "$runner" "$@")"
    printf 'l %s\n' "$(lua_once lua5.4 "$@")"
    if [ -n "$jit" ]; then printf 'j %s\n' "$(lua_once "luajit -joff" "$@")"; fi
  done | awk '{ if (!($1 in m) || $2 + 0 < m[$1]) m[$1] = $2 + 0 }
              END { split("b o l j", k, " ")
                    for (i = 1; i <= 4; i++) printf "%s ", (k[i] in m ? sprintf("%.2f", m[k[i]]) : "-") }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b <= 0) print "-"; else printf "%.2f", a / b }'; }
median() { tr ' ' '\n' | grep -v '^-*$' | sort -n | awk '{ v[NR] = $1 } END {
  if (NR == 0) print "-"; else printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# "same" when both print the same words; numbers with a fraction may differ by one part in a
# thousand, as single-precision floats (the script language's) and Lua's doubles do.
compare() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " ")
    if (n != m) { print "DIFFERENT"; exit }
    for (i = 1; i <= n; i++) {
      if (x[i] == y[i]) continue
      if (x[i] ~ /^-?[0-9]+\.[0-9]+$/ && y[i] ~ /^-?[0-9]+\.[0-9]+$/) {
        d = x[i] - y[i]; if (d < 0) d = -d
        s = (x[i] < 0 ? -x[i] : x[i]); if (s < 1e-9) s = 1e-9
        if (d <= s * 1e-3) { close_ = 1; continue }
      }
      print "DIFFERENT"; exit
    }
    print (close_ ? "same (floats)" : "same")
  }'
}
row() { printf '%-16s %9s %9s %9s %9s %10s %9s %11s  %s\n' "$@"; }

row program before_ms ours_ms lua_ms luajit_ms before/lua ours/lua ours/luajit output
r_before="" r_ours="" r_jit=""
for name in int_loop float_loop fib tak string_build string_compare sieve sort fannkuch struct_array \
            spectral_norm nbody; do
  ours_out=$("$runner" "$name.vkscript" | sed -n 's/^result: //p')
  lua_out=$(lua5.4 "$name.lua")
  set -- $(best "$name")
  b=$(ratio "$1" "$3") o=$(ratio "$2" "$3") j=$(ratio "$2" "$4")
  r_before="$r_before $b" r_ours="$r_ours $o" r_jit="$r_jit $j"
  row "$name" "$1" "$2" "$3" "$4" "$b" "$o" "$j" "$(compare "$ours_out" "$lua_out")"
done
row median "" "" "" "" "$(echo "$r_before" | median)" "$(echo "$r_ours" | median)" "$(echo "$r_jit" | median)" ""

echo
row loading before_ms ours_ms lua_ms luajit_ms before/lua ours/lua ours/luajit
for lines in 5000 20000; do
  set -- $(best "load_$lines" load)
  eval "ours_$lines=$2 lua_$lines=$3"
  row "$lines lines" "$1" "$2" "$3" "$4" "$(ratio "$1" "$3")" "$(ratio "$2" "$3")" "$(ratio "$2" "$4")"
done
printf '%-16s ours %s, Lua %s\n' "20000 / 5000" "$(ratio "$ours_20000" "$ours_5000")" "$(ratio "$lua_20000" "$lua_5000")"

# The heap a loaded program keeps: ours from run_script's kept line, Lua's as the collector
# counts it once the loaded chunk alone is left.
kept() { "$1" load_80000.vkscript main_never_called 2>/dev/null | awk '/^kept_kib:/ { printf "%.1f", $2 / 1024 }'; }
lua_kept=$(lua5.4 -e "local f = assert(io.open('load_80000.lua')); local s = f:read('a'); f:close()
  collectgarbage(); local b = collectgarbage('count'); local c = assert(load(s)); s = nil; collectgarbage()
  io.write(string.format('%.1f', (collectgarbage('count') - b) / 1024)); c = nil")
printf '%-16s before %s MiB, ours %s MiB, Lua %s MiB\n' "80000 lines kept" \
  "$([ -n "$before" ] && kept "$before" || echo -)" "$(kept "$runner")" "$lua_kept"
