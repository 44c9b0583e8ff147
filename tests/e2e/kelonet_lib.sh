# Shared helpers of the end-to-end scripts (sourced). Every run gets its own program folder
# (a copy of the build's) and its own settings file, so scripts can run side by side.

# make_program_folder BIN -> prints a fresh copy of the program folder
make_program_folder() {
    local pf
    pf=$(mktemp -d)
    cp -r "$1/." "$pf/"
    rm -f "$pf/Kelonet.lock"
    rm -rf "$pf/Temp" && mkdir -p "$pf/Temp"
    echo "$pf"
}

# wait_for_text FILE TEXT [TENTHS] -> 0 when TEXT appears in FILE in time
wait_for_text() {
    local tries=${3:-100}
    for _ in $(seq 1 "$tries"); do
        grep -qF -- "$2" "$1" && return 0
        sleep 0.1
    done
    return 1
}

# stop_kelonet PID -> sends SIGTERM and returns the exit code
stop_kelonet() {
    local rc=0
    kill -TERM "$1"
    wait "$1" || rc=$?
    return $rc
}

fail() {
    for f in "${logs[@]:-}"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    echo "FAIL: $*"
    exit 1
}

# begin_run BIN: a scratch folder ($work) and a program-folder copy ($pf), both removed (and
# any Kelonet still running stopped) when the script ends.
begin_run() {
    work=$(mktemp -d)
    pf=$(make_program_folder "$1")
    trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" "$pf"' EXIT
}
