# Set-up, build and tests on Debian 12. `make test` and `make run` install what is missing.

BUILD_DIR ?= build
PACKAGES := cmake ninja-build g++ libgtest-dev libbenchmark-dev libcap-dev libcap2-bin util-linux qt6-base-dev \
            dpkg-dev lintian desktop-file-utils appstream xvfb xauth xdotool

# Root drops CAP_SYS_TIME from the bounding set, so nothing the suite starts can set the clock.
# Other users have no such capability to drop.
NO_CLOCK := $(shell [ "$$(id -u)" = 0 ] && echo "setpriv --bounding-set -sys_time")
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build test run bench install package clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && $(NO_CLOCK) ctest --output-on-failure -j $$(nproc)

# The built program gets the one right it needs, cap_sys_time, when we can give it;
# the window raises it only around the clock change.
run: build
	@if [ "$$(id -u)" = 0 ]; then setcap cap_sys_time+p $(BUILD_DIR)/quorvel; \
	elif command -v sudo >/dev/null && sudo setcap cap_sys_time+p $(BUILD_DIR)/quorvel; then :; \
	else echo "Could not give $(BUILD_DIR)/quorvel the capability cap_sys_time: syncing will be refused."; fi
	$(BUILD_DIR)/quorvel

# Installs under /usr/local (PREFIX=... to choose); as root the program gets cap_sys_time.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, quorvel_<version>_amd64.deb, in the build folder.
package: build
	cd $(BUILD_DIR) && cpack

bench: build
	$(NO_CLOCK) $(BUILD_DIR)/bench_exchange
	$(NO_CLOCK) $(BUILD_DIR)/bench_startup

clean:
	rm -rf $(BUILD_DIR)
