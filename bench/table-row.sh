# Sourced by the bench runners.

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[++n] = $1 } END { print (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) }'; }

# table_row BENCH FIGURE VALUE PEER RATIO TARGET
# VERDICT appends one row to the file that $BENCH_TABLE names (bench/run-all
# collects them into one table); without BENCH_TABLE it does nothing. Empty
# fields are written as "-".
table_row() {
  [ -n "${BENCH_TABLE:-}" ] || return 0
  local field line=""
  for field in "$@"; do line+="${field:--}"$'\t'; done
  printf '%s\n' "${line%$'\t'}" >>"$BENCH_TABLE"
}
