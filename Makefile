# The commands a newcomer needs. Each installs what is missing first.
#   make run   build the launcher and start it
#   make test  build and run every test (also under AddressSanitizer and UBSan,
#              and the race tests under ThreadSanitizer)
#   make gallery  picture every sample screen at 854x480 and 1920x1080 in build/gallery

JOBS ?= $(shell nproc)
DEPS_PREFIX ?= /opt/kv3-deps
CMAKE_ARGS = -DKV3_DEPS_PREFIX=$(DEPS_PREFIX)
# Object files are cached outside the clone (ccache's own folder in the home
# folder), so a fresh clone on the same machine builds quickly, wherever it
# lies: paths inside the clone are hashed as relative to it, and the working
# folder (which debug information names) is left out of the hash. CMake looks
# for ccache when it configures, after the dependencies (ccache among them)
# are installed: a first build on a new machine already fills the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# A compile that misses the cache is keyed by the files the compiler's own
# dependency list names, rather than by running the preprocessor first: a
# first build, which misses on every file, saves a preprocessor run per file.
export CCACHE_DEPEND ?= 1
# A skipped test checked nothing, yet its process passes: the tests
# fail when one was skipped, unless this names it (test names separated by
# blanks, * for any text), as in make test ALLOWED_SKIPS='TrashCopy.*'.
ALLOWED_SKIPS ?=

.PHONY: run test builds test-build test-san check-skips deps build build-san gallery

run: build
	./build/kv3launcher $(ARGS)

test: builds
	$(MAKE) --no-print-directory test-build
	$(MAKE) --no-print-directory test-san
	$(MAKE) --no-print-directory check-skips

# The steps of `make test` after the builds, each a target of its own so that
# they can be timed one by one (scripts/first-test-run). ctest runs the tests
# of a suite a few to a process; each process writes GoogleTest's results of
# its tests into test-results/, emptied first so that only this run's count.
test-build:
	rm -rf build/test-results
	cd build && ctest --output-on-failure -j$(JOBS) --timeout 300

test-san:
	rm -rf build-san/test-results
	cd build-san && ctest --output-on-failure -j$(JOBS) --timeout 600

check-skips:
	scripts/check-skips "$(ALLOWED_SKIPS)" build/test-results build-san/test-results

gallery: build
	python3 scripts/gallery build

deps:
	scripts/install-deps

# The two builds side by side, sharing JOBS: each build's last minutes (its
# largest files, its links) would otherwise leave most processors idle.
builds:
	$(MAKE) --no-print-directory -j$(JOBS) build build-san

# A build started by `builds` (or by any make given -j) takes its share of
# the jobs from that make; started alone it takes JOBS.
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j$(JOBS))

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null
	+cmake --build build $(BUILD_JOBS)

# The sanitizer build keeps line tables only (-g1): its reports name every
# file and line, and it is not the build one steps through in a debugger.
build-san: deps
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DKV3_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	+cmake --build build-san $(BUILD_JOBS)
