# The two commands of the README: `make demo` and `make test`.
# Everything they start runs without the right to set the time, so no bug can
# move the clock of the machine they run on.
NOSETTIME := setpriv --bounding-set -sys_time
JOBS := $(shell nproc)
BUILD_PACKAGES := build-essential cmake libgtest-dev libbenchmark-dev clang libclang-rt-14-dev util-linux lld strace
# The checks of the manual pages and the systemd units.
BUILD_PACKAGES += mandoc man-db systemd
LINT_PACKAGES := clang-tidy cppcheck
# Everything else a test needs, installed before any test starts (make
# test-deps): no test installs a package itself, and one whose tool is missing
# fails. Add a test's package here, as GROUP:PACKAGE, GROUP being the name
# SKEWADJ_TEST_SKIP gives its tests (tests/support/needs.sh): a group skipped
# is not installed either.
TEST_PACKAGES := dos:dosbox vm:qemu-system-x86 vm:busybox-static vm:e2fsprogs strace:strace terminal:tmux \
	python3:python3 dos:python3 dos:unzip svg:librsvg2-bin package:dpkg-dev package:debhelper package:lintian
# The ARM guests (QEMU's arm64 virt board and a 32-bit board with an I2C
# RTC) and the cross compilers of their static programs and of the arm64
# package.
TEST_PACKAGES += arm:qemu-system-arm arm:g++-aarch64-linux-gnu arm:g++-arm-linux-gnueabihf
# Downloaded, never installed, and unpacked into SKEWADJ_TEST_DEPS/NAME for
# the tests to read: the virtual machines' kernel, promtool. GROUP:PACKAGE:ARCH
# is another architecture's, unpacked into SKEWADJ_TEST_DEPS/PACKAGE_ARCH: the
# ARM guests' kernels and busybox.
TEST_FETCHES := vm:linux-image-cloud-amd64 promtool:prometheus
TEST_FETCHES += arm:linux-image-cloud-arm64:arm64 arm:busybox-static:arm64 \
	arm:linux-image-armmp:armhf arm:busybox-static:armhf \
	arm:libc6:arm64 arm:libgcc-s1:arm64 arm:libstdc++6:arm64 arm:libcap-ng0:arm64 arm:util-linux:arm64
export SKEWADJ_TEST_DEPS := $(CURDIR)/build-test-deps
comma := ,

.PHONY: all build deps test-deps test test-unit test-sanitize packager-builds lint demo bench fuzz package clean dos dos-release

all: build

deps:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)

# Every package of every list above in one step.
test-deps:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES) $(LINT_PACKAGES) $(TEST_PACKAGES) --fetch $(SKEWADJ_TEST_DEPS) $(TEST_FETCHES)

build: deps
	cmake --preset default >/dev/null
	cmake --build build -j$(JOBS)

# SKEWADJ.COM for DOS, in build-dos/.
dos: deps
	$(MAKE) -f dos/build.mk -j$(JOBS)

# What a DOS user downloads, build-dos/SKEWADJ.ZIP: SKEWADJ.COM, ERRTO.COM,
# README.TXT and LICENSE.TXT, the same bytes from the same tree.
dos-release: deps
	@scripts/ensure-packages.sh python3
	$(MAKE) -f dos/build.mk -j$(JOBS) release

# The sanitizer suite comes last, so that its summary closes the output.
test: test-deps build dos dos-release
	$(MAKE) --no-print-directory lint
	cd build && $(NOSETTIME) ctest --output-on-failure -j$(JOBS)
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/package.sh
	$(if $(findstring $(comma)arm$(comma),$(comma)$(SKEWADJ_TEST_SKIP)$(comma)),,JOBS=$(JOBS) ARCH=arm64 $(NOSETTIME) bash tests/dist/package.sh)
	$(MAKE) --no-print-directory packager-builds
	cmake --preset sanitize >/dev/null
	cmake --build build-sanitize -j$(JOBS)
	$(NOSETTIME) bash tests/fuzz/run.sh
	cd build-sanitize && $(NOSETTIME) ctest --output-on-failure -j$(JOBS) -LE vm

# GCC and clang, plain Release and with the distribution's hardening flags,
# without -Werror, as a packager builds.
packager-builds: test-deps
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/packager_builds.sh

# clang-tidy (checks in .clang-tidy) and cppcheck; any finding fails.
lint: deps
	@scripts/ensure-packages.sh $(LINT_PACKAGES)
	JOBS=$(JOBS) $(NOSETTIME) bash scripts/lint.sh

# Every fuzz target for FUZZ_SECONDS each (default 60).
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) $(NOSETTIME) bash tests/fuzz/run.sh

# The Debian package, built from a copy of the tree and checked from a
# scratch root; never installed here. ARCH=arm64 builds the arm64 one with
# the cross compilers.
package: test-deps
	JOBS=$(JOBS) ARCH=$(ARCH) $(NOSETTIME) bash tests/dist/package.sh

demo: build
	$(NOSETTIME) bash demo/run.sh

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build-bench -j$(JOBS)
	$(NOSETTIME) bash bench/run.sh

clean:
	rm -rf build build-sanitize build-fuzz build-bench build-static build-dos
