# Sourced by the wine stages. Our Windows test programs end with "N passed, M failed"; a program
# that wine could not run may exit 0 having printed nothing, so the line itself is required.
#   wine_verdict LABEL LOG STATUS
# prints the line (or its absence) under LABEL and fails unless it is there with M = 0 and the
# program exited with 0.
wine_verdict() {
    local label=$1 log=$2 status=$3 summary
    summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1 || true)
    echo "$label: ${summary:-no result line under wine (exit status $status)}"
    [ -n "$summary" ] && [ "${summary#* passed, }" = "0 failed" ] && [ "$status" -eq 0 ]
}
