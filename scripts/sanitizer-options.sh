# Sourced by scripts/test.sh and scripts/busy-tests.sh: how the sanitizer build's tests run.
# A leak fails a test too; what the libraries keep for the process's life is in lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
