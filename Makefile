# The two everyday commands: `make run` starts the jukebox (on the demo install folder unless
# INSTALL=DIR is given), `make test` runs every test. Both install missing Debian packages
# first (as root; otherwise they print the apt-get line to run).
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
INSTALL ?=
ARGS ?=
PREFIX ?= /opt/vocari

.PHONY: all setup build install run test test-asan test-tsan bench bench-report clean check-layers check-format format soak random-keys

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The programs, the demo install folder (share/vocari/demo), desktop entry, icon, systemd user
# unit and man pages under PREFIX (default /opt/vocari).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

run: build
	./$(BUILD)/vocari --install-folder "$(if $(INSTALL),$(INSTALL),$(BUILD)/demo)" $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The layers hold: no platform header in the core, ports and backends apart, no folder cycle.
check-layers: setup
	python3 scripts/check_layers.py

# The C++ sources are formatted by .clang-format: check-format fails on any difference, format fixes it.
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')
check-format: setup
	clang-format --dry-run --Werror $(CXX_SOURCES)

format:
	clang-format -i $(CXX_SOURCES)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOCARI_SANITIZE=address,undefined -DVOCARI_DEMO_MEDIA=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The code shared with GStreamer's streaming threads (the DSP chain and its element, the pulled audio, the
# synthesiser, the remote's server threads, the microphone and the takes) under
# ThreadSanitizer. GLib's own synchronisation is invisible to it: see the suppressions file.
TSAN_BUILD ?= build-tsan
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOCARI_SANITIZE=thread -DVOCARI_DEMO_MEDIA=OFF
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target vocari_unit_tests vocari_integration_tests
	TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/integration/effects/tsan.supp \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS) -R '^(DspFilter|DspElementThreads|PulledAudio|FluidMidiThreads|RemoteApiThreads|WaveInThreads)\.'

# The headless program end to end for a while (scripts/soak.py, scripts/random_keys.py): the short
# forms CI runs. Long forms by hand: `scripts/soak.py --songs 500`, `scripts/random_keys.py --chords 20000`.
# The resident size climbs for the first few dozen songs (decoders loaded on first use): the short
# soak measures its second half with a wider margin; the long form is the leak test.
PYTHON ?= /usr/bin/python3 -B
soak: build
	$(PYTHON) scripts/soak.py --songs 50 --seconds 3 --warmup 0.5 --rss-tolerance-mib 24 --judge medians --build $(BUILD) --out $(BUILD)/soak

random-keys: build
	$(PYTHON) scripts/random_keys.py --chords 2000 --binary $(BUILD)/vocari --demo $(BUILD)/demo --out $(BUILD)/random-keys

bench: build
	cmake --build $(BUILD) --target vocari_bench -j$(JOBS)
	./$(BUILD)/bench/vocari_bench

# Every benchmark once, then bench/REPORT.md: each figure beside its target and a reference
# measured in the same run (soundstretch, zlib alone, the queries alone), as ratios.
bench-report: build
	cmake --build $(BUILD) --target vocari_bench -j$(JOBS)
	python3 scripts/bench_report.py --build $(BUILD) --out bench/REPORT.md

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
