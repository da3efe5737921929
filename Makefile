# The two commands of the README: `make run` and `make test`.
.PHONY: run test deps debug player asan tsan fuzz bench format format-check

JOBS ?= $(shell nproc)

deps:
	@scripts/deps.sh

debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

# What a player runs is optimised, as the speed figures are measured; the
# tests keep the debug build.
player: deps
	cmake --preset run >/dev/null
	cmake --build --preset run -j $(JOBS)

# Arguments for the client: make run ARGS="--window 1280x720"
run: player
	scripts/run.sh $(ARGS)

test: debug
	ctest --preset debug

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@echo "benchmarks are in build/release/tests/bench/"

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
