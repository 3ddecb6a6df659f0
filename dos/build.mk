# The DOS build: SKEWADJ.COM from the same sources as the Linux build, with
# the DOS platform files in place of the POSIX ones. Run from the top folder:
# make -f dos/build.mk (or make dos).
#
# The compiler sees only the headers in dos/include, and nothing but this
# build's own objects is linked, so a hosted header, a heap call or a C
# library routine in the system's code stops the build.

OUT := build-dos
CXX_DOS := clang++
LD_DOS := ld.lld

DOS_FLAGS := -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdinc -nostdinc++ \
  -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-math-errno \
  -fno-threadsafe-statics -ffunction-sections -fdata-sections -Os -Wall -Wextra -Werror \
  -isystem dos/include -include dos/system_guard.h -Isrc

# Every source but those of other platforms; of the machine backends, the
# PC's own alone.
SOURCES := $(filter-out %_posix.cpp, $(wildcard src/*/*.cpp)) $(wildcard src/machine/dos/*.cpp)
OBJECTS := $(patsubst src/%.cpp,$(OUT)/%.o,$(SOURCES))
START := $(OUT)/runtime/dos_start.o

.PHONY: all release
all: $(OUT)/SKEWADJ.COM $(OUT)/ERRTO.COM $(OUT)/REQLOG.COM

# What a DOS user downloads: the two programs, README.TXT and the licence.
release: $(OUT)/SKEWADJ.ZIP

$(OUT)/%.o: src/%.cpp dos/build.mk dos/system_guard.h $(wildcard dos/include/*)
	@mkdir -p $(dir $@)
	$(CXX_DOS) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/helpers/%.o: dos/%.cpp dos/child_run.h dos/build.mk dos/system_guard.h $(wildcard dos/include/*)
	@mkdir -p $(dir $@)
	$(CXX_DOS) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/tests/%.o: tests/dos/%.cpp dos/child_run.h dos/build.mk dos/system_guard.h $(wildcard dos/include/*)
	@mkdir -p $(dir $@)
	$(CXX_DOS) $(DOS_FLAGS) -Idos -MMD -MP -c $< -o $@

$(START): src/runtime/dos_start.S dos/build.mk
	@mkdir -p $(dir $@)
	$(CXX_DOS) -m16 -march=i386 -c $< -o $@

# The link tells the segment's use, and what is left of it.
$(OUT)/SKEWADJ.COM: $(START) $(OBJECTS) dos/link.ld dos/link_com.sh
	@bash dos/link_com.sh $(LD_DOS) $@ $(START) $(OBJECTS)

# Runs a program with its standard error in a file; shipped, and used by the
# tests.
$(OUT)/ERRTO.COM: $(START) $(OUT)/helpers/errto.o dos/link.ld
	$(LD_DOS) -m elf_i386 -T dos/link.ld --no-pie --gc-sections --oformat=binary $(START) $(OUT)/helpers/errto.o -o $@

# The same bytes from the same tree: every file dated at the release's date.
$(OUT)/SKEWADJ.ZIP: $(OUT)/SKEWADJ.COM $(OUT)/ERRTO.COM dos/README.TXT LICENSE NEWS dos/make_release.py
	python3 dos/make_release.py $@ NEWS $(OUT)/SKEWADJ.COM $(OUT)/ERRTO.COM dos/README.TXT LICENSE

# The test's helper: runs a program and notes its clock requests.
$(OUT)/tests/reqlog_hooks.o: tests/dos/reqlog_hooks.S dos/build.mk
	@mkdir -p $(dir $@)
	$(CXX_DOS) -m16 -march=i386 -c $< -o $@

$(OUT)/REQLOG.COM: $(START) $(OUT)/tests/reqlog.o $(OUT)/tests/reqlog_hooks.o dos/link.ld
	$(LD_DOS) -m elf_i386 -T dos/link.ld --no-pie --gc-sections --oformat=binary $(START) $(OUT)/tests/reqlog.o \
	  $(OUT)/tests/reqlog_hooks.o -o $@

-include $(OBJECTS:.o=.d) $(OUT)/helpers/errto.d $(OUT)/tests/reqlog.d

# A source of one's own, compiled and linked as the program's are, with only
# the start-up and the block copies beside it: make -f dos/build.mk probe
# PROBE=file.cpp. The guard's test shows with it what the build refuses.
.PHONY: probe
probe: $(START) $(OUT)/runtime/dos_memory.o
	@mkdir -p $(OUT)/probe
	$(CXX_DOS) $(DOS_FLAGS) -c $(PROBE) -o $(OUT)/probe/probe.o
	$(LD_DOS) -m elf_i386 -T dos/link.ld --no-pie --gc-sections --oformat=binary $(START) \
	  $(OUT)/runtime/dos_memory.o $(OUT)/probe/probe.o -o $(OUT)/probe/PROBE.COM
