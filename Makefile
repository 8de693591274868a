# Everything a fresh machine needs comes from these targets: packages, cross-built
# dependencies (cached outside the clone), the Wine prefix template, the build.
BUILD ?= build
JOBS ?= $(shell nproc)
# Most of a test waits on Wine, so twice as many tests as cores keep the machine busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))
CMAKE_FLAGS = -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake -DVDB_DEPS_FILE=$(CURDIR)/$(BUILD)/deps.cmake \
              -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps build test demo format clean

all: build

deps:
	scripts/install-packages
	mkdir -p $(BUILD)
	scripts/build-deps $(BUILD)/deps.cmake

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# A test that fails is run once more before it counts as failed, and the tests that needed that
# rerun are named after ctest's summary, so that a flake is seen on every run.
test: build
	status=0; xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(BUILD) -j $(TEST_JOBS) --output-on-failure \
		--repeat until-pass:2 || status=$$?; \
	scripts/rerun-report $(BUILD)/Testing/Temporary/LastTest.log; exit $$status

demo: build
	xvfb-run -a -s "-screen 0 1280x1024x24" scripts/demo $(BUILD)

# Formats the code as .clang-format says; make test fails on code that is not.
format:
	scripts/format-check --fix

clean:
	rm -rf $(BUILD)
