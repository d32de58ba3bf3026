# Sourced by the Ardour tests. Ardour 7.3's headless sessions die now and then of heap damage in
# their own export, with no plug-in loaded as well (about one run in four on the development
# machines; valgrind finds nothing, in Ardour or in the plug-ins): ardour_lua runs ardour7-lua
# again, four times at most, when a signal ended it, and says so. A run that fails otherwise, or
# runs out of time, fails at once.
#   ardour_lua LOG PREPARE ARGUMENTS...
# appends the output to LOG and calls the shell command PREPARE before each attempt (to clear
# what a crashed attempt left); the return status is the last attempt's.
ardour_lua() {
    local log=$1 prepare=$2 status attempt
    shift 2
    for attempt in 1 2 3 4 5; do
        $prepare
        status=0
        timeout 300 ardour7-lua "$@" >> "$log" 2>&1 || status=$?
        if [ $status -le 128 ] || [ $status -eq 137 ] || [ $attempt -eq 5 ]; then break; fi
        echo "Ardour ($(basename "$1")) was ended by signal $((status - 128)); running it again"
    done
    return $status
}
