# Two entry points for a fresh machine:
#   make demo   install, build the plug-in and render audio through it
#   make test   install, build and run the whole test suite (Linux, then the
#               Windows build under wine: make test-windows)
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build demo test test-windows

deps:
	./scripts/install-deps

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: deps build
	./scripts/demo $(BUILD)

test: deps build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) test-windows

# The Windows x64 .clap, cross-built with mingw-w64 into $(BUILD)-win64 and
# tested under wine against the Linux build in $(BUILD).
test-windows: build
	JOBS=$(JOBS) ./scripts/test-windows $(BUILD) $(BUILD)-win64
