#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
#   scripts/deps.sh build   compiler, CMake, Qt 6 and X11 headers
#   scripts/deps.sh test    the above plus Xvfb, the window managers the tests run under,
#                           locales and checkers, and the Wayland compositors with the
#                           Wayland client pieces for the compositor tests;
#                           clang-format and clang-tidy
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev libx11-xcb-dev
            libxcb1-dev libxcb-shape0-dev libxext-dev libxtst-dev libxres-dev libwayland-dev)
test_pkgs=(xvfb xauth openbox x11-utils locales fonts-dejavu-core desktop-file-utils
           appstream lintian dpkg-dev file xdotool groff-base xserver-xephyr
           xfwm4 metacity kwin-x11 i3-wm dbus-daemon xsettingsd
           kwin-wayland kwin-common plasma-wayland-protocols qt6-wayland dbus
           mutter xwayland libxdamage-dev sway grim
           clang libclang-rt-dev clang-format clang-tidy)
# Names only, no versions: Debian 12 and 13 both have each of them (the
# unversioned names follow each release's default compiler and desktop).

want=("${build_pkgs[@]}")
if [[ "${1:-build}" == test ]]; then
  want+=("${test_pkgs[@]}")
  # KWin 6 (Debian 13 and later) takes the test session's output scale from
  # kscreen-doctor; KWin 5 takes it on its command line, and Debian 12 has no
  # package of that name.
  release=$(. /etc/os-release && echo "${VERSION_ID:-0}")
  if ((${release%%.*} >= 13)); then
    want+=(libkscreen-bin)
  fi
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  # Other installs may run at the same time; wait for the lock instead of failing.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

if [[ "${1:-build}" == test ]]; then
  # The value-box tests read real regional settings.
  need_gen=0
  for loc in en_US.UTF-8 de_DE.UTF-8; do
    locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$" || need_gen=1
  done
  if ((need_gen)); then
    as_root sed -i -E 's/^# *(en_US\.UTF-8|de_DE\.UTF-8)/\1/' /etc/locale.gen
    as_root locale-gen >/dev/null
  fi
fi
