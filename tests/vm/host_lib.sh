# Host side of the virtual-machine runs: tools, kernel, static programs,
# initramfs and the boot itself. Sourced by vm_test.sh and bench/vm/run.sh.
# Nothing here runs skewadj: it runs only inside the guest.

# shellcheck source=../support/needs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/needs.sh"

vm_note() { printf 'vm: %s\n' "$*" >&2; }

# The path of the guests' kernel: Debian's cloud kernel, which make test-deps
# fetches. Prints nothing when it is not there.
vm_kernel() {
  local tree
  tree=$(fetched linux-image-cloud-amd64) || return 0
  find "$tree/boot" -maxdepth 1 -name 'vmlinuz-*' 2>/dev/null | sort | tail -n 1
}

# Prints the first package a guest's boot lacks (QEMU, a static busybox for
# the guest's shell, the kernel), or nothing.
vm_missing_package() {
  if ! command -v qemu-system-x86_64 >/dev/null; then echo qemu-system-x86
  elif ! installed busybox-static; then echo busybox-static
  elif [ -z "$(vm_kernel)" ]; then echo linux-image-cloud-amd64
  fi
}

# Builds the static skewadj and skewadj-status (build-static) and the
# measuring aid; prints nothing. The aid goes to $2.
vm_build_programs() {
  local src=$1 probe=$2
  (cd "$src" && cmake --preset static >/dev/null &&
    cmake --build build-static --target skewadj skewadj-status -j4 >/dev/null) ||
    { vm_note "the static skewadj did not build"; return 1; }
  "${CXX:-c++}" -std=c++20 -O2 -static -Wall -Wextra -Werror -o "$probe" "$src/tests/vm/rtcprobe.cpp" ||
    { vm_note "rtcprobe did not build"; return 1; }
}

# Copies a dynamically linked program into the guest tree with the libraries
# ldd lists, at the same paths.
vm_copy_with_libraries() {
  local root=$1 program=$2 library
  mkdir -p "$root$(dirname "$program")"
  cp -L "$program" "$root$program"
  for library in $(ldd "$program" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
  done
}

# Builds the initramfs $2 from a busybox tree in $1 holding /init, the guest
# scripts, skewadj and rtcprobe, plus any extra files already put in $1.
vm_build_initramfs() {
  local src=$1 root=$2 probe=$3 image=$4 applet
  mkdir -p "$root"/{bin,sbin,etc,proc,sys,dev,tmp,guest,root}
  cp /bin/busybox "$root/bin/busybox"
  for applet in $("$root/bin/busybox" --list); do
    [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
  done
  cp "$src/build-static/skewadj" "$root/bin/skewadj"
  cp "$src/build-static/skewadj-status" "$root/bin/skewadj-status"
  cp "$probe" "$root/bin/rtcprobe"
  cp "$src/tests/vm/guest/init" "$root/init"
  cp "$src/tests/vm/guest/"*.sh "$root/guest/"
  local script
  for script in "$src/bench/vm/"guest_*.sh; do
    [ -e "$script" ] && cp "$script" "$root/guest/"
  done
  chmod 755 "$root/init" "$root/guest/"*.sh
  : > "$root/guest/in-guest"
  (cd "$root" && find . | /bin/busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) > "$image"
}

# Boots the guest with the RTC starting at $3 (UTC, YYYY-MM-DDTHH:MM:SS) and
# the guest mode $4, for at most $5 seconds; the console goes to $6. $7, if
# given, is added to the kernel command line.
vm_boot() {
  local kernel=$1 image=$2 base=$3 mode=$4 limit=$5 console=$6 extra=${7:-}
  timeout --kill-after=10 "$limit" qemu-system-x86_64 \
    -accel tcg -machine q35,hpet=off -cpu qemu64,vendor=GenuineIntel -smp 1 -m 256 \
    -rtc "base=$base,clock=vm" -nic none -nographic -no-reboot \
    -kernel "$kernel" -initrd "$image" \
    -append "console=ttyS0 clocksource=acpi_pm quiet loglevel=3 panic=-1 skewadj_vm=$mode $extra" \
    </dev/null >"$console" 2>&1
}
