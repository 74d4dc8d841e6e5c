# The two everyday commands: `make run` and `make test`. Both install what is missing first.
# `make run` builds the program alone; `make test` builds everything (tests, benchmarks, tools)
# and runs the suite, then the build without the window in $(CORE_BUILD_DIR) and its tests.
# `make check` is the quick inner loop: the suite without the tests labelled slow.
# CMAKE_FLAGS passes options to CMake, e.g. -DCLIPWEND_WERROR=ON.
BUILD_DIR ?= build
CORE_BUILD_DIR ?= build-core
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup configure build run test check core-test bench clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) --target clipwend -j $(JOBS)
	$(BUILD_DIR)/clipwend

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory core-test

check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE slow

# The core and the command line built without Qt's widget, GUI and D-Bus modules (CLIPWEND_GUI=OFF),
# which proves that they need none, and their tests. Only the build differs from the full one, so
# the slow tests, which drive the same core, are left to the full build.
core-test: setup
	@cmake -S . -B $(CORE_BUILD_DIR) $(CMAKE_FLAGS) -DCLIPWEND_GUI=OFF >/dev/null
	@cmake --build $(CORE_BUILD_DIR) -j $(JOBS)
	cd $(CORE_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE slow

bench: build
	@scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(CORE_BUILD_DIR)

# `make sanitize` builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own and runs the whole suite there. A finding, leaks included, stops the program
# that met it; the built program and the fake converter started by tests inherit the options.
SANITIZE_DIR ?= build-sanitize
SANITIZE_CXXFLAGS ?= -fsanitize=address,undefined -fno-omit-frame-pointer \
  -fno-sanitize-recover=undefined
SANITIZE_ENV ?= ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

.PHONY: sanitize
sanitize: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

# `make install PREFIX=...` puts Clipwend below PREFIX (DESTDIR is honoured); `make package`
# builds the Debian package into $(BUILD_DIR)/packages/.
PREFIX ?= /usr/local
.PHONY: install package

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The package's program is built apart, in $(PACKAGE_BUILD_DIR), with the flags Debian builds its
# own packages with (dpkg-buildflags, every hardening feature on, as a package's rules ask with
# DEB_BUILD_MAINT_OPTIONS), so it gets stack protection, fortified functions, and read-only
# relocations bound at start-up. CMake reads no CPPFLAGS, so they join the compiler's flags.
PACKAGE_BUILD_DIR ?= $(BUILD_DIR)/package-build

package: setup
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all && \
	  cmake -S . -B $(PACKAGE_BUILD_DIR) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS)
	cd $(PACKAGE_BUILD_DIR) && cpack -B $(abspath $(BUILD_DIR))/packages

# `make fuzz` builds the fuzz targets of the AVI and MP4 readers with clang in build-fuzz/ and
# runs each for FUZZ_SECONDS (see scripts/fuzz.sh and the README's "Fuzzing").
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz:
	@scripts/setup.sh fuzz
	@scripts/fuzz.sh $(FUZZ_SECONDS) build-fuzz
