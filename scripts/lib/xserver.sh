# Shell helpers for scripts that run the viewers in a private X server.
# Source this file; it defines start_xvfb, stop_xvfb and window_of_pid.

# Starts Xvfb on a free display number (the server picks it and reports it
# through -displayfd), waits until it answers, and exports DISPLAY. The
# caller stops it with stop_xvfb, typically from an EXIT trap.
start_xvfb() {
  local report
  report="$(mktemp)"
  Xvfb -screen 0 1024x768x24 -nolisten tcp -displayfd 3 3>"$report" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$report" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  local number
  number="$(head -1 "$report" | tr -d '[:space:]')"
  rm -f "$report"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$number"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb on $DISPLAY does not answer" >&2
  return 1
}

# Stops the Xvfb that start_xvfb started, if any.
stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# Prints the first visible window of process $1, waiting up to five seconds;
# prints nothing when none appears or the process has ended.
window_of_pid() {
  local pid="$1" window
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)"
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    sleep 0.05
  done
}
