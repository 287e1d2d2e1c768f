# Lexora: `make run` builds everything and starts the quiz on the example
# database; `make test` runs the whole suite, plain and under the sanitizers.
PREFIX ?= /usr/local
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  := build
SAN    := build-san

.PHONY: all run test bench install clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SAN)/CMakeCache.txt:
	cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DLEXORA_SANITIZE=ON

# The quiz runs in a scratch folder under build/, where lexcomp has just
# compiled the example; LEXOR.HLP is found beside the programs through PATH.
run: all
	mkdir -p $(BUILD)/run
	cp examples/QUIZ.DEF $(BUILD)/run/QUIZ.DEF
	cd $(BUILD)/run && ../lexcomp QUIZ
	cd $(BUILD)/run && PATH="$(CURDIR)/$(BUILD):$$PATH" ../lexor QUIZ

test: all $(SAN)/CMakeCache.txt
	cmake --build $(SAN) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SAN) && ctest --output-on-failure -j $(JOBS)

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	cd $(BUILD) && bash bench/run-bench

install: all
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 $(BUILD)/lexcomp $(BUILD)/lexor $(DESTDIR)$(PREFIX)/bin/
	install -m 644 $(BUILD)/LEXOR.HLP $(DESTDIR)$(PREFIX)/bin/

clean:
	rm -rf $(BUILD) $(SAN)
