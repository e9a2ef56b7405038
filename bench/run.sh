#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs Kalvetra's benchmarks from a build folder configured with -DKALVETRA_BENCH=ON and prints
# each figure with its goal, then a summary table.
#
#   bench/run.sh BUILD_DIR
#
#   1. start-up: the program and the floor program (one painted QWidget), started in turn on
#      a private Xvfb and watched from outside by startup_probe: time from fork to the first
#      complete frame, and peak resident memory;
#   2. start-up with many fonts installed: the program with Debian's Noto fonts (about 2,000
#      faces) against the program with the system's few, and against the floor with the same
#      many, started in turn; the Noto packages are downloaded once with apt-get download into
#      the build folder and unpacked there, and a private fontconfig file adds them (nothing is
#      installed on the machine);
#   3. clicks seen from outside: the program and the floor side by side on the same Xvfb,
#      clicked in turn by click_probe (XTest press and release to the window's last DAMAGE),
#      for an option button, a tick box, „Провери“ with every cell wrong and „Чисти“;
#   4. idle: CPU time and context switches of the shown, untouched program;
#   5. a click in the widgets (ClickBench, offscreen): handler and repaint of what changed;
#   6. the quiz operations alone (CoreBench).
#
# Environment: KALVETRA_BENCH_PAIRS (default 15) start-up pairs, font triples and click cycles
# after KALVETRA_BENCH_WARMUP (default 2) warm-up ones; KALVETRA_BENCH_IDLE_MS (default 5000)
# the idle interval; KALVETRA_BENCH_FONTS (default BUILD_DIR/noto) where the Noto packages are
# kept and unpacked.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: bench/run.sh BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
program=$build/window/kalvetra
floor=$build/bench/kalvetra_floor
probe=$build/bench/startup_probe
click_probe=$build/bench/click_probe
click_bench=$build/bench/ClickBench
core_bench=$build/bench/CoreBench
for binary in "$program" "$floor" "$probe" "$click_probe" "$click_bench" "$core_bench"; do
    [ -x "$binary" ] || { echo "run.sh: $binary is missing; build with -DKALVETRA_BENCH=ON" >&2; exit 1; }
done

pairs=${KALVETRA_BENCH_PAIRS:-15}
warmup=${KALVETRA_BENCH_WARMUP:-2}
idle_ms=${KALVETRA_BENCH_IDLE_MS:-5000}

work=$(mktemp -d /tmp/kalvetra-bench.XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Qt's run-time folder, private to this run, so that both programs find the same.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
# A session bus address that fails at once. Without any, Qt's D-Bus client forks and searches
# PATH for dbus-launch on every start, adding a varying delay to both programs that a desktop
# session (which has a bus) never sees. KALVETRA_BENCH_DBUS overrides it.
export DBUS_SESSION_BUS_ADDRESS=${KALVETRA_BENCH_DBUS:-unix:path=$work/no-session-bus}

# --- the machine ----------------------------------------------------------------------------
cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
cores=$(nproc)
echo "Machine: ${cpu_model:-unknown CPU}, $cores cores, $(uname -sr)"
echo "Qt: $(dpkg-query -W -f='${Version}' libqt6widgets6 2>/dev/null || echo unknown) (libqt6widgets6)"
echo

# --- helpers --------------------------------------------------------------------------------
# The value of KEY in a line of key=value pairs.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# calc EXPRESSION: awk arithmetic, printed with up to 3 decimals.
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
# meets VALUE OP LIMIT: "met" or "NOT met".
meets() { awk -v v="$1" -v l="$3" "BEGIN { print ((v $2 l) ? \"met\" : \"NOT met\") }"; }

# --- a private X server -----------------------------------------------------------------------
# Wide enough for the program and the floor side by side (461 pixels each).
Xvfb -displayfd 3 -screen 0 1000x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1

# probe_one NAME BINARY [probe options]: one start under startup_probe; the result line.
probe_one() {
    local name=$1 binary=$2 line
    shift 2
    if ! line=$("$probe" "$@" -- "$binary" 2>>"$work/$name.stderr"); then
        echo "run.sh: startup_probe failed for $name: $line" >&2
        cat "$work/$name.stderr" >&2
        exit 1
    fi
    echo "$line"
}

# --- 1. start-up ------------------------------------------------------------------------------
echo "== 1. Start-up under Xvfb (fork to first complete frame; $warmup warm-up pairs, $pairs pairs) =="
for _ in $(seq "$warmup"); do
    probe_one kalvetra "$program" >/dev/null
    probe_one floor "$floor" >/dev/null
done
printf '%4s %12s %12s %8s %12s %12s %8s %12s %12s %9s\n' pair kalvetra_ms floor_ms ratio kalvetra_kB floor_kB ratio \
    kalv_cpu_ms floor_cpu_ms coverage
: >"$work/startup"
for pair in $(seq "$pairs"); do
    # Alternate which program goes first, so that neither always runs on a just-warmed cache.
    if [ $((pair % 2)) -eq 1 ]; then
        k=$(probe_one kalvetra "$program"); f=$(probe_one floor "$floor")
    else
        f=$(probe_one floor "$floor"); k=$(probe_one kalvetra "$program")
    fi
    kt=$(field startup_ms "$k"); ft=$(field startup_ms "$f")
    km=$(field hwm_kb "$k"); fm=$(field hwm_kb "$f")
    tr=$(calc "$kt / $ft"); mr=$(calc "$km / $fm")
    kc=$(field cpu_ms "$k"); fc=$(field cpu_ms "$f")
    printf '%4d %12s %12s %8s %12s %12s %8s %12s %12s %4s/%-4s\n' "$pair" "$kt" "$ft" "$tr" "$km" "$fm" "$mr" \
        "$kc" "$fc" "$(field coverage "$k")" "$(field coverage "$f")"
    echo "$kt $ft $tr $km $fm $mr $kc $fc" >>"$work/startup"
done
column_median() { awk -v c="$1" '{ print $c }' "$work/startup" | median; }
startup_kalvetra=$(column_median 1)
startup_floor=$(column_median 2)
startup_ratio=$(column_median 3)
memory_kalvetra=$(column_median 4)
memory_floor=$(column_median 5)
memory_ratio=$(column_median 6)
cpu_kalvetra=$(column_median 7)
cpu_floor=$(column_median 8)
echo "median start-up: kalvetra $startup_kalvetra ms, floor $startup_floor ms; median ratio $startup_ratio (goal <= 1.05)"
echo "median peak RSS: kalvetra $memory_kalvetra kB, floor $memory_floor kB; median ratio $memory_ratio (goal <= 1.05)"
echo "median CPU time up to the settled frame (all threads): kalvetra $cpu_kalvetra ms, floor $cpu_floor ms"
echo "(the last start of each, for reference:)"
echo "  kalvetra: $k"
echo "  floor:    $f"
echo

# --- 2. start-up with many fonts ------------------------------------------------------------
fonts=${KALVETRA_BENCH_FONTS:-$build/noto}
mkdir -p "$fonts/debs"
for package in fonts-noto-core fonts-noto-extra fonts-noto-ui-core fonts-noto-cjk; do
    compgen -G "$fonts/debs/${package}_*.deb" >/dev/null ||
        (cd "$fonts/debs" && apt-get download -q "$package" >"$work/download.log" 2>&1) || {
        echo "run.sh: apt-get download $package failed" >&2
        cat "$work/download.log" >&2
        exit 1
    }
done
if [ ! -d "$fonts/root" ]; then
    rm -rf "$fonts/root.new"
    for deb in "$fonts/debs"/*.deb; do
        dpkg-deb -x "$deb" "$fonts/root.new"
    done
    mv "$fonts/root.new" "$fonts/root"
fi
# fontconfig_file NAME [FOLDER]: the system's configuration with FOLDER's fonts added and a
# cache folder of this benchmark first, so that fontconfig writes its caches only there.
fontconfig_file() {
    cat >"$work/$1.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$fonts/cache</cachedir>
  <include>/etc/fonts/fonts.conf</include>
  ${2:+<dir>$2</dir>}
</fontconfig>
CONF
    echo "$work/$1.conf"
}
few_fonts=$(fontconfig_file few)
many_fonts=$(fontconfig_file many "$fonts/root/usr/share/fonts")
FONTCONFIG_FILE=$many_fonts fc-cache
faces_few=$(FONTCONFIG_FILE=$few_fonts fc-list | wc -l)
faces_many=$(FONTCONFIG_FILE=$many_fonts fc-list | wc -l)
# probe_fonts CONF NAME BINARY: one start under startup_probe with the fonts of CONF.
probe_fonts() { FONTCONFIG_FILE=$1 probe_one "$2" "$3"; }

echo "== 2. Start-up with many fonts ($faces_many faces against $faces_few; $warmup warm-up triples, $pairs triples) =="
for _ in $(seq "$warmup"); do
    probe_fonts "$few_fonts" kalvetra-few "$program" >/dev/null
    probe_fonts "$many_fonts" kalvetra-many "$program" >/dev/null
    probe_fonts "$many_fonts" floor-many "$floor" >/dev/null
done
printf '%6s %10s %10s %10s %8s %8s %10s %10s %10s %8s %8s\n' triple few_ms many_ms floor_ms m/few m/floor \
    few_kB many_kB floor_kB m/few m/floor
: >"$work/fonts"
for triple in $(seq "$pairs"); do
    # Each of the three goes first in turn.
    for turn in 0 1 2; do
        case $(((triple + turn) % 3)) in
        0) few=$(probe_fonts "$few_fonts" kalvetra-few "$program") ;;
        1) many=$(probe_fonts "$many_fonts" kalvetra-many "$program") ;;
        2) floor_many=$(probe_fonts "$many_fonts" floor-many "$floor") ;;
        esac
    done
    wt=$(field startup_ms "$few"); mt=$(field startup_ms "$many"); ft=$(field startup_ms "$floor_many")
    wm=$(field hwm_kb "$few"); mm=$(field hwm_kb "$many"); fm=$(field hwm_kb "$floor_many")
    values=("$wt" "$mt" "$ft" "$(calc "$mt / $wt")" "$(calc "$mt / $ft")"
            "$wm" "$mm" "$fm" "$(calc "$mm / $wm")" "$(calc "$mm / $fm")")
    printf '%6d %10s %10s %10s %8s %8s %10s %10s %10s %8s %8s\n' "$triple" "${values[@]}"
    echo "${values[*]}" >>"$work/fonts"
done
fonts_median() { awk -v c="$1" '{ print $c }' "$work/fonts" | median; }
fonts_few_ms=$(fonts_median 1); fonts_many_ms=$(fonts_median 2); fonts_floor_ms=$(fonts_median 3)
fonts_time_few=$(fonts_median 4); fonts_time_floor=$(fonts_median 5)
fonts_few_kb=$(fonts_median 6); fonts_many_kb=$(fonts_median 7); fonts_floor_kb=$(fonts_median 8)
fonts_memory_few=$(fonts_median 9); fonts_memory_floor=$(fonts_median 10)
echo "median first frame: kalvetra $fonts_many_ms ms with many fonts, $fonts_few_ms ms with few, floor $fonts_floor_ms ms with many"
echo "  median ratio many/few $fonts_time_few (goal <= 1.05), kalvetra/floor with many $fonts_time_floor (goal <= 1.05)"
echo "median peak RSS: kalvetra $fonts_many_kb kB with many fonts, $fonts_few_kb kB with few, floor $fonts_floor_kb kB with many"
echo "  median ratio many/few $fonts_memory_few (goal <= 1.05), kalvetra/floor with many $fonts_memory_floor (goal <= 1.05)"
echo

# --- 3. clicks from outside ------------------------------------------------------------------
echo "== 3. Clicks under Xvfb (XTest press and release to the last DAMAGE; $warmup warm-up cycles, $pairs cycles) =="
"$click_probe" --cycles "$pairs" --warmup "$warmup" -- "$program" --- "$floor" \
    >"$work/clicks" 2>"$work/clicks.stderr" || {
    echo "run.sh: click_probe failed" >&2
    cat "$work/clicks" "$work/clicks.stderr" >&2
    exit 1
}
printf '%-7s %5s %5s %10s %10s %8s %9s %9s\n' figure cycle first kalvetra_ms floor_ms ratio kalv_px floor_px
awk '$1 == "pair" { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
        printf "%-7s %5s %5s %10s %10s %8s %9s %9s\n", v["figure"], v["cycle"], v["first"] == "A" ? "kalv" : "floor",
            v["a_ms"], v["b_ms"], v["ratio"], v["a_px"], v["b_px"] }' "$work/clicks"
# click_figure FIGURE KEY: the median of KEY (a_ms, b_ms, ratio) over the pairs of FIGURE.
click_figure() { sed -n "s/^median figure=$1 .*\b$2=\([^ ]*\).*/\1/p" "$work/clicks"; }
for figure in option tick check clear; do
    echo "median $figure: kalvetra $(click_figure "$figure" a_ms) ms, floor $(click_figure "$figure" b_ms) ms;" \
        "median ratio $(click_figure "$figure" ratio) (goal <= 1.20)"
done
echo

# --- 4. idle (measured here, while the X server is up) ----------------------------------------
echo "== 4. Idle: the shown window left alone for $idle_ms ms after its first frame =="
idle=$(probe_one kalvetra "$program" --idle "$idle_ms")
echo "  kalvetra: $idle"
idle_cpu=$(field idle_cpu_ms "$idle")
idle_wakeups=$(( $(field idle_voluntary "$idle") + $(field idle_involuntary "$idle") ))
idle_damage=$(field idle_damage "$idle")
echo "idle CPU $idle_cpu ms, $idle_wakeups context switches (all threads), $idle_damage repaints on screen (goal: ~0 ms, 0, 0)"
echo

# --- 5. a click in the widgets ----------------------------------------------------------------
echo "== 5. One click in the widgets (ClickBench, offscreen): handler + repaint of what changed =="
# Debian's libbenchmark says it was "built as DEBUG": that is the library's own code, not the
# code it times, so the line is left out.
QT_QPA_PLATFORM=offscreen "$click_bench" --benchmark_min_time=0.3 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/click.csv" \
    --benchmark_out_format=csv 2>&1 | grep -v -e 'XDG_RUNTIME_DIR' -e 'built as DEBUG'
echo
echo "== 6. The quiz operations alone (CoreBench, no observer) =="
"$core_bench" --benchmark_min_time=0.3 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/core.csv" --benchmark_out_format=csv 2>&1 | grep -v 'built as DEBUG'
echo

# The median over the repetitions of a benchmark's real time (in its unit) from a CSV report,
# or with a third argument the value of that counter column (in seconds for per_op).
csv_value() {
    awk -F, -v name="\"$2_median\"" -v counter="${3:-}" '
        $1 == "name" { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); column[$i] = i }; next }
        $1 == name && ("real_time" in column) {
            print (counter == "" ? $column["real_time"] : $column[counter]) }' "$1"
}
click_us() { awk -v v="$(csv_value "$work/click.csv" "Click_$1/$2/manual_time")" 'BEGIN { printf "%.0f", v }'; }
core_ns() { awk -v s="$(csv_value "$work/core.csv" "BM_Core_$1" per_op)" 'BEGIN { printf "%.0f", s * 1e9 }'; }

# --- summary ------------------------------------------------------------------------------------
echo "== Summary ($cpu_model, $cores cores) =="
row() { printf '%-52s %-22s %-14s %s\n' "$@"; }
row figure measured goal result
row "first complete frame, kalvetra/floor" "${startup_ratio}x" "<= 1.05x" "$(meets "$startup_ratio" '<=' 1.05)"
row "  kalvetra / floor (medians)" "$startup_kalvetra / $startup_floor ms" "" ""
row "peak resident memory, kalvetra/floor" "${memory_ratio}x" "<= 1.05x" "$(meets "$memory_ratio" '<=' 1.05)"
row "  kalvetra / floor (medians)" "$memory_kalvetra / $memory_floor kB" "" ""
row "  CPU to first frame kalvetra / floor" "$cpu_kalvetra / $cpu_floor ms" "" ""
row "first frame, $faces_many faces / $faces_few (kalvetra)" "${fonts_time_few}x" "<= 1.05x" \
    "$(meets "$fonts_time_few" '<=' 1.05)"
row "  with many / with few (medians)" "$fonts_many_ms / $fonts_few_ms ms" "" ""
row "peak memory, $faces_many faces / $faces_few (kalvetra)" "${fonts_memory_few}x" "<= 1.05x" \
    "$(meets "$fonts_memory_few" '<=' 1.05)"
row "  with many / with few (medians)" "$fonts_many_kb / $fonts_few_kb kB" "" ""
row "first frame with $faces_many faces, kalvetra/floor" "${fonts_time_floor}x" "<= 1.05x" \
    "$(meets "$fonts_time_floor" '<=' 1.05)"
row "  kalvetra / floor (medians)" "$fonts_many_ms / $fonts_floor_ms ms" "" ""
row "peak memory with $faces_many faces, kalvetra/floor" "${fonts_memory_floor}x" "<= 1.05x" \
    "$(meets "$fonts_memory_floor" '<=' 1.05)"
row "  kalvetra / floor (medians)" "$fonts_many_kb / $fonts_floor_kb kB" "" ""
for figure in option tick check clear; do
    case $figure in
    option) label="click an option (row 2)" ;;
    tick) label="click a tick box" ;;
    check) label="click the check button, every cell wrong" ;;
    clear) label="click the clear button" ;;
    esac
    ratio=$(click_figure "$figure" ratio)
    row "$label, kalvetra/floor" "${ratio}x" "<= 1.20x" "$(meets "$ratio" '<=' 1.20)"
    row "  kalvetra / floor (medians)" "$(click_figure "$figure" a_ms) / $(click_figure "$figure" b_ms) ms" "" ""
done
for operation in SelectPerson CheckAnswers ClearAnswers; do
    mouse=$(click_us "$operation" mouse)
    row "in-process $operation, mouse press+release" "$mouse us" "(reference)" ""
    click=$(click_us "$operation" click)
    row "in-process $operation, click()" "$click us" "(reference)" ""
done
for operation in SelectPerson CheckAnswers ClearAnswers; do
    core=$(core_ns "$operation")
    share=$(calc "100 * $core / ($(click_us "$operation" click) * 1000)")
    row "core $operation (no observer)" "$core ns" "(reference)" "${share}% of the click() figure"
done
row "idle CPU over $idle_ms ms" "$idle_cpu ms" "~0 ms (< 1)" "$(meets "$idle_cpu" '<' 1)"
row "idle context switches / repaints" "$idle_wakeups / $idle_damage" "0 / 0" \
    "$(meets "$((idle_wakeups + idle_damage))" '==' 0)"
