#!/usr/bin/env bash
# Starts mouldpanel as on a newly installed panel: a working folder laid out
# from the build's template, the IO-board simulator playing machine cycles on a
# pseudo-terminal, and, without a display, a virtual 1920x1080 screen with a
# screenshot saved into the working folder every few seconds. Runs until ended
# (Ctrl-C, SIGTERM, SIGHUP); everything it started ends with it.
#
# Off the panel a reboot that the panel asks for (a language switch, a new
# clock, a restored parameter group, ...) is only written to commands.log;
# the demo then stands in for the machine: it ends the panel and starts it
# again in the same folder, so that the change shows as after a reboot.
#
#   tools/demo/run-demo.sh [--fresh] [--smartcam] [folder]     (default folder: ./demo-work)
#
# --smartcam adds one smart camera beside the two GigE stand-ins: the fake
# smart camera program on 127.0.0.2 (its ports 10401 and 10402), showing the
# same synthetic mould; it becomes the panel's third camera. A fresh folder is
# then set up for three cameras.
#
# BUILD_DIR names the build tree (default: build-demo/ in the repository,
# where .ci/demo.sh builds),
# MP_DEMO_SHOT_SECONDS the screenshot interval (default 5).
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build-demo}
interval=${MP_DEMO_SHOT_SECONDS:-5}
fresh=0
smartcam=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --smartcam) smartcam=1 ;;
    *) break ;;
  esac
  shift
done
work=${1:-./demo-work}

say() { echo "run-demo: $*"; }

panel_bin=$build/app/mouldpanel
template=$build/workdir-template
sim_bin=$build/tools/ioboard-sim/ioboard-sim
smartcam_bin=$build/tools/smartcam-sim/smartcam-sim
if [ ! -x "$panel_bin" ] || [ ! -d "$template" ]; then
  say "no build in $build; build first (bash .ci/demo.sh does both)" >&2
  exit 1
fi

# The working folder: a copy of the template when new (or with --fresh, when
# it is one this script made); otherwise kept as the panel left it.
mkdir -p "$work"
work=$(cd "$work" && pwd)
if [ "$fresh" = 1 ] && [ -e "$work/.mouldpanel-demo" ]; then
  find "$work" -mindepth 1 -delete
fi
setup_bin=$build/tools/mouldsetup/mouldsetup
demo_size=1280x1024
if [ -z "$(ls -A "$work")" ]; then
  cp -a "$template/." "$work/"
  touch "$work/.mouldpanel-demo"
  say "laid out a fresh working folder: $work"
  # The panel guards the stand-in cameras' mould: templates of the clean
  # scene, a region over each cavity of the product and mould stages, and the
  # regions shown on the live views.
  if [ -x "$setup_bin" ]; then
    ncam=$((2 + smartcam))
    "$setup_bin" "$work" --cameras "$ncam" --size "$demo_size" --screen 1920x1080 --regions 6 \
      --set isRealTimeROI=1 --set D0=5 --set D1=10 >/dev/null
    say "templates and regions of the synthetic mould set up for $ncam cameras of $demo_size"
  fi
else
  say "using the working folder as it is: $work (--fresh lays it out anew)"
fi

# Everything started here ends with the script: on its own end, Ctrl-C,
# SIGTERM or SIGHUP, also when it runs in the background. (A script started
# in the background by another script cannot trap Ctrl-C; SIGTERM it.)
source "$here/tools/demo/stop-tree.sh"
pids=()
cleanup() {
  trap - EXIT INT TERM HUP
  local reversed=() i p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    reversed+=("${pids[i]}")
  done
  # A program started just before the signal, before its pid was noted.
  for p in $(jobs -p); do
    [[ " ${pids[*]} " == *" $p "* ]] || reversed=("$p" "${reversed[@]}")
  done
  stop_tree "${reversed[@]}"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Absolute platform paths (/mnt, /etc/netplan, the backlight, /dev/led, ...)
# point into the working folder, so the panel never touches this machine's.
export MOULDPANEL_ROOT=$work/panel-root
mkdir -p "$MOULDPANEL_ROOT"
unset MOULDPANEL_ON_PANEL

start_ioboard() {
  if [ ! -x "$sim_bin" ]; then
    say "no IO-board simulator in this build; the panel runs without a board"
    export MOULDPANEL_SERIAL=$work/no-ioboard
    return
  fi
  local out=$work/ioboard-sim.out
  # The panel opens the simulator's link in the working folder, never the
  # pseudo-terminal's own name: /dev/pts/N is the whole machine's and is
  # given out again as soon as the simulator ends, so a panel still looking
  # for its board at that name would take over another program's line.
  local link=$work/ttyIO
  : >"$out"
  "$sim_bin" --cycle --door-every 10 --record "$work/ioboard-sim.log" --link "$link" </dev/null >"$out" 2>&1 &
  pids+=($!)
  local slave="" n
  for n in $(seq 100); do
    slave=$(head -n 1 "$out" 2>/dev/null || true)
    [ -n "$slave" ] && break
    sleep 0.1
  done
  if [ -z "$slave" ] || [ ! -e "$link" ]; then
    say "the IO-board simulator did not start (see $out); the panel runs without a board"
    export MOULDPANEL_SERIAL=$work/no-ioboard
    return
  fi
  export MOULDPANEL_SERIAL=$link
  say "IO-board simulator playing machine cycles on $link ($slave; commands received: $work/ioboard-sim.log)"
}

# Camera stand-ins serving the synthetic mould scene to the real drivers come
# with the camera work; until then the panel falls back to its simulated cameras.
# The camera SDK stand-ins are loaded by the drivers inside the panel; they are
# configured by environment. Two GigE cameras look at the synthetic mould; the
# first shows a part left behind in a cavity now and then. (Other cameras need
# templates of their own: the working folder's are made for these.)
start_camera_standins() {
  export MOULDPANEL_MVSIM_CAMERAS="${MOULDPANEL_MVSIM_CAMERAS:-MV-DEMO-01,size=$demo_size,defect=45+6/90;MV-DEMO-02,size=$demo_size,sensor=mono}"
  say "camera stand-ins: $MOULDPANEL_MVSIM_CAMERAS"
}

# One smart camera beside them (--smartcam): the fake smart camera program on
# a loopback address, named to the panel by MOULDPANEL_SMARTCAM_CAMERAS (off
# the panel nothing is broadcast to find it).
start_smartcam() {
  [ "$smartcam" = 1 ] || return 0
  if [ ! -x "$smartcam_bin" ]; then
    say "no fake smart camera in this build; running without it"
    return
  fi
  local out=$work/smartcam-sim.out n
  : >"$out"
  "$smartcam_bin" --forever --id ZCAM-DEMO-01 --address 127.0.0.2 --size "$demo_size" \
    --defect 60+6/120 </dev/null >"$out" 2>&1 &
  pids+=($!)
  for n in $(seq 50); do
    grep -q '^ready' "$out" && break
    sleep 0.1
  done
  if ! grep -q '^ready' "$out"; then
    say "the fake smart camera did not start (see $out); running without it"
    return
  fi
  export MOULDPANEL_SMARTCAM_CAMERAS="ZCAM-DEMO-01@127.0.0.2"
  say "smart camera: fake ZCAM-DEMO-01 on 127.0.0.2 (ports 10401/10402)"
}

start_display() {
  if [ -n "${DISPLAY:-}" ]; then
    say "showing the panel on display $DISPLAY"
    return
  fi
  # The server picks a free display number itself and tells it on fd 9.
  local numfile=$work/.xvfb-display n="" i
  : >"$numfile"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$numfile" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for i in $(seq 100); do
    n=$(head -n 1 "$numfile")
    [ -n "$n" ] && break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    say "the virtual screen did not start (see $work/xvfb.log)" >&2
    exit 1
  fi
  export DISPLAY=:$n
  shots=1
  say "no display: running on a virtual 1920x1080 screen ($DISPLAY)"
}

screenshots() {
  local shot=$work/screenshot.png child=
  # Ends with its current sleep or capture, none of them left behind (also
  # one started just before the signal, before its pid was noted).
  trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; exit 0' TERM INT HUP
  say "screenshot of the panel every ${interval}s: $shot"
  while true; do
    sleep "$interval" &
    child=$!
    wait "$child" || exit 0
    import -silent -window root -display "$DISPLAY" "png:$shot.tmp" 2>/dev/null &
    child=$!
    if wait "$child"; then
      mv -f "$shot.tmp" "$shot" || true
    fi
  done
}

shots=0
start_ioboard
start_camera_standins
start_smartcam
start_display
unset QT_QPA_PLATFORM

# Standard output and error of the panel go where the log manager keeps (and
# prunes) them.
stdout_dir=$work/cnt_net/workspace/log_stdout
mkdir -p "$stdout_dir"
commands=$work/commands.log
panel=
start_panel() {
  stdout_log=$stdout_dir/mouldpanel-$(date +%Y%m%d_%H%M%S).log
  (cd "$work" && exec "$panel_bin") >"$stdout_log" 2>&1 &
  panel=$!
  pids+=("$panel")
  say "mouldpanel running (pid $panel) in $work"
}
# The reboots the panel has asked for so far (lines of commands.log).
reboots() {
  [ -f "$commands" ] || { echo 0; return; }
  grep -cE '(^|[^[:alnum:]_-])reboot([^[:alnum:]_-]|$)' "$commands" || true
}

# Requests from earlier runs in this folder are not this panel's.
seen=$(reboots)
start_panel
if [ "$shots" = 1 ]; then
  screenshots &
  pids+=($!)
fi
say "log: $work/cnt_net/workspace/LOG/log.txt; standard error: $stdout_log"
say "commands that would change a panel's host: $commands"
say "stop with Ctrl-C"
while true; do
  sleep 1 &
  wait $! || true
  if ! running "$panel"; then
    set +e
    wait "$panel"
    status=$?
    set -e
    say "mouldpanel ended with status $status"
    exit "$status"
  fi
  now=$(reboots)
  if [ "$now" -gt "$seen" ]; then
    seen=$now
    say "the panel asked for a reboot (see $commands): restarting it"
    stop_tree "$panel"
    # Its pid is free for other programs now: not ours to stop any more.
    kept=()
    for p in "${pids[@]}"; do
      [ "$p" = "$panel" ] || kept+=("$p")
    done
    pids=("${kept[@]}")
    start_panel
  fi
done
