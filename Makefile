# The two commands of the README: `make demo` and `make test`.
# Everything they start runs without the right to set the time, so no bug can
# move the clock of the machine they run on.
NOSETTIME := setpriv --bounding-set -sys_time
JOBS := $(shell nproc)
BUILD_PACKAGES := build-essential cmake libgtest-dev libbenchmark-dev clang libclang-rt-14-dev util-linux
# The checks of the manual pages and the systemd units.
BUILD_PACKAGES += mandoc man-db systemd

.PHONY: all build deps test test-unit test-sanitize demo bench clean

all: build

deps:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)

build: deps
	cmake --preset default >/dev/null
	cmake --build build -j$(JOBS)

test: build
	cd build && $(NOSETTIME) ctest --output-on-failure -j$(JOBS)
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/package.sh
	cmake --preset sanitize >/dev/null
	cmake --build build-sanitize -j$(JOBS)
	$(NOSETTIME) bash tests/fuzz/run.sh
	cd build-sanitize && $(NOSETTIME) ctest --output-on-failure -j$(JOBS) -LE vm

# The Debian package, built from a copy of the tree and checked from a
# scratch root; never installed here.
.PHONY: package
package: deps
	JOBS=$(JOBS) $(NOSETTIME) bash tests/dist/package.sh

demo: build
	$(NOSETTIME) bash demo/run.sh

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build-bench -j$(JOBS)
	$(NOSETTIME) bash bench/run.sh

clean:
	rm -rf build build-sanitize build-fuzz build-bench build-static
