# Lexora: `make run` builds the two programs and the help file and starts the
# quiz on the example database; `make test` runs the whole suite, plain, under
# the sanitizers and, where clang has libFuzzer, the fuzz targets briefly.
PREFIX       ?= /usr/local
DESTDIR      ?=
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
BUILD        ?= build
SAN          ?= build-san
FUZZ         ?= build-fuzz
DEB          ?= build-deb
FUZZ_SECONDS ?= 60

prefix  := $(abspath $(PREFIX))
destdir := $(if $(DESTDIR),$(abspath $(DESTDIR)))
# The folders an install puts files in, under the prefix.
install_dirs := bin share/lexora share/lexora/web share/man/man1 share/doc/lexora lib/systemd/system

.PHONY: all run serve test fuzz bench install uninstall package clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(prefix)

$(SAN)/CMakeCache.txt:
	cmake -S . -B $(SAN) -DCMAKE_BUILD_TYPE=Debug -DLEXORA_SANITIZE=ON

$(FUZZ)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXORA_FUZZ=ON

# The quiz runs in a scratch folder under build/, where lexcomp has just
# compiled the example; LEXOR.HLP is found beside the programs through PATH.
# lexscore is built too, for the score file the quiz leaves there.
# The ways a student ends the quiz (Exit, Esc on the opening screen, Ctrl-C,
# a hang-up, a TERM or QUIT signal) are no build error.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target lexcomp lexor lexscore helpfile -j $(JOBS)
	mkdir -p $(BUILD)/run
	cp examples/QUIZ.DEF $(BUILD)/run/QUIZ.DEF
	cd $(BUILD)/run && ../lexcomp QUIZ
	@cd $(BUILD)/run && status=0 && PATH="$(abspath $(BUILD)):$$PATH" ../lexor QUIZ || status=$$?; \
	case $$status in 0|1|129|130|131|143) ;; *) echo "lexor ended with status $$status" >&2; exit $$status;; esac

# lexweb serves the examples, compiled in a scratch folder under build/
# (where their score files land), at http://127.0.0.1:8437/ until Ctrl-C.
serve: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target lexcomp lexor lexweb helpfile -j $(JOBS)
	mkdir -p $(BUILD)/serve
	cp examples/*.DEF $(BUILD)/serve/
	cd $(BUILD)/serve && for def in *.DEF; do ../lexcomp "$${def%.DEF}" >/dev/null || exit 1; done
	@echo "lexweb: the examples at http://127.0.0.1:8437/ (Ctrl-C stops)"
	@cd $(BUILD)/serve && status=0 && ../lexweb . || status=$$?; \
	case $$status in 0|130) ;; *) exit $$status;; esac

# The fuzz build needs clang; without it `make test` says so and goes on.
test: $(BUILD)/CMakeCache.txt $(SAN)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(SAN) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if command -v clang++ >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory $(FUZZ)/CMakeCache.txt && \
	  cmake --build $(FUZZ) --target fuzzers -j $(JOBS) && \
	  if [ -n "$$(cd $(FUZZ) && ctest -N -L fuzz | grep 'Test *#')" ]; then \
	    (cd $(FUZZ) && ctest --output-on-failure -j $(JOBS) -L fuzz); \
	  else echo "libFuzzer not available: fuzz targets skipped"; fi; \
	else echo "clang++ not found: fuzz targets skipped"; fi
	cd $(SAN) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, all at once, growing its corpus in
# build-fuzz/tests/fuzz/corpus/ (crashes in .../crashes/).
fuzz: $(FUZZ)/CMakeCache.txt
	cmake -S . -B $(FUZZ) -DLEXORA_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ) --target fuzzers -j $(JOBS)
	cmake --build $(FUZZ) --target fuzz -j $(JOBS)

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	cd $(BUILD) && bash bench/run-bench

# The build is configured for the prefix, which lexor looks for its help file
# under. The folders the install makes are noted in the build folder, so that
# uninstall removes them again once they are empty.
install: $(BUILD)/CMakeCache.txt
	@grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(prefix)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(prefix) >/dev/null
	cmake --build $(BUILD) --target programs -j $(JOBS)
	@for d in $(install_dirs); do \
	  d="$(destdir)$(prefix)/$$d"; \
	  while [ ! -d "$$d" ]; do echo "$$d"; d=$$(dirname "$$d"); done; \
	done | sort -u >>$(BUILD)/install_dirs.txt
	DESTDIR="$(destdir)" cmake --install $(BUILD)
	@{ cat $(BUILD)/install_manifest.txt; echo; } | sed -n 's|^$(prefix)/||p' >$(BUILD)/install_files.txt

# Removes the files an install from this build folder puts under the prefix
# (and DESTDIR) given now, then every folder an install made that is empty;
# the folders still in use stay noted.
uninstall:
	@[ -f $(BUILD)/install_files.txt ] || { echo "make uninstall: nothing was installed from $(BUILD)/" >&2; exit 1; }
	@while read -r f; do rm -fv "$(destdir)$(prefix)/$$f"; done <$(BUILD)/install_files.txt
	@touch $(BUILD)/install_dirs.txt; \
	sort -ru $(BUILD)/install_dirs.txt | while read -r d; do \
	  rmdir "$$d" 2>/dev/null || { [ -d "$$d" ] && echo "$$d"; }; \
	done >$(BUILD)/install_dirs.new; \
	mv $(BUILD)/install_dirs.new $(BUILD)/install_dirs.txt

# The Debian package, built for /usr in a folder of its own.
package:
	cmake -S . -B $(DEB) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(DEB) --target programs -j $(JOBS)
	cd $(DEB) && cpack -G DEB
	@ls $(DEB)/*.deb

clean:
	rm -rf $(BUILD) $(SAN) $(FUZZ) $(DEB)
