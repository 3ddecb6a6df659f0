# Host side of the virtual-machine runs: tools, kernel, static programs,
# initramfs and the boot itself. Sourced by vm_test.sh and bench/vm/run.sh.
# Nothing here runs skewadj: it runs only inside the guest.

VM_PACKAGES=(qemu-system-x86 busybox-static)

vm_note() { printf 'vm: %s\n' "$*" >&2; }

# Installs QEMU and a static busybox when missing. Returns 1 when they cannot
# be had.
vm_ensure_tools() {
  local src=$1
  if command -v qemu-system-x86_64 >/dev/null && [ -x /bin/busybox ] &&
     file -L /bin/busybox 2>/dev/null | grep -q 'statically linked'; then
    return 0
  fi
  bash "$src/scripts/ensure-packages.sh" "${VM_PACKAGES[@]}" >&2 || return 1
  command -v qemu-system-x86_64 >/dev/null && [ -x /bin/busybox ]
}

# Prints the path of the cloud kernel of Debian's current
# linux-image-cloud-amd64, fetching it into the cache directory when needed.
vm_fetch_kernel() {
  local cache=$1 package
  package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')
  if [ -z "$package" ]; then
    apt-get update -qq >&2 || return 1
    package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')
  fi
  [ -n "$package" ] || { vm_note "no package linux-image-cloud-amd64 known to apt"; return 1; }
  mkdir -p "$cache"
  local kernel="$cache/$package.vmlinuz"
  if [ ! -s "$kernel" ]; then
    local fetch
    fetch=$(mktemp -d)
    chmod 755 "$fetch"
    vm_note "fetching $package"
    (cd "$fetch" && apt-get download -q "$package" >/dev/null 2>&1) || { rm -rf "$fetch"; return 1; }
    (cd "$fetch" && dpkg-deb --fsys-tarfile ./*.deb | tar -x --wildcards './boot/vmlinuz-*') || { rm -rf "$fetch"; return 1; }
    mv "$fetch"/boot/vmlinuz-* "$kernel.part" && mv "$kernel.part" "$kernel"
    rm -rf "$fetch"
  fi
  printf '%s\n' "$kernel"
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
