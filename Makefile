# Thin wrappers; the work is in scripts/ and CMake.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: run test bench package bootstrap build clean

bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	./$(BUILD)/tessary

test: build
	@bash scripts/test $(BUILD)

bench: build
	@bash bench/run $(BUILD)

# The Debian package, tessary_VERSION_ARCH.deb in $(BUILD)/.
package: build
	@cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz ui/dist ui/dist-host
