# The two commands of the README: `make demo` and `make test`.
# Everything they start runs without the right to set the time, so no bug can
# move the clock of the machine they run on.
NOSETTIME := setpriv --bounding-set -sys_time
JOBS := $(shell nproc)
BUILD_PACKAGES := build-essential cmake libgtest-dev libbenchmark-dev clang libclang-rt-14-dev util-linux lld
# The checks of the manual pages and the systemd units.
BUILD_PACKAGES += mandoc man-db systemd
LINT_PACKAGES := clang-tidy cppcheck
# The drift fit's test renders the history's picture with rsvg-convert
# (GROUP:PACKAGE, as tests/support/needs.sh names a group of tests).
TEST_PACKAGES += svg:librsvg2-bin

.PHONY: all build deps test test-unit test-sanitize packager-builds lint demo bench fuzz package clean dos

all: build

deps:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)

build: deps
	cmake --preset default >/dev/null
	cmake --build build -j$(JOBS)

# SKEWADJ.COM for DOS, in build-dos/.
dos: deps
	$(MAKE) -f dos/build.mk -j$(JOBS)

# The sanitizer suite comes last, so that its summary closes the output.
test: build dos
	$(MAKE) --no-print-directory lint
	cd build && $(NOSETTIME) ctest --output-on-failure -j$(JOBS)
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/package.sh
	$(MAKE) --no-print-directory packager-builds
	cmake --preset sanitize >/dev/null
	cmake --build build-sanitize -j$(JOBS)
	$(NOSETTIME) bash tests/fuzz/run.sh
	cd build-sanitize && $(NOSETTIME) ctest --output-on-failure -j$(JOBS) -LE vm

# GCC and clang, plain Release and with the distribution's hardening flags,
# without -Werror, as a packager builds.
packager-builds: deps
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
# scratch root; never installed here.
package: deps
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/package.sh

demo: build
	$(NOSETTIME) bash demo/run.sh

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build-bench -j$(JOBS)
	$(NOSETTIME) bash bench/run.sh

clean:
	rm -rf build build-sanitize build-fuzz build-bench build-static build-dos
