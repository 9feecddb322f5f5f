#!/usr/bin/env bash
# What a hotel feels of the application, at the data set's size and at three times it, in one
# table: each page opened and painted, the sign-in, the dashboard's figures, a new reservation shown
# everywhere, the planning month, a page of the reception list scrolled in, the peak memory; each
# beside the same reads made with bare sqlite3 statements on the same file in the same run, their
# ratio, and the figure the application aims at.
#
#     bash bench/screen_figures.sh [build folder, build/ by default]
#
# For each size, quelmo-dataset writes the data set once (1: 200 rooms, 50,000 stays, 60,000
# payments, 10,000 clients, 20,000 tasks; 3: a hotel three times as big, --scale 3 --clients 30000;
# 3h: the same 200 rooms with three times the history, --history 3 --clients 30000: 150,000 stays
# over some nine years); app_bench runs the real application on a copy of it (offscreen: no display
# needed), then front_desk_bench measures the providers and the bare statements on another copy.
# Each program's own output is kept beside the table (the folder is printed at the end).
# QUELMO_SCALES="1 3 3h" by default: "N" is a hotel N times as big, "Nh" N times the history on the
# same rooms; QUELMO_SCALES="1" runs one size alone;
# QUELMO_REPETITIONS=N runs app_bench N times and repeats each Google Benchmark figure N times,
# keeping each figure's median;
# QUELMO_BEFORE=<folder of an earlier run> adds that run's figures beside each size's (before and
# after a change, run back to back); QUELMO_FROM=<folder of an earlier run> prints its table again
# without measuring.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scales=${QUELMO_SCALES:-1 3 3h}
repetitions=${QUELMO_REPETITIONS:-1}
for program in "$build/tools/dataset/quelmo-dataset" "$build/bench/app_bench" "$build/bench/front_desk_bench"; do
    if [ -z "${QUELMO_FROM:-}" ] && [ ! -x "$program" ]; then
        echo "missing $program: build it first (bash scripts/build.sh)" >&2
        exit 1
    fi
done
before=${QUELMO_BEFORE:-}
out=${QUELMO_FROM:-$(mktemp -d "${TMPDIR:-/tmp}/screen-figures.XXXXXX")}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The figures of one size, as "key<TAB>value" lines in $out/<scale>x.figures:
#   app:<step>         an app_bench step's time (ms); grow:<step> the resident memory it added (MiB);
#                      sql:<step> the time its SQL statements ran (ms)
#   app:peak           the peak resident memory (MiB)
#   bench:<name>       a front_desk_bench figure (ms, the median with repetitions)
# The header of a size: "3x" for a hotel three times as big, "3x history" for three times its
# history on the same rooms.
label() {
    case $1 in
    *h) echo "${1%h}x history" ;;
    *) echo "${1}x" ;;
    esac
}

measure() {
    local scale=$1 hotel=$1 history=1
    if [[ $scale == *h ]]; then
        hotel=1 history=${scale%h}
    fi
    local clients=$((hotel * history * 10000))
    local data="$out/${scale}x.sqlite"
    echo "== $(label "$scale"): writing the data set" >&2
    "$build/tools/dataset/quelmo-dataset" --out "$data" --scale "$hotel" --history "$history" \
        --clients "$clients" >"$out/${scale}x.dataset.log"
    local run
    for run in $(seq "$repetitions"); do
        echo "== $(label "$scale"): app_bench, run $run of $repetitions" >&2
        # A step's limit long enough for the reception list's 150,000 rows at 3x to be scrolled through.
        "$build/bench/app_bench" --database="$data" --sql-time --step-limit=$((300 * hotel * history)) \
            >"$out/${scale}x.app_bench.$run.log" 2>"$out/${scale}x.app_bench.$run.err" ||
            echo "   app_bench stopped early (see $out/${scale}x.app_bench.$run.log)" >&2
    done
    echo "== $(label "$scale"): front_desk_bench" >&2
    local aggregate=()
    [ "$repetitions" -gt 1 ] && aggregate=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
    "$build/bench/front_desk_bench" --database="$data" "${aggregate[@]}" \
        --benchmark_filter='^(planning_month|dashboard_figures|new_reservation)/|^page/|^sign_in/|^reception_page_of_50/' \
        >"$out/${scale}x.front_desk_bench.log" 2>"$out/${scale}x.front_desk_bench.err" ||
        echo "   front_desk_bench failed (see $out/${scale}x.front_desk_bench.err)" >&2
    rm -f "$data"
    {
        # Each run's figures, then for each the median of the runs ("!" when one run was late).
        for run in $(seq "$repetitions"); do
            awk '
            /^started: resident/ { resident = $3 }
            / ms +resident / {
                line = $0; sub(/^ +/, "", line)
                at = match(line, / +[0-9.]+ ms +resident +[0-9.]+ MiB/)
                step = substr(line, 1, at - 1)
                split(substr(line, at), f, " ")
                late = index($0, "did not finish") ? "!" : ""
                printf "app:%s\t%s%s\n", step, f[1], late
                printf "grow:%s\t%.1f\n", step, f[4] - resident
                resident = f[4]
            }
            /^    of which in SQL statements/ { printf "sql:%s\t%s\n", step, $6 }
            /^  a page of 50 rows scrolled in and painted/ {
                for (i = 1; i <= NF; i++) if ($(i + 1) == "ms") { printf "app:page of 50\t%s%s\n", $i, late; break }
            }
            /^  a page of 50 (rows|clients) at the start, at the end/ {
                list = $5 == "rows" ? "page of 50" : "clients page of 50"
                printf "app:%s at the start\t%s%s\napp:%s at the end\t%s%s\n", list, $(NF - 3), late, list, $(NF - 1), late
            }
            /^  a page of 50 clients scrolled in and painted/ {
                for (i = 1; i <= NF; i++) if ($(i + 1) == "ms") { printf "app:clients page of 50\t%s%s\n", $i, late; break }
                scrolled = "clients page of 50"
            }
            /^  a page of 50 rows scrolled in and painted/ { scrolled = "page of 50" }
            /^    of which the GUI thread ran/ { printf "app:%s, GUI thread\t%s%s\n", scrolled, $(NF - 1), late }
            /^peak resident memory:/ { printf "app:peak\t%s\n", $4 }
        ' "$out/${scale}x.app_bench.$run.log"
        done | awk -F'\t' '
            !($1 in count) { order[++keys] = $1 }
            {
                value = $2
                if (sub(/!$/, "", value)) late[$1] = "!"
                values[$1, ++count[$1]] = value + 0
            }
            END {
                for (k = 1; k <= keys; k++) {
                    key = order[k]; n = count[key]
                    for (i = 1; i <= n; i++) sorted[i] = values[key, i]
                    for (i = 2; i <= n; i++)
                        for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
                            t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
                        }
                    median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
                    printf "%s\t%.1f%s\n", key, median, late[key]
                }
            }'
        sed 's/\x1b\[[0-9;]*m//g' "$out/${scale}x.front_desk_bench.log" | awk -v reps="$repetitions" '
            $3 == "ms" && $1 ~ /\/real_time/ {
                name = $1
                if (reps > 1 && name !~ /_median$/) next
                sub(/\/real_time(_median)?$/, "", name)
                sub(/\/iterations:[0-9]+$/, "", name)
                printf "bench:%s\t%s\n", name, $2
            }'
    } >"$out/${scale}x.figures"
}

if [ -z "${QUELMO_FROM:-}" ]; then
    for scale in $scales; do
        measure "$scale"
    done
fi

# The value of `key` at `scale` (in the run of folder $3, this one's by default), or empty.
value() {
    awk -F'\t' -v key="$2" '$1 == key { print $2; exit }' "${3:-$out}/$1x.figures" 2>/dev/null
}

# One row: what | ours | bare | goal | unit. ours and bare are keys of the figures ("-": none).
row() {
    local what=$1 ours=$2 bare=$3 goal=$4 unit=$5
    local line="| $what"
    local met=""
    for scale in $scales; do
        local o b ratio=""
        o=$(value "$scale" "$ours")
        b=""
        [ "$bare" != "-" ] && b=$(value "$scale" "$bare")
        if [ -n "$o" ] && [ -n "$b" ]; then
            ratio=$(awk -v o="${o%!}" -v b="$b" 'BEGIN { if (b > 0) { r = o / b; printf(r >= 100 ? "%.0fx" : r >= 10 ? "%.1fx" : "%.2fx", r) } }')
        fi
        local sql=""
        [[ "$ours" == app:* ]] && sql=$(value "$scale" "sql:${ours#app:}")
        line+=" | ${o:--}${sql:+ (sql $sql)} | ${b:--} | ${ratio:--}"
        if [ -n "$before" ]; then
            local e change=""
            e=$(value "$scale" "$ours" "$before")
            if [ -n "$o" ] && [ -n "$e" ]; then
                change=$(awk -v o="${o%!}" -v e="${e%!}" 'BEGIN { if (e > 0) printf "%.2fx", o / e }')
            fi
            line+=" | ${e:--} | ${change:--}"
        fi
        if [ -n "$o" ] && [ "$goal" != "-" ]; then
            met+=$(awk -v o="${o%!}" -v g="$goal" -v late="${o//[^!]/}" \
                'BEGIN { printf "%s", (late == "" && o + 0 <= g + 0) ? "yes " : "no " }')
        else
            met+="- "
        fi
    done
    local aim="$goal $unit"
    [ "$goal" = "-" ] && aim=$unit
    echo "$line | $aim | ${met% } |"
}

header="| what"
rule="|---"
for scale in $scales; do
    size=$(label "$scale")
    header+=" | $size | bare $size | ratio $size"
    rule+="|---:|---:|---:"
    if [ -n "$before" ]; then
        header+=" | before $size | now/before $size"
        rule+="|---:|---:"
    fi
done
{
    echo
    sizes=$(for scale in $scales; do label "$scale"; done | paste -sd, - | sed 's/,/, /g')
    echo "$header | goal | met ($sizes) |"
    echo "$rule|---|---|"
    row "sign-in typed to the dashboard painted (ms)" "app:sign-in to the dashboard painted" "bench:sign_in/bare" 400 ms
    row "dashboard (/home) opened and painted, from the sign-in's success (ms)" "app:/home" "bench:page/home/bare" 150 ms
    row "dashboard figures (ms)" "bench:dashboard_figures/ours" "bench:dashboard_figures/bare" 25 ms
    row "planning page opened and painted (ms)" "app:/planning" "bench:page/planning/bare" 150 ms
    row "planning month with its data, painted (ms)" "bench:planning_month/ours" "bench:planning_month/bare" 30 ms
    row "reception page opened and painted (ms)" "app:/reception" "bench:page/reception/bare" 150 ms
    row "client register opened and painted (ms)" "app:/clients" "bench:page/clients/bare" 150 ms
    row "housekeeping page opened and painted (ms)" "app:/house_keeper" "bench:page/house_keeper/bare" 150 ms
    row "housekeeping page, resident memory added (MiB)" "grow:/house_keeper" - - "none with rooms"
    row "cash desk page opened and painted (ms)" "app:/cash_and_treasury" "bench:page/cash_and_treasury/bare" 150 ms
    row "ledger page opened and painted (ms)" "app:/general_ledger" "bench:page/general_ledger/bare" 150 ms
    row "hotel page opened and painted (ms)" "app:/hotel_info" "bench:page/hotel_info/bare" 150 ms
    row "inventory page opened and painted (ms)" "app:/inventory" "bench:page/inventory/bare" 150 ms
    row "team page opened and painted (ms)" "app:/team_members" "bench:page/team_members/bare" 150 ms
    row "journal page opened and painted (ms)" "app:/audit_and_logs" "bench:page/audit_and_logs/bare" 150 ms
    row "journal page, resident memory added (MiB)" "grow:/audit_and_logs" - - "none"
    row "profile page opened and painted (ms)" "app:/my_profile" "bench:page/my_profile/bare" 150 ms
    row "a new reservation until every open list and figure shows it (ms)" "bench:new_reservation/ours" \
        "bench:new_reservation/bare" 50 ms
    row "a page of 50 rows scrolled in, painted (ms)" "app:page of 50" "bench:reception_page_of_50/bare" 8 ms
    row "  of it, the GUI thread running (ms)" "app:page of 50, GUI thread" - - "none"
    row "  the same over the list's first 1,000 rows (ms)" "app:page of 50 at the start" - 8 ms
    row "  the same over the list's last 1,000 rows (ms)" "app:page of 50 at the end" - 8 ms
    row "client register scrolled to its end (ms)" "app:/clients register scrolled end to end" - - "linear in the rows"
    row "client register: a page of 50 scrolled in, painted, over the whole register (ms)" "app:clients page of 50" - 8 ms
    row "  of it, the GUI thread running (ms)" "app:clients page of 50, GUI thread" - - "none"
    row "  the same over the register's first 1,000 clients (ms)" "app:clients page of 50 at the start" - 8 ms
    row "  the same over the register's last 1,000 clients (ms)" "app:clients page of 50 at the end" - 8 ms
    row "peak memory, every page visited, both long lists scrolled to the end (MiB)" "app:peak" - 120 MiB
    echo
    echo "ours: the application (app_bench's steps, with the time their SQL statements ran, rows read"
    echo "included; front_desk_bench's providers); bare: the same reads made with bare sqlite3 statements"
    echo "on the same data set (a page's: its first screen, rows and tiles; the sign-in's: the password"
    echo "check, then the dashboard's). A page's step is its first opening; the bare reads and the"
    echo "providers are means over repeated iterations. With QUELMO_REPETITIONS=$repetitions, each figure is"
    echo "the median of that many runs. \"!\": the step did not finish within its limit."
    for scale in $scales; do
        sed -n "s|^[^:]*: \(.*\) in \([0-9.]* s\)\$|$(label "$scale"): \1 (written in \2)|p" "$out/${scale}x.dataset.log" 2>/dev/null
    done
} | tee "$out/table.md"
echo "the programs' output and the table: $out" >&2
