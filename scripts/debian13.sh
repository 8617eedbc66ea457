#!/usr/bin/env bash
# Runs a command on Debian 13 (trixie) from a Debian 12 machine: makes a
# Debian 13 root with debootstrap the first time (reused afterwards), copies
# this checkout into it as git sees it (tracked files and uncommitted changes,
# not build/; the copy's own build trees stay between runs) and runs the
# command there, from the copy's top folder.
#   scripts/debian13.sh                       every test, as scripts/test.sh runs them
#   scripts/debian13.sh scripts/test.sh ci    the ci build's tests only
#   scripts/debian13.sh bash                  a shell in the copy
# DEBIAN13_BRING names files (space-separated) to copy into the copy's incoming/.
# DEBIAN13_ROOT chooses the root's folder (default /var/cache/overlaytools/debian13).
# Needs root: debootstrap, chroot and the mounts inside a private mount namespace.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${DEBIAN13_ROOT:-/var/cache/overlaytools/debian13}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
ready=$root/.overlaytools-root-ready
((${#@})) || set -- scripts/test.sh

if [[ $(id -u) -ne 0 ]]; then
  exec sudo --preserve-env=DEBIAN13_ROOT,DEBIAN13_BRING,DEBIAN_MIRROR,FUZZ_SECONDS,OVERLAY_LEAVE_OUT "$0" "$@"
fi

start=$SECONDS
if [[ ! -e $ready ]]; then
  command -v debootstrap >/dev/null || {
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=600 debootstrap
  }
  # A root left half made by an interrupted run is made again from nothing.
  rm -rf "$root"
  mkdir -p "$root"
  echo "== debootstrap trixie into $root =="
  debootstrap --variant=minbase --include=ca-certificates,sudo,git trixie "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    exit 1
  }
  # Same archive settings as the machine's own: stale index dates are accepted.
  cp /etc/apt/apt.conf.d/99farm-no-dep11 "$root/etc/apt/apt.conf.d/" 2>/dev/null || true
  printf 'Acquire::Check-Valid-Until "false";\nAcquire::Check-Date "false";\n' \
    >"$root/etc/apt/apt.conf.d/99overlaytools-dates"
  date -u +%FT%TZ >"$ready"
  echo "== root made in $((SECONDS - start)) s =="
else
  echo "== reusing the Debian 13 root at $root (made $(cat "$ready")) =="
fi

# The checkout as git sees it; the build trees of an earlier run stay, so
# that a second run builds only what changed. What changed is told by
# content, not by the files' own times: a file that differs from the last
# copy gets the time of this copy, one that does not keeps the last copy's,
# so that an older file (another branch, say) is never taken as built.
mkdir -p "$root/src"
stage=$root/src.next
rm -rf "$stage"
mkdir -p "$stage"
git ls-files -z --cached --others --exclude-standard |
  { grep -zv '^build/' || true; } |
  xargs -0 -r tar -c --no-recursion -f - 2>/dev/null | tar -x -C "$stage"
(cd "$stage" && find . -type f -print0) | while IFS= read -r -d '' f; do
  if cmp -s "$stage/$f" "$root/src/$f"; then
    touch -r "$root/src/$f" "$stage/$f"
  else
    touch "$stage/$f"
  fi
done
find "$root/src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
find "$stage" -mindepth 1 -maxdepth 1 -exec mv -t "$root/src" {} +
rmdir "$stage"
# The copy is a git checkout of its own: the tests and scripts ask git for files.
if [[ -n ${DEBIAN13_BRING:-} ]]; then
  mkdir -p "$root/src/incoming"
  # shellcheck disable=SC2086
  cp $DEBIAN13_BRING "$root/src/incoming/"
fi
git -C "$root/src" init -q
git -C "$root/src" add -A >/dev/null
git -C "$root/src" -c user.name=lane -c user.email=lane@localhost commit -qm copy

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The mounts live in a namespace of their own and vanish with it.
quoted=$(printf '%q ' "$@")
exec unshare --mount --propagation private bash -c "
  set -e
  mount -t proc proc '$root/proc'
  mount --rbind /sys '$root/sys'
  mount --rbind /dev '$root/dev'
  mount -t tmpfs -o mode=1777 tmpfs '$root/dev/shm'
  mount -t tmpfs -o mode=1777 tmpfs '$root/tmp'
  mount -t tmpfs -o mode=755 tmpfs '$root/run'
  exec chroot '$root' /usr/bin/env -i \
    HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=\${TERM:-dumb} CI=\${CI:-} FUZZ_SECONDS=\${FUZZ_SECONDS:-} \"OVERLAY_LEAVE_OUT=\${OVERLAY_LEAVE_OUT:-}\" \
    bash -c 'cd /src && exec $quoted'
"
