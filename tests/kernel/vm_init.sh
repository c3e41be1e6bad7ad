#!/bin/bash
# PID 1 in the guest once the overlay is its root: the file systems a desktop has, the kernel's
# modules, udev, an unprivileged user, then the job that kernel-test asked for. Its output and
# status go to the shared results folder; then the guest powers off.
out=/run/vm-out
# The job's settings reach the programs it starts.
set -a
# shellcheck disable=SC1091
source "$out/job"
set +a
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8

finish() {
  echo "$1" > "$out/status"
  sync
  echo o > /proc/sysrq-trigger
  sleep 30
}
trap 'echo "vm_init: failed: $BASH_COMMAND" > /dev/console; finish 1' ERR

# The kernel's own modules, from the package kernel-test unpacked.
mkdir -p "/lib/modules/$TARSEL_KERNEL_VERSION"
mount --bind "$TARSEL_BUILD/kernel/root/lib/modules/$TARSEL_KERNEL_VERSION" \
  "/lib/modules/$TARSEL_KERNEL_VERSION"
# A /tmp of the guest's own; a project or build folder under this machine's /tmp stays visible.
keep=()
for dir in "$TARSEL_ROOT" "$TARSEL_BUILD"; do
  case "$dir" in /tmp/*) keep+=("$dir") ;; esac
done
for i in "${!keep[@]}"; do
  mkdir -p "/run/vm-keep/$i"
  mount --bind "${keep[$i]}" "/run/vm-keep/$i"
done
mount -t tmpfs -o mode=1777 tmpfs /tmp
for i in "${!keep[@]}"; do
  mkdir -p "${keep[$i]}"
  mount --bind "/run/vm-keep/$i" "${keep[$i]}"
done
# What bash's process substitution and programs writing to /dev/stdout expect.
ln -sf /proc/self/fd /dev/fd
ln -sf /proc/self/fd/0 /dev/stdin
ln -sf /proc/self/fd/1 /dev/stdout
ln -sf /proc/self/fd/2 /dev/stderr
mkdir -p /dev/pts /dev/shm
mount -t devpts -o gid=5,mode=620 devpts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
modprobe configfs
mountpoint -q /sys/kernel/config || mount -t configfs configfs /sys/kernel/config
mkdir -p /run/udev /run/user
hostname tarsel-vm
ip link set lo up 2>/dev/null || true

# An unprivileged user of the seat, as the desktop's user would be.
if ! getent passwd tester >/dev/null; then
  echo 'tester:x:1000:1000:tester:/home/tester:/bin/bash' >> /etc/passwd
  echo 'tester:x:1000:' >> /etc/group
fi
mkdir -p /home/tester /run/user/1000
chown 1000:1000 /home/tester /run/user/1000
chmod 700 /run/user/1000

# Only devices that come later (the keyboard) matter, so no cold-plug of the guest's own hardware.
/lib/systemd/systemd-udevd --daemon --resolve-names=never
trap - ERR

cd "$TARSEL_ROOT"
set +e
"${TARSEL_COMMAND[@]}" > "$out/output" 2>&1 < /dev/null
finish $?
