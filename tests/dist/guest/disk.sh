#!/bin/sh
# Loads the virtio disk's drivers, which the guest's kernel has as modules
# (its initramfs holds no udev), and mounts the disk on the state folder.
# Runs only inside the systemd test guest.
if [ ! -e /guest/in-systemd-guest ] || ! grep -q 'skewadj_systemd_guest=1' /proc/cmdline; then
  echo "$0: runs only inside the skewadj systemd test guest" >&2
  exit 99
fi
for module in virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci virtio_blk; do
  insmod "/lib/modules-guest/$module.ko" || exit 1
done
for _ in $(seq 50); do
  [ -b /dev/vda ] && break
  sleep 0.1
done
mount -t ext4 /dev/vda /var/lib/skewadj
