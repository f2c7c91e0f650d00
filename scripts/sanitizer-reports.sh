# Sourced by the sanitizer test scripts.
# sanitizer_reports DIR LABEL: prints the head of each report file in DIR,
# then "LABEL: N"; returns 0 when there is none.
sanitizer_reports() {
  local found=0 report
  for report in "$1"/*; do
    [ -e "$report" ] || continue
    found=$((found + 1))
    echo "=== $(basename "$report")"
    head -80 "$report"
  done
  echo "$2: $found"
  [ "$found" -eq 0 ]
}
