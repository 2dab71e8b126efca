# The commands a newcomer needs. Each installs what is missing first.
#   make run   build the launcher and start it
#   make test  build and run every test (also under AddressSanitizer and UBSan)
#   make gallery  picture every sample screen at 854x480 and 1920x1080 in build/gallery

JOBS ?= $(shell nproc)
DEPS_PREFIX ?= /opt/kv3-deps
CMAKE_ARGS = -DKV3_DEPS_PREFIX=$(DEPS_PREFIX)
# Object files are cached outside the clone (ccache's own folder in the home
# folder), so a fresh clone on the same machine builds quickly.
ifneq ($(shell command -v ccache 2>/dev/null),)
CMAKE_ARGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
endif

.PHONY: run test deps build build-san gallery

run: build
	./build/kv3launcher $(ARGS)

test: build build-san
	cd build && ctest --output-on-failure -j$(JOBS) --timeout 300
	cd build-san && ctest --output-on-failure -j$(JOBS) --timeout 600

gallery: build
	python3 scripts/gallery build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null
	cmake --build build -j$(JOBS)

build-san: deps
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKV3_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	cmake --build build-san -j$(JOBS)
