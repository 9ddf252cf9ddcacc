# Shell helpers for benchmarks that read the processor time processes use.
# Source this file; it defines ticks and share. share watches for $watch
# seconds (3 unless set) and prints with $share_digits decimals (2 unless set).

# Prints the process's processor time (user and system) in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Prints the share of one core that the processes given used together over the watch.
share() {
  local before=0 after=0 process
  for process in "$@"; do before=$((before + $(ticks "$process"))); done
  sleep "${watch:-3}"
  for process in "$@"; do after=$((after + $(ticks "$process"))); done
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="${watch:-3}" -v d="${share_digits:-2}" \
    'BEGIN { printf "%.*f", d, t / hz / s }'
}

# Sets pin to a command prefix that runs a command on one processor core,
# the first this shell may use, when the first argument is --one-core; to
# nothing otherwise. On one core no process's frames cross between cores'
# caches nor wait for another core to wake: the processor time is the work.
one_core_if_asked() {
  pin=()
  if [ "${1:-}" = --one-core ]; then pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')"); fi
}
