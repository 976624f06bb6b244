# Entry points: `make run` builds and starts the program, `make test` builds and runs every suite.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build frontend host run test check bench clean

deps:
	bash scripts/install-deps.sh

frontend: deps
	cd frontend && npm run build

host: frontend
	cmake -S host -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: host

run: build
	bash scripts/run.sh $(BUILD_DIR)/pirm

test: build
	bash scripts/test.sh $(BUILD_DIR)

check: deps
	bash scripts/check.sh

bench: build
	bash scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) frontend/dist
