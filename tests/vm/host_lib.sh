# Host side of the virtual-machine runs: tools, kernel, static programs,
# initramfs and the boot itself. Sourced by vm_test.sh and bench/vm/run.sh.
# Nothing here runs skewadj: it runs only inside the guest. VM_ARCH picks
# the guest: amd64 (the default: q35, the MC146818), arm64 (QEMU's virt
# board, its PL031) or armhf (the vexpress-a9 board with a DS1338 on I2C
# beside its PL031).
VM_ARCH=${VM_ARCH:-amd64}

# shellcheck source=../support/needs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/needs.sh"

vm_note() { printf 'vm: %s\n' "$*" >&2; }

# The path of the guests' kernel: Debian's cloud kernel, which make test-deps
# fetches. Prints nothing when it is not there.
vm_kernel() {
  local tree
  tree=$(fetched "$(vm_kernel_package)") || return 0
  find "$tree/boot" -maxdepth 1 -name 'vmlinuz-*' 2>/dev/null | sort | tail -n 1
}

# The kernel's package, as make test-deps fetches it, for the guest.
vm_kernel_package() {
  case $VM_ARCH in
    amd64) echo linux-image-cloud-amd64 ;;
    arm64) echo linux-image-cloud-arm64_arm64 ;;
    armhf) echo linux-image-armmp_armhf ;;
  esac
}

# The guest's static busybox: this machine's for its own architecture, the
# fetched one for another.
vm_busybox() {
  local tree
  case $VM_ARCH in
    amd64) echo /bin/busybox ;;
    *) tree=$(fetched "busybox-static_$VM_ARCH") && [ -x "$tree/bin/busybox" ] && echo "$tree/bin/busybox" ;;
  esac
}

# The folder of the guest's static skewadj, and its cmake preset.
vm_static_build() { [ "$VM_ARCH" = amd64 ] && echo build-static || echo "build-static-$VM_ARCH"; }

# Prints the first package a guest's boot lacks (QEMU, a static busybox for
# the guest's shell, the kernel, the cross compiler), or nothing.
vm_missing_package() {
  case $VM_ARCH in
    amd64)
      if ! command -v qemu-system-x86_64 >/dev/null; then echo qemu-system-x86
      elif ! installed busybox-static; then echo busybox-static
      elif [ -z "$(vm_kernel)" ]; then echo linux-image-cloud-amd64
      fi ;;
    arm64 | armhf)
      if ! command -v qemu-system-aarch64 >/dev/null || ! command -v qemu-system-arm >/dev/null; then echo qemu-system-arm
      elif ! command -v "$(vm_cross_prefix)g++" >/dev/null; then echo "g++-$(vm_cross_prefix | sed 's/-$//')"
      elif [ -z "$(vm_busybox)" ]; then echo "busybox-static:$VM_ARCH"
      elif [ -z "$(vm_kernel)" ]; then vm_kernel_package | tr _ :
      fi ;;
  esac
}

# The cross compilers' prefix for the guest's architecture.
vm_cross_prefix() {
  case $VM_ARCH in
    arm64) echo aarch64-linux-gnu- ;;
    armhf) echo arm-linux-gnueabihf- ;;
  esac
}

# Builds the static skewadj and skewadj-status (build-static) and the
# measuring aid; prints nothing. The aid goes to $2.
vm_build_programs() {
  local src=$1 probe=$2 build compiler seconds=rtcprobe_seconds_driver.cpp
  build=$(vm_static_build)
  compiler=${CXX:-c++}
  if [ "$VM_ARCH" = amd64 ]; then
    seconds=rtcprobe_seconds_cmos.cpp
  else
    compiler=$(vm_cross_prefix)g++
  fi
  (cd "$src" && cmake --preset "${build#build-}" >/dev/null &&
    cmake --build "$build" --target skewadj skewadj-status -j4 >/dev/null) ||
    { vm_note "the static skewadj for $VM_ARCH did not build"; return 1; }
  "$compiler" -std=c++20 -O2 -static -Wall -Wextra -Werror -o "$probe" "$src/tests/vm/rtcprobe.cpp" \
    "$src/tests/vm/$seconds" || { vm_note "rtcprobe did not build"; return 1; }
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
  local src=$1 root=$2 probe=$3 image=$4 applet build
  build=$(vm_static_build)
  mkdir -p "$root"/{bin,sbin,etc,proc,sys,dev,tmp,guest,root}
  cp "$(vm_busybox)" "$root/bin/busybox"
  # another architecture's busybox does not run here: the applets are this
  # machine's busybox's, of the same Debian package
  for applet in $(/bin/busybox --list); do
    [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
  done
  cp "$src/$build/skewadj" "$root/bin/skewadj"
  cp "$src/$build/skewadj-status" "$root/bin/skewadj-status"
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
  local kernel=$1 image=$2 base=$3 mode=$4 limit=$5 console=$6 extra=${7:-} board rtc_clock=vm
  local append="quiet loglevel=3 panic=-1 skewadj_vm=$mode $extra"
  case $VM_ARCH in
    amd64) board=(qemu-system-x86_64 -machine q35,hpet=off -cpu qemu64,vendor=GenuineIntel
      -append "console=ttyS0 clocksource=acpi_pm $append") ;;
    arm64) board=(qemu-system-aarch64 -machine virt -cpu cortex-a57 -append "console=ttyAMA0 $append") ;;
    # the board's I2C bus holds a DS1338 at 0x68; the guest makes it /dev/rtc1
    # QEMU 7.2's DS1338 reads the time on the RTC's clock and takes a write
    # against the host's: with the RTC on the guest's clock, writes landed
    # whole seconds off in slow boots (as long as the guest's clock lagged)
    armhf) board=(qemu-system-arm -machine vexpress-a9 -dtb "$(vm_armhf_dtb)" -device ds1338,address=0x68
      -audiodev none,id=silent -append "console=ttyAMA0 $append")
      rtc_clock=host ;;
  esac
  timeout --kill-after=10 "$limit" "${board[@]}" \
    -accel tcg -smp 1 -m 256 \
    -rtc "base=$base,clock=$rtc_clock" -nic none -nographic -no-reboot \
    -kernel "$kernel" -initrd "$image" \
    </dev/null >"$console" 2>&1
}

# The vexpress-a9 board's device tree, from the armmp kernel's package.
vm_armhf_dtb() {
  find "$(fetched linux-image-armmp_armhf)/usr/lib" -name vexpress-v2p-ca9.dtb | head -n 1
}

# Puts the armhf kernel's I2C bus driver into the guest tree $1, at
# /lib/modules-guest, for the guest's /init to load.
vm_add_i2c_module() {
  local module
  module=$(find "$(fetched linux-image-armmp_armhf)/lib/modules" -name i2c-versatile.ko | head -n 1)
  [ -n "$module" ] || { vm_note "the armmp kernel has no i2c-versatile module"; return 1; }
  mkdir -p "$1/lib/modules-guest"
  cp "$module" "$1/lib/modules-guest/"
}

# The Debian packages of another architecture whose libraries and programs
# the guest gets (make test-deps fetches them): what the package's programs
# link to, and setpriv with its library, as a Debian system has them.
VM_USERLAND=(libc6 libgcc-s1 libstdc++6 libcap-ng0 util-linux)

# Prints the first of them not fetched, as PACKAGE:ARCH, or nothing.
vm_missing_userland() {
  local package
  for package in "${VM_USERLAND[@]}"; do
    fetched "${package}_$VM_ARCH" >/dev/null || { echo "$package:$VM_ARCH"; return; }
  done
}

# Copies their shared libraries (the character sets' modules left out) and
# setpriv into the guest tree $1, at their Debian paths.
vm_add_debian_userland() {
  local root=$1 package tree
  [ -z "$(vm_missing_userland)" ] || return 1
  for package in "${VM_USERLAND[@]}"; do
    tree=$(fetched "${package}_$VM_ARCH")
    (cd "$tree" && find lib usr/lib -name '*.so*' ! -path '*/gconv/*' 2>/dev/null | tar -c -T - -f -) | tar -x -C "$root"
  done
  mkdir -p "$root/usr/bin"
  cp "$(fetched "util-linux_$VM_ARCH")/usr/bin/setpriv" "$root/usr/bin/setpriv"
}

# Builds the Debian package for the guest's architecture from a copy of the
# tree with the cross compilers, its tests left to the native build
# (tests/dist/package.sh); leaves $2/skewadj.deb linked to it.
vm_build_package() {
  local src=$1 out=$2
  mkdir -p "$out/skewadj"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh | tar -c --null -T - -f -) |
    tar -x -C "$out/skewadj"
  if ! (cd "$out/skewadj" && DEB_BUILD_OPTIONS="nocheck parallel=4" \
    dpkg-buildpackage -a "$VM_ARCH" -Pnocheck -b -us -uc) >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log" >&2
    vm_note "the $VM_ARCH package did not build"
    return 1
  fi
  ln -s "$(ls "$out"/skewadj_*_"$VM_ARCH".deb)" "$out/skewadj.deb"
}
