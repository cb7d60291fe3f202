# make run   - install what is missing, build the game and its admin tool, start the game (window
#              with a display, headless otherwise)
# make test  - install what is missing, build, run the whole test suite
# make bench - build optimised and run the benchmarks (the backend's on SQLite and on a private
#              PostgreSQL cluster)
# make fuzz  - build the fuzz targets (clang, libFuzzer) and run each for FUZZ_SECONDS (600)
# make screenshots - the gallery: every screen and mode in every language, in build/<preset>/screenshots
# PRESET=asan builds with the sanitizers (what CI does).

PRESET ?= dev
BUILD   = build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: all deps configure build build-game run test bench fuzz screenshots clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the run needs: no tests, no benchmarks.
build-game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target robot-battle robot-battle-admin

run: build-game
	@tools/run-game.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# Each benchmark runs pinned to one core (BENCH_CPU) when taskset is there, and prints its goal
# beside its figure; the machine's load is printed first.
BENCH_CPU ?= 1
bench: PRESET = release
bench: build
	@uptime
	@pg=/tmp/rb-pg-bench-$$$$; \
	export RB_BENCH_POSTGRES="$$(PG_TEST_DURABLE=1 tools/pg-test-cluster.sh start $$pg)"; \
	pin=""; command -v taskset >/dev/null && pin="taskset -c $(BENCH_CPU)"; \
	for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && $$pin "$$b"; done; \
	tools/pg-test-cluster.sh stop $$pg; true

FUZZ_SECONDS ?= 600
fuzz: PRESET = fuzz
fuzz: configure
	@cmake --build $(BUILD) --target fuzz_all -j $(JOBS)
	@fuzz/run.sh $(FUZZ_SECONDS)

screenshots: build
	@JOBS=$(JOBS) tools/screenshots.sh $(BUILD) $(BUILD)/screenshots

clean:
	rm -rf build
