# The two everyday commands: `make run` and `make test`. Each first installs what is missing.
JOBS := $(shell nproc)
CMAKE_CONFIGURE := cmake -G Ninja -S .
# The suites of the classes made for use across threads: what the ThreadSanitizer build runs.
TSAN_TESTS := ^(Bits|Event|Mutex|Thread|MessageLoop|Timer|RingBuffer|Socket|Tls|Trace|AudioDoubleBufferUnit|AudioPlayerUnitSdl|MultiPlayer|Video|FontThreads|DrawTreeThreads|NodePool|Application|KeyboardTest|DisplayTest)
TSAN_PROGRAMS := coreTests guiTests mediaTests soundCardTests
TSAN_CONFIGURE := $(CMAKE_CONFIGURE) -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DPSALM_TSAN=ON -DPSALM_WERROR=ON
TSAN_BUILD := $(TSAN_CONFIGURE) -DPSALM_TSAN_SUITES='$(TSAN_TESTS)' \
	&& cmake --build build/tsan --target $(TSAN_PROGRAMS)
TSAN_RUN := cd build/tsan && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

.PHONY: deps run test asan-suites tsan-programs-aside check bench bench-media bench-startup bench-server tsan tsan-suites \
	clean

deps:
	bash scripts/install-deps.sh

run: deps
	$(CMAKE_CONFIGURE) -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release --target psalmlantern psalmlantern-demo-seed
	bash scripts/seed-demo.sh build/release/demo build/release/platform/psalmlantern-demo-seed
	XDG_DATA_HOME=$(CURDIR)/build/release/demo ./build/release/platform/psalmlantern

# The quick checks of the source itself: include layers and formatting, each with its own self-test.
check:
	python3 tests/scripts/checkLayersTest.py
	python3 scripts/check-layers
	bash scripts/check-format

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, then the thread suites under ThreadSanitizer.
# The thread suites' programs are built while the sanitized suites run: those leave the cores idle whenever they wait
# on their servers and programs.
test: deps check
	$(CMAKE_CONFIGURE) -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPSALM_SANITIZE=ON -DPSALM_WERROR=ON
	cmake --build build/asan
	$(MAKE) --no-print-directory -j2 asan-suites tsan-programs-aside
	$(TSAN_RUN)

asan-suites:
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# The build's output waits in a file, shown only if the build fails, so the suites' report beside it stays whole.
tsan-programs-aside:
	@mkdir -p build
	@($(TSAN_BUILD)) >build/tsan-build.log 2>&1 || { cat build/tsan-build.log; exit 1; }
	@echo "ThreadSanitizer programs built: build/tsan-build.log"

# Benchmark-only packages come with `install-deps.sh bench`, so `make run` and `make test` never fetch them.
bench:
	bash scripts/install-deps.sh bench
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DPSALM_BENCH=ON
	cmake --build build/bench --target coreBench
	./build/bench/bench/coreBench

# The audio chain's benchmark plays at the sound card's pace for minutes, so it runs on its own.
bench-media:
	bash scripts/install-deps.sh bench
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DPSALM_BENCH=ON
	cmake --build build/bench --target mediaBench
	./build/bench/bench/media/mediaBench

# Start to first frame of each window and idle CPU, from outside the program, on a virtual screen with the demo
# support folder (its settings show the output window on one screen).
bench-startup: deps
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DPSALM_BENCH=ON
	cmake --build build/bench --target psalmlantern psalmlantern-demo-seed startupBench minimalWindow
	bash scripts/seed-demo.sh build/bench/demo build/bench/platform/psalmlantern-demo-seed
	XDG_DATA_HOME=$(CURDIR)/build/bench/demo xvfb-run -a -s "-screen 0 1920x1080x24" \
	  ./build/bench/bench/startup/startupBench ./build/bench/platform/psalmlantern \
	  ./build/bench/bench/startup/minimalWindow 10 30

# The server mode under wrk beside nginx and bare SQLite, at church scale unless SERVER_SCALE says otherwise (0.1 is
# a tenth). Needs the benchmark packages and takes about 20 minutes, 10 of them the mixed run and 5 the kills.
SERVER_SCALE ?= 1
bench-server: deps
	bash scripts/install-deps.sh bench
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DPSALM_BENCH=ON
	cmake --build build/bench --target psalmlantern serverSeed rawCommit clientSignIn
	bash bench/server/benchServer.sh build/bench $(SERVER_SCALE)
	bash bench/server/largeBodies.sh build/bench
	bash bench/server/crashSafety.sh build/bench

tsan: deps
	$(TSAN_CONFIGURE) -DPSALM_TSAN_SUITES=
	cmake --build build/tsan
	$(TSAN_RUN)

# The part of `make tsan` that `make test` runs: only the programs that hold the thread suites are built, each from
# the sources that hold them.
tsan-suites:
	$(TSAN_BUILD)
	$(TSAN_RUN)

# libFuzzer needs clang; the fuzz build lives apart from the others and is not part of `make test`.
FUZZ_SECONDS ?= 300
# `make fuzz-json`, `make fuzz-xml`, `make fuzz-id3`, `make fuzz-http`, `make fuzz-smtp`, `make fuzz-server`: the
# reader of that input, fuzz/<name>...Fuzz.cpp, seeded from fuzz/corpus/<name>/ with the tokens of fuzz/<name>.dict.
# The set-up script's fuzz list is the usual one plus clang, so it stands in for `deps`.
fuzz_target = $(notdir $(basename $(wildcard fuzz/$(1)[A-Z]*Fuzz.cpp)))
# The socket targets and the server trace every refused message; their standard error is closed (libFuzzer keeps its own).
FUZZ_OPTIONS_http := -close_fd_mask=2
FUZZ_OPTIONS_smtp := -close_fd_mask=2
FUZZ_OPTIONS_server := -close_fd_mask=2
fuzz-%:
	bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ $(CMAKE_CONFIGURE) -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPSALM_FUZZ=ON
	cmake --build build/fuzz --target $(call fuzz_target,$*)
	mkdir -p build/fuzz/corpus-$*
	cp -n fuzz/corpus/$*/* build/fuzz/corpus-$*/
	./build/fuzz/fuzz/$(call fuzz_target,$*) -max_total_time=$(FUZZ_SECONDS) $(FUZZ_OPTIONS_$*) -dict=fuzz/$*.dict \
		build/fuzz/corpus-$*

clean:
	rm -rf build
