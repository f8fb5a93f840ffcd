# Thin wrapper around CMake/Ninja. `make run` and `make test` are the whole set-up.
BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
FUZZ_DIR    ?= build-fuzz
SANITIZE_DIR ?= build-sanitize
CMAKE_FLAGS ?=
JOBS        ?= $(shell nproc)

.PHONY: all bootstrap configure build run test crash-soak sanitize bench fuzz screenshots translations package package-check \
	package-install-check format clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/src/app/quorvel $(ARGS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Migration passes killed at a step chosen by each seed, then recovered in fresh processes:
# `make crash-soak SEEDS=10000 [FIRST=1]` prints the seeds run and the files lost or duplicated;
# QUORVEL_CRASH_KEEP_WORK=1 keeps each seed's folders for a look.
SEEDS ?= 1000
FIRST ?= 1
crash-soak: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_crash_harness
	@$(BUILD_DIR)/tests/crash/quorvel_crash_harness soak --seeds $(SEEDS) --first $(FIRST)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (GCC's runtimes). The options
# also apply to the test listing run at build time, so a finding there fails the build.
sanitize: export ASAN_OPTIONS = halt_on_error=1:detect_leaks=1
sanitize: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
sanitize: bootstrap
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DQUORVEL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: bootstrap
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
		-DQUORVEL_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b $(BENCH_ARGS) || exit 1; done

fuzz:
	@scripts/bootstrap --fuzz
	@CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_FUZZERS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@echo "fuzzers in $(FUZZ_DIR)/fuzz; run e.g. $(FUZZ_DIR)/fuzz/archive_manifest_fuzzer -max_total_time=120"

# Every screen of the desktop application, in a light and a dark palette, as PNGs in
# $(BUILD_DIR)/screenshots: the real application under Xvfb in a throwaway home, without the
# session bus, so nothing of the user's is read or touched.
screenshots: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_screenshots
	@home=$$(mktemp -d) && trap 'rm -rf "$$home"' EXIT && \
		mkdir -p "$$home/Downloads" "$$home/.config" "$$home/.local/share" "$$home/.cache" "$$home/run" && \
		chmod 700 "$$home/run" && \
		env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$$home" XDG_CONFIG_HOME="$$home/.config" \
			XDG_DATA_HOME="$$home/.local/share" XDG_CACHE_HOME="$$home/.cache" XDG_RUNTIME_DIR="$$home/run" \
			DBUS_SESSION_BUS_ADDRESS="unix:path=$$home/no-bus" \
			xvfb-run -a -s "-screen 0 1280x800x24" \
			$(BUILD_DIR)/tools/screenshots/quorvel_screenshots "$(abspath $(BUILD_DIR))/screenshots"

# Brings translations/*.ts up to date with every text of src/ and tools/ (lupdate); the new entries
# are then translated (Qt Linguist, or in the file) until none is left unfinished, which a test checks.
translations: bootstrap
	@scripts/update-translations

# The Debian package, in $(BUILD_DIR)/package: only the program and the files it ships are built.
# `package-check` runs lintian, appstreamcli and desktop-file-validate on it; `package-install-check`
# installs it in a clean Debian 12 root, files a download there with the headless run, and removes it.
PACKAGE_DEB = $$(ls -t $(BUILD_DIR)/package/quorvel_*.deb | head -n 1)
package: configure
	@scripts/bootstrap --package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel quorvel_package_files
	@cd $(BUILD_DIR) && cpack -G DEB
	@echo "package: $(PACKAGE_DEB)"

package-check: package
	@scripts/package-check "$(PACKAGE_DEB)"

package-install-check: package
	@scripts/package-install-check "$(PACKAGE_DEB)"

format:
	@git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(FUZZ_DIR)
