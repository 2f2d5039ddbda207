# The two everyday commands: `make run` and `make test`. Each first installs what is missing.
JOBS := $(shell nproc)
CMAKE_CONFIGURE := cmake -G Ninja -S .
# The suites of the classes made for use across threads: what the ThreadSanitizer build runs.
TSAN_TESTS := ^(Bits|Event|Mutex|Thread|MessageLoop|Timer|RingBuffer|Socket|Tls|FontThreads|Video|DrawTreeThreads)

.PHONY: deps run test bench tsan clean

deps:
	bash scripts/install-deps.sh

run: deps
	$(CMAKE_CONFIGURE) -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release --target psalmlantern
	./build/release/platform/psalmlantern

test: deps
	$(CMAKE_CONFIGURE) -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPSALM_SANITIZE=ON
	cmake --build build/asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

bench: deps
	$(CMAKE_CONFIGURE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DPSALM_BENCH=ON
	cmake --build build/bench --target coreBench
	./build/bench/bench/coreBench

tsan: deps
	$(CMAKE_CONFIGURE) -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DPSALM_TSAN=ON
	cmake --build build/tsan
	cd build/tsan && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# libFuzzer needs clang; the fuzz build lives apart from the others and is not part of `make test`.
FUZZ_SECONDS ?= 300
# `make fuzz-json`, `make fuzz-xml`, `make fuzz-id3`: the parser of that format, seeded from fuzz/corpus/<format>/.
# The set-up script's fuzz list is the usual one plus clang, so it stands in for `deps`.
fuzz-%:
	bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ $(CMAKE_CONFIGURE) -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPSALM_FUZZ=ON
	cmake --build build/fuzz --target $*ParserFuzz
	mkdir -p build/fuzz/corpus-$*
	cp -n fuzz/corpus/$*/* build/fuzz/corpus-$*/
	./build/fuzz/fuzz/$*ParserFuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/$*.dict build/fuzz/corpus-$*

clean:
	rm -rf build
