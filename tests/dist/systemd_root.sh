# shellcheck shell=bash
# The root of a systemd guest, sourced by systemd_guest.sh and the
# benchmark's service rows: a merged /usr with busybox for the shell, systemd
# and its journal, skewadj at /usr/sbin, the shipped service (its
# ExecStartPost's skewadj-status at /usr/bin where given) and the unit
# that records the shutdown, their units in /usr/lib/systemd/system. Needs
# host_lib.sh's vm_copy_with_libraries.
# Usage: systemd_root ROOT SOURCE_DIR SKEWADJ [SKEWADJ_STATUS]
systemd_root() {
  local root=$1 src=$2 skewadj=$3 status=${4:-} dir applet program unit units
  mkdir -p "$root"/usr/{bin,sbin,lib,lib64} "$root"/{etc,proc,sys,dev,run,tmp,guest} "$root/var/lib/skewadj"
  for dir in bin sbin lib lib64; do ln -s "usr/$dir" "$root/$dir"; done
  cp /bin/busybox "$root/usr/bin/busybox"
  for applet in $("$root/usr/bin/busybox" --list); do
    [ -e "$root/usr/bin/$applet" ] || ln -s busybox "$root/usr/bin/$applet"
  done
  for program in /usr/lib/systemd/systemd /usr/lib/systemd/systemd-journald /usr/bin/systemctl /usr/bin/journalctl; do
    vm_copy_with_libraries "$root" "$program"
  done
  vm_copy_with_libraries "$root" "$skewadj"
  mv "$root$skewadj" "$root/usr/sbin/skewadj"
  units=$root/usr/lib/systemd/system
  mkdir -p "$units/sysinit.target.wants"
  cp /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice "$units/"
  for unit in systemd-journald.service systemd-journald.socket systemd-journald-dev-log.socket; do
    cp "/usr/lib/systemd/system/$unit" "$units/"
    ln -s "../$unit" "$units/sysinit.target.wants/$unit"
  done
  cp "$src/contrib/systemd/skewadj.service" "$src/contrib/systemd/skewadj-shutdown.service" "$units/"
  if [ -n "$status" ]; then
    vm_copy_with_libraries "$root" "$status"
    mv "$root$status" "$root/usr/bin/skewadj-status"
  fi
  cp /etc/os-release "$root/etc/"
}
