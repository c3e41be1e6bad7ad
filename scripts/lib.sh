# Shared by the entry-point scripts: install what the build needs, then configure and build.
# shellcheck shell=bash

TARSEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# `file` is what CPack's DEB generator reads the programs' library dependencies with, help2man
# writes the manual pages from the programs' --help, lintian checks the package, and dbus-daemon
# runs the private session bus of the KWin focus test.
TARSEL_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev libhidapi-dev libudev-dev libpng-dev
  xvfb xauth libxtst-dev libxcb1-dev openbox dbus-daemon fonts-liberation fonts-wqy-microhei
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file help2man lintian
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages [PACKAGE...]: installs only those of the packages (default: the build's) that are
# missing, so a warm machine skips apt entirely.
ensure_packages() {
  local missing=() pkg wanted=("$@")
  [ $# -gt 0 ] || wanted=("${TARSEL_PACKAGES[@]}")
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# ensure_node: Node.js and npm, which run the OpenRGB SDK client that the SDK server's tests drive
# it with. A machine that has its own Node.js (one that bundles npm and conflicts with Debian's
# npm package) keeps it; Debian's packages come only where the commands are missing.
ensure_node() {
  local missing=()
  command -v node > /dev/null || missing+=(nodejs)
  command -v npm > /dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] || ensure_packages "${missing[@]}"
}

# configure_tree DIR [cmake options...]
configure_tree() {
  local dir=$1
  shift
  cmake -S "$TARSEL_ROOT" -B "$dir" -G Ninja "$@"
}

# configure_and_build DIR [cmake options...]: every target.
configure_and_build() {
  configure_tree "$@"
  cmake --build "$1" -j "$(nproc)"
}

# What the kernel tests add: QEMU, the guest's first process (busybox), the initramfs tools, and
# what the guest takes from this machine's file system (udev, kmod, ACLs).
TARSEL_KERNEL_TEST_PACKAGES=(qemu-system-x86 busybox-static cpio kmod udev acl)
ensure_kernel_test_packages() {
  ensure_packages "${TARSEL_KERNEL_TEST_PACKAGES[@]}"
}
