# jobs.sh - the number of parallel jobs the scripts run with, read once from
# JOBS. Sourced by scripts/build, scripts/check-format and scripts/test.
#
# A number that is not a whole number from 1 up is refused, before anything
# runs: xargs, cmake and ctest each read "x", "-1" or "0" their own way, and
# the formatting check once went on with no file checked and said all was
# formatted.

# Sets the variable jobs from JOBS (default: the number of processors), or
# ends the script with status 2, naming it ($1) and the value refused.
read_jobs() {
    jobs="${JOBS:-$(nproc)}"
    if ! [[ "$jobs" =~ ^[1-9][0-9]{0,5}$ ]]; then
        echo "$1: JOBS must be a whole number of parallel jobs from 1 up, not '$jobs'" >&2
        exit 2
    fi
}
