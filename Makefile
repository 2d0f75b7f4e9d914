# Quorvel Configurator: every target does its own set-up on a fresh Debian 12 machine.
BUILD   ?= build
GEN     ?= 1
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS    ?= $(shell nproc)

# Debian packages the build, the tests and the demo need.
PACKAGES := cmake ninja-build g++ pkg-config clang-format \
	qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins \
	libqt6svg6 libqt6sql6-sqlite libudev-dev libgl-dev fonts-dejavu-core socat qt6-translations-l10n
DEMO_PACKAGES := xvfb xauth xdotool imagemagick
# ... and the ones that make the Debian package and check it.
PACKAGE_PACKAGES := dpkg-dev file help2man man-db desktop-file-utils lintian
# ... and the ones the checked build needs (clang with its sanitizers and libFuzzer).
CHECKED_PACKAGES := clang libclang-rt-14-dev

# The checked build, in its own folder: everything built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer and the coverage libFuzzer steers by, the tests and the fuzz targets.
# It takes the portable link layer (QSerialPortInfo discovery, QSerialPort reading, no libudev),
# so the whole suite runs in that configuration here while `make test` keeps the default one.
CHECKED_BUILD ?= build-checked
FUZZ_SECONDS  ?= 60
# Stop at the first finding; leaks are reported, but not those of the system's libraries.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

# Installs those of the Debian packages $(1) that are missing.
install-missing = missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

.PHONY: deps demo-deps package-deps checked-deps build run demo test bench check-sanitize fuzz \
	package package-check format format-check clean

deps:
	@$(call install-missing,$(PACKAGES))

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/quorvel $(ARGS)

demo: build demo-deps
	tools/demo.sh $(BUILD) $(GEN)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -LE bench --output-on-failure -j $(JOBS)

bench: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -L bench --output-on-failure -V

$(CHECKED_BUILD)/build.ninja: CMakeLists.txt Makefile | deps checked-deps
	cmake -S . -B $(CHECKED_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_FUZZ=ON \
		-DQUORVEL_PORTABLE_LINK=ON -DCMAKE_CXX_COMPILER=clang++

# Every test again, in the checked build.
check-sanitize: $(CHECKED_BUILD)/build.ninja
	cmake --build $(CHECKED_BUILD) -j $(JOBS)
	cd $(CHECKED_BUILD) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) \
		ctest -LE bench --output-on-failure -j $(JOBS)

# Builds the fuzz targets and runs each for FUZZ_SECONDS on its seed corpus.
fuzz: $(CHECKED_BUILD)/build.ninja
	cmake --build $(CHECKED_BUILD) -j $(JOBS) --target fuzz_targets
	$(SANITIZER_ENV) fuzz/run.sh $(CHECKED_BUILD) $(FUZZ_SECONDS)

# The Debian package, in $(BUILD); configured again so that it finds the tools just installed.
package: deps package-deps $(BUILD)/build.ninja
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target package

# Installs the package on this machine, checks what it put there, and removes it again.
package-check: package
	SUDO=$(SUDO) packaging/check-package.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails on any tracked source that clang-format would change.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) $(CHECKED_BUILD)

demo-deps:
	@if [ -z "$$DISPLAY" ]; then $(call install-missing,$(DEMO_PACKAGES)); fi

package-deps:
	@$(call install-missing,$(PACKAGE_PACKAGES))

checked-deps:
	@$(call install-missing,$(CHECKED_PACKAGES))
