# Sourced by the demo scripts: ending the programs a script started, with
# whatever they started in turn, before the script itself ends.

# The processes below $1, children before their own children (one look at
# the process table, so that it stays quick under a parallel build).
descendants() {
  ps -e -o pid=,ppid= 2>/dev/null | awk -v root="$1" '
    { pid[NR] = $1; parent[NR] = $2 }
    END {
      below[root] = 1
      do {
        grown = 0
        for (i = 1; i <= NR; i++)
          if ((parent[i] in below) && !(pid[i] in below)) { below[pid[i]] = 1; print pid[i]; grown = 1 }
      } while (grown)
    }'
}

# Running and not yet a zombie.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ -n "$stat" ] && [ "${stat:0:1}" != Z ]
}

# stop_tree PID...: asks the given processes (in the order given) to end
# with SIGTERM; once they have ended (or after three seconds) whatever they
# started and left running is asked too; after ten seconds what is left is
# killed. The tree is looked at before the first signal, so that nothing
# re-parented is missed.
stop_tree() {
  local roots=() below=() p i left asked=0
  for p in "$@"; do
    [ -n "$p" ] || continue
    roots+=("$p")
    below+=($(descendants "$p"))
  done
  [ ${#roots[@]} -gt 0 ] || return 0
  for p in "${roots[@]}"; do
    kill -TERM "$p" 2>/dev/null || true
  done
  for i in $(seq 100); do
    left=0
    for p in "${roots[@]}"; do
      running "$p" && left=1 && break
    done
    if [ "$asked" = 0 ] && { [ "$left" = 0 ] || [ "$i" -ge 30 ]; }; then
      asked=1
      for p in "${below[@]}"; do
        running "$p" && kill -TERM "$p" 2>/dev/null
      done
    fi
    for p in "${below[@]}"; do
      [ "$left" = 1 ] && break
      running "$p" && left=1
    done
    [ "$left" = 0 ] && break
    sleep 0.1
  done
  for p in "${roots[@]}" "${below[@]}"; do
    running "$p" && kill -KILL "$p" 2>/dev/null
  done
  wait "${roots[@]}" 2>/dev/null || true
}
