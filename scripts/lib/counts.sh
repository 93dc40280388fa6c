# Adds up the "NAME: N passed, N failed" lines that test programs and tiers end with.
#
# Usage: . scripts/lib/counts.sh; counts_add LOG NAME EXIT_CODE; ...; echo "$counts_passed $counts_failed"
#
# counts_add reads the last such line of LOG. A log without one (the program crashed or hung),
# or a non-zero exit code beside "0 failed", counts as one failure more, with a line saying so.

counts_passed=0
counts_failed=0

counts_add() {
    local log=$1 name=$2 rc=$3 line
    # -a: a log with bytes of another code page (a German text) is still read as text.
    line=$(grep -aE '[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        counts_failed=$((counts_failed + 1))
        echo "FAIL $name: no summary line (crashed or hung?)"
        return
    fi
    counts_passed=$((counts_passed + $(sed -E 's/.* ([0-9]+) passed.*/\1/' <<<"$line")))
    counts_failed=$((counts_failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
    if [ "$rc" -ne 0 ] && grep -q ' 0 failed' <<<"$line"; then
        counts_failed=$((counts_failed + 1))
        echo "FAIL $name: exit code $rc"
    fi
}
