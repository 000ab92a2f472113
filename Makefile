# make demo: build everything, then show the program at work in a fresh Wine prefix
# make test: every test (installs what is missing on Debian 12)
# make test32: the 32-bit run of what ships
# make mutants: the mutation campaign, each fault built and tested alone (long)
# make fuzz: every fuzz target for 10 minutes or 10 million inputs, one after another
.PHONY: demo test test32 fuzz mutants deps native win64 win32 release clean

demo: deps
	scripts/demo.sh

test:
	scripts/test.sh

# make test32: the shipped i686 setup.exe under 32-bit Windows (Wine i386
# through qemu); the environment is made once and kept, see
# docs/building-and-testing.md
test32: deps
	scripts/test32.sh

fuzz: deps
	nice -n 19 scripts/fuzz.sh -runs 10000000 600

# The team's mutation campaign at the lowest priority; its table goes to
# docs/reliability.md (docs/reliability.md says how).
mutants: deps
	nice -n 19 scripts/mutants.py

deps:
	scripts/deps.sh

native win64 win32: deps
	scripts/build.sh $@

# The setup.exe and package stub that ship, checked: size, debug link, the
# same bytes from another folder. Given a way to sign (TSL_SIGN_CERT, a token
# through TSL_SIGN_PKCS11_MODULE and TSL_SIGN_KEY_URI, or TSL_SIGN_COMMAND; see
# scripts/release-package.sh), also the signed package build/release/package/Tessaly6Setup.exe.
release: deps
	scripts/build.sh release && scripts/check-release.sh $${TSL_BUILD_ROOT:-build}/release
	if [ -n "$$TSL_SIGN_CERT$$TSL_SIGN_PKCS11_MODULE$$TSL_SIGN_COMMAND" ]; then scripts/release-package.sh; fi

clean:
	rm -rf build

# make bench: the benchmarks of bench/ in a fresh Wine prefix
.PHONY: bench
bench: deps
	scripts/bench.sh
