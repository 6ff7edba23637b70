# Starts and stops the bundled sample site on 127.0.0.1 for the scripts that run the program
# against it (scripts/sample-run.sh, bench/sample_run_bench.sh). Sourced, not run.
#   sample_site_start BUILD_DIR LOG [SITE ARGUMENTS...]  returns once the site listens: its
#       first line, its address, is in LOG, and what it receives follows there
#   sample_site_stop  ends it and waits until its port is free again
sample_site_port=8765
sample_site_pid=

sample_site_start() {
    local build=$1 log=$2
    shift 2
    "$build/tests/site/orvika-test-site" --pages "$(dirname "${BASH_SOURCE[0]}")/../tests/site/sample" \
        --port "$sample_site_port" "$@" > "$log" &
    sample_site_pid=$!
    local _
    for _ in $(seq 200); do
        [[ -s "$log" ]] && return 0
        kill -0 "$sample_site_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "The sample site did not start: is port $sample_site_port taken?" >&2
    return 1
}

sample_site_stop() {
    if [[ -n "$sample_site_pid" ]]; then
        kill "$sample_site_pid" 2>/dev/null || true
        wait "$sample_site_pid" 2>/dev/null || true
        sample_site_pid=
    fi
}
