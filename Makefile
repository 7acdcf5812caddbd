# Shorthands for the scripts; the scripts are what the README names.
.PHONY: build run test bench clean
build:
	scripts/build
run:
	scripts/run
test:
	scripts/test
bench: build
	build/bench/bench_filters 
clean:
	rm -rf build
