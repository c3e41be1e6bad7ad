#!/bin/busybox sh
# The guest's first process: load what 9p and overlayfs need, lay the tmpfs overlay over the
# host's root, and hand over to vm_init.sh in the project folder.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
fail() {
  echo "initramfs: $*"
  echo o > /proc/sysrq-trigger
  sleep 10
}
while read -r module; do
  insmod "/modules/$module" || fail "cannot load $module"
done < /modules/order
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=524288,cache=loose hostroot /lower ||
  fail "cannot mount the host's root"
mount -t tmpfs -o mode=755 tmpfs /upper
mkdir -p /upper/data /upper/work
mount -t overlay overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work /newroot ||
  fail "cannot lay the overlay"
mkdir -p /newroot/run/vm-out
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 out /newroot/run/vm-out ||
  fail "cannot mount the results folder"
read -r project < /newroot/run/vm-out/project
for fs in proc sys dev; do
  mount --move /$fs /newroot/$fs
done
exec switch_root /newroot /bin/bash "$project/tests/kernel/vm_init.sh"
