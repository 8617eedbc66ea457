# shellcheck shell=bash
# Helpers for scripts that drive the real programs on a private X server:
# sourced by scripts/checkpackage.sh and scripts/screenshots.sh.
# Needs xvfb, xdotool and dbus-daemon (scripts/deps.sh test).

x_scratch=$(mktemp -d)

# Ends what this shell started in the background and still runs (the X
# server, programs), and removes the scratch files.
x_cleanup() {
  local pids
  pids=$(jobs -pr)
  if [[ -n $pids ]]; then
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    wait 2>/dev/null || true
  fi
  rm -rf "$x_scratch"
}

# Starts a fresh Xvfb of the given size on a free display and exports DISPLAY,
# a private XDG_RUNTIME_DIR and a session bus of its own (x_start_session_bus).
# The server's pid is in x_server_pid.
x_start_server() {
  local size=${1:-1024x768} fdfile
  fdfile=$(mktemp -p "$x_scratch")
  Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$fdfile" 2>"$x_scratch/xvfb.log" &
  x_server_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if [[ -s $fdfile ]]; then
      DISPLAY=":$(head -n1 "$fdfile")"
      XDG_RUNTIME_DIR="$x_scratch/runtime"
      export DISPLAY XDG_RUNTIME_DIR
      mkdir -m 0700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
      x_start_session_bus
      return
    fi
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$x_scratch/xvfb.log" >&2
  return 1
}

# Gives the programs started from here a session bus of their own, as a
# desktop session does: without one, libdbus launches a bus per program where
# dbus-launch is installed (and leaves it running), and where it is not, the
# programs run as in a bare X session, which is not what the scripts mean to
# show. Ended by x_cleanup with the other background jobs.
x_start_session_bus() {
  local socket=$XDG_RUNTIME_DIR/bus i
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$socket" \
    >"$x_scratch/sessionbus.log" 2>&1 &
  x_bus_pid=$!
  for ((i = 0; i < 100; i++)); do
    if [[ -S $socket ]]; then
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$socket
      return 0
    fi
    sleep 0.1
  done
  echo "dbus-daemon did not start:" >&2
  cat "$x_scratch/sessionbus.log" >&2
  return 1
}

x_stop_server() {
  kill "$x_server_pid" "${x_bus_pid:-}" 2>/dev/null || true
  wait "$x_server_pid" "${x_bus_pid:-}" 2>/dev/null || true
}

# The first viewable window of a process (by _NET_WM_PID); fails after 15 s.
x_window_of() {
  timeout 15 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1
}

# Sets X and Y (root position) and WIDTH and HEIGHT of a window.
x_geometry() {
  local out
  out=$(xdotool getwindowgeometry --shell "$1") || return 1
  eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$' <<<"$out")"
}

# Clicks the left button at a root position.
x_click() {
  xdotool mousemove --sync "$1" "$2" click 1
}

# Waits up to $2 seconds (default 10) for a child process to end and sets
# x_exit_code to its exit code, or to "timeout" after killing it. It must run
# in the shell that started the child, not in $(...): only that shell can
# collect the child's exit status.
x_wait_exit() {
  local pid=$1 limit=${2:-10} i
  x_exit_code=timeout
  for ((i = 0; i < limit * 10; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      x_exit_code=0
      wait "$pid" || x_exit_code=$?
      return 0
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
