# Set-up, build and tests on Debian 12. `make test` and `make run` install what is missing.

BUILD_DIR ?= build
# What the program needs to build and run; the package adds dpkg-dev.
PACKAGES := cmake ninja-build g++ libcap-dev libcap2-bin libsystemd-dev qt6-base-dev qt6-qpa-plugins libssl-dev
PACKAGING_PACKAGES := dpkg-dev
# What the test NTS server needs: chronyd's libraries (chronyd itself is unpacked from
# its package, never installed), openssl for its certificates, ss for its ports, and
# libfaketime for the servers that tell a wrong time with genuine keys.
NTS_SERVER_PACKAGES := openssl iproute2 libedit2 libgnutls30 libnettle8 libseccomp2 libcap2 faketime
# What the tests, the benchmarks and the package check add.
TEST_PACKAGES := libgtest-dev libbenchmark-dev util-linux tzdata adduser passwd dpkg-dev lintian \
                 desktop-file-utils appstream xvfb xauth xdotool weston qt6-wayland \
                 orca openbox at-spi2-core dbus python3 $(NTS_SERVER_PACKAGES)

# Tests, benchmarks and fuzzers are built only for the targets that use them. CI
# (CI set in the environment) builds with warnings as errors.
CMAKE_OPTIONS := $(if $(CI),-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
configure = cmake -S . -B $(1) -G Ninja $(CMAKE_OPTIONS)

# Root drops CAP_SYS_TIME from the bounding set, so nothing the suite starts can set the clock.
# Other users have no such capability to drop.
NO_CLOCK := $(shell [ "$$(id -u)" = 0 ] && echo "setpriv --bounding-set -sys_time")
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-packaging deps-test deps-fuzz deps-windows build build-tests test test-quick check-format \
        test-unprivileged test-sanitize test-thread-sanitize test-windows package-windows fuzz run bench bench-windows install uninstall package \
        screenshots clean

all: build

FUZZ_PACKAGES := clang libclang-rt-14-dev
# g++ builds the tests' resolver that Wine's lookups reach on Linux's side.
WINDOWS_PACKAGES := cmake ninja-build g++ g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 \
                    nsis osslsigncode xvfb xauth xdotool perl make python3 $(NTS_SERVER_PACKAGES)

# Installs, with apt-get, those of the packages given that are missing.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-packaging: deps
	$(call install_missing,$(PACKAGING_PACKAGES))

deps-test: deps
	$(call install_missing,$(TEST_PACKAGES))

deps-fuzz: deps-test
	$(call install_missing,$(FUZZ_PACKAGES))

# Windows gets the OpenSSL version Linux uses: libssl-dev is brought to the version
# whose source apt offers.
deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES) libssl-dev)
	@candidate=$$(apt-cache policy libssl-dev | sed -n 's/^ *Candidate: //p'); \
	if [ "$$candidate" != "$$(dpkg-query -W -f='$${Version}' libssl-dev)" ]; then \
	  echo "Bringing libssl-dev to $$candidate, the version the Windows build is made from"; \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq libssl-dev; \
	fi

# The program alone.
build: deps
	$(call configure,$(BUILD_DIR)) -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR)

# The program with its tests and benchmarks.
build-tests: deps-test
	$(call configure,$(BUILD_DIR)) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR)

test: build-tests
	cd $(BUILD_DIR) && $(NO_CLOCK) ctest --output-on-failure -j $$(nproc)

# Every C++ file in the style of .clang-format, by the clang-format of Debian 12 (14):
# another version formats some lines otherwise.
check-format:
	$(call install_missing,clang-format-14)
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run --Werror

# Every test but the package check, which needs lintian, Xvfb and AppStream.
test-quick: build-tests
	cd $(BUILD_DIR) && $(NO_CLOCK) ctest --output-on-failure -j $$(nproc) -LE package

# The test programs as an ordinary account (nobody), from a copy it can read: tests
# that need root must skip, never hang; those that need the run's servers skip too,
# since none are started for it. Switching accounts needs root.
test-unprivileged: build-tests
	@[ "$$(id -u)" = 0 ] || { echo "test-unprivileged switches to the account nobody: run it as root"; exit 1; }
	scratch=$$(bash -c '. tests/scratch.sh && scratch_folder') && chmod 755 $$scratch && mkdir $$scratch/home && chown nobody: $$scratch/home && \
	cp $(BUILD_DIR)/quorvel_tests $(BUILD_DIR)/quorvel_qt_tests $(BUILD_DIR)/quorvel_setter_tests \
	  $(BUILD_DIR)/libquorvel-tls.so $(BUILD_DIR)/quorvel-set-time $(BUILD_DIR)/quorvel-set-time-recording $$scratch/ && \
	for binary in quorvel_tests quorvel_qt_tests quorvel_setter_tests; do \
	  timeout 600 $(NO_CLOCK) setpriv --reuid=nobody --regid=nogroup --clear-groups \
	    env HOME=$$scratch/home QUORVEL_NO_TEST_SERVERS=1 \
	    sh -c 'exec "$$0" --gtest_brief=1' $$scratch/$$binary || { rm -rf $$scratch; exit 1; }; \
	done; rm -rf $$scratch

# The built clock setter gets the one right it needs, cap_sys_time, when we can give it,
# and then only its owner may start it; the window beside it holds nothing.
SETTER := $(BUILD_DIR)/quorvel-set-time
run: build
	@if [ "$$(id -u)" = 0 ]; then chmod 0700 $(SETTER) && setcap cap_sys_time+p $(SETTER); \
	elif command -v sudo >/dev/null && chmod 0700 $(SETTER) && sudo setcap cap_sys_time+p $(SETTER); then :; \
	else echo "Could not give $(SETTER) the capability cap_sys_time: syncing will be refused."; fi
	$(BUILD_DIR)/quorvel

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer (the
# package check aside: it tests the packaging, not the code).
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
test-sanitize: deps-test
	$(call configure,$(SANITIZE_DIR)) -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) --target quorvel quorvel-set-time quorvel-set-time-recording quorvel_tests \
	  quorvel_qt_tests quorvel_setter_tests
	cd $(SANITIZE_DIR) && UBSAN_OPTIONS=print_stacktrace=1 $(NO_CLOCK) ctest --output-on-failure -j $$(nproc) \
	  -LE package
	$(MAKE) test-thread-sanitize

# The tests of lists again under ThreadSanitizer: a list's exchanges and key exchanges
# run at once on threads of their own. Only those: it slows every test many times over.
THREAD_SANITIZE_DIR ?= build-thread-sanitize
THREAD_SANITIZE_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
THREAD_SANITIZE_TESTS := *ServerList*:*NtsList*:*PlainList*:*Majority*:*SyncRules*:*WebServer*
test-thread-sanitize: deps-test
	$(call configure,$(THREAD_SANITIZE_DIR)) -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="$(THREAD_SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(THREAD_SANITIZE_FLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$(THREAD_SANITIZE_FLAGS)"
	cmake --build $(THREAD_SANITIZE_DIR) --target quorvel_tests quorvel-tls quorvel-set-time-recording
	tests/nts_server.sh start $(THREAD_SANITIZE_DIR) && \
	  QUORVEL_NTS_SERVER_DIR=$$(cd $(THREAD_SANITIZE_DIR) && pwd)/nts-server TSAN_OPTIONS=halt_on_error=1 \
	  $(NO_CLOCK) $(THREAD_SANITIZE_DIR)/quorvel_tests --gtest_brief=1 --gtest_filter='$(THREAD_SANITIZE_TESTS)'; \
	  status=$$?; tests/nts_server.sh stop $(THREAD_SANITIZE_DIR); exit $$status

# Each libFuzzer harness for FUZZ_SECONDS, from the seeds in fuzz/corpus; what it
# finds stays in $(FUZZ_DIR)/corpus.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
fuzz: deps-fuzz
	$(call configure,$(FUZZ_DIR)) -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORVEL_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_DIR) --target fuzz_datagram fuzz_host fuzz_http fuzz_interval fuzz_nts_records fuzz_nts_reply \
	  fuzz_set_time_request
	for harness in datagram host http interval nts_records nts_reply set_time_request; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$harness && \
	  $(NO_CLOCK) $(FUZZ_DIR)/fuzz_$$harness -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$harness fuzz/corpus/$$harness || exit 1; \
	done

# The program, its installer and the tests cross-built for 64-bit Windows with
# mingw-w64, run under Wine (one Wine start per run, the zone test once per zone, the
# windows under a virtual X server, the installer in a throwaway Wine prefix), with
# CAP_SYS_TIME dropped like every test here.
WINDOWS_DIR ?= build-windows
# OpenSSL is built once per version and options, outside the build folder (~5 min).
configure-windows = openssl=$$(cmake/build-openssl-mingw.sh) && \
  $(call configure,$(WINDOWS_DIR)) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=ON \
  -DQUORVEL_OPENSSL_DIR=$$openssl
# The package is signed with a throwaway code-signing certificate, made in a folder of
# its own outside the build folder and gone after, and its signatures are checked.
test-windows: deps-windows
	$(configure-windows)
	signing=$$(mktemp -d) && trap 'rm -rf "$$signing"' EXIT && cmake/make-test-signing.sh "$$signing" && \
	  rm -f $(WINDOWS_DIR)/quorvel-*-setup.exe && \
	  SIGN_PKCS12=$$signing/code.p12 SIGN_PASSWORD_FILE=$$signing/password SIGN_TIMESTAMP_URL= \
	    cmake --build $(WINDOWS_DIR) --target quorvel_tests quorvel_win32_tests quorvel_setter_tests \
	      quorvel-set-time-recording package_windows && \
	  QUORVEL_SIGNING_CA=$$signing/ca.pem $(NO_CLOCK) cmake/run-windows-tests.sh $(WINDOWS_DIR)

# Start-up under Wine beside a bare Win32 dialog program, and the sizes of what ships.
bench-windows: deps-windows
	$(configure-windows)
	cmake --build $(WINDOWS_DIR) --target startup_probe_win32_floor startup_probe_win32_quorvel package_windows
	$(NO_CLOCK) bench/startup_windows.sh $(WINDOWS_DIR)

# The Windows installer, quorvel-<version>-setup.exe, in the Windows build folder;
# signed, the program and its TLS module and uninstaller with it, when given
# SIGN_PKCS12=FILE and SIGN_PASSWORD_FILE=FILE (and SIGN_TIMESTAMP_URL=URL), and made
# anew each time, since the certificate may have changed.
export SIGN_PKCS12 SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
package-windows: deps-windows
	$(configure-windows)
	rm -f $(WINDOWS_DIR)/quorvel-*-setup.exe
	cmake --build $(WINDOWS_DIR) --target package_windows

# The pictures of README, docs/ and the AppStream file, taken from the real program:
# the Qt window under Xvfb and the Win32 window under Wine, each with its About and
# History windows.
SCREENSHOT_PACKAGES := xvfb xauth xdotool openbox imagemagick
screenshots: build deps-windows
	$(call install_missing,$(SCREENSHOT_PACKAGES))
	$(configure-windows)
	cmake --build $(WINDOWS_DIR) --target quorvel
	$(NO_CLOCK) docs/screenshots.sh $(BUILD_DIR) $(WINDOWS_DIR) docs

# Installs under /usr/local (PREFIX=... to choose); as root the program gets cap_sys_time
# and only root and the system group quorvel may start it.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Takes back what `make install` put in place, from CMake's list of installed files.
uninstall:
	@[ -f $(BUILD_DIR)/install_manifest.txt ] || { echo "nothing installed from $(BUILD_DIR)"; exit 1; }
	xargs -d '\n' rm -f < $(BUILD_DIR)/install_manifest.txt

# The Debian package, quorvel_<version>_amd64.deb, in the build folder.
package: deps-packaging build
	cd $(BUILD_DIR) && cpack

bench: build-tests
	$(NO_CLOCK) $(BUILD_DIR)/bench_exchange
	$(NO_CLOCK) $(BUILD_DIR)/bench_startup
	$(NO_CLOCK) $(BUILD_DIR)/bench_accuracy
	tests/nts_server.sh start $(BUILD_DIR) && \
	  QUORVEL_NTS_SERVER_DIR=$$(cd $(BUILD_DIR) && pwd)/nts-server $(NO_CLOCK) $(BUILD_DIR)/bench_nts; \
	  status=$$?; tests/nts_server.sh stop $(BUILD_DIR); exit $$status
	$(NO_CLOCK) bench/web_time.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREAD_SANITIZE_DIR) $(FUZZ_DIR) $(WINDOWS_DIR)
