# shellcheck shell=bash
# What a test suite does when something it needs is not installed: with CI=true the suite
# fails; otherwise it says what is missing and goes on without it, or is skipped, its last
# line ending in "skipped" and its exit status 0 (scripts/test-all reports such a suite as
# skipped). Sourced by the suites that scripts/test-all runs; every message begins with the
# script's name.
#
#   require_commands COMMAND...
#       skips the suite unless every COMMAND is found on the PATH
#   skip_for_missing WHAT...
#       the suite cannot run without WHAT (commands, modules, packages, in words): fails under
#       CI, else prints "SUITE: missing WHAT (...); skipped" and exits 0
#   note_missing CONSEQUENCE WHAT...
#       a part of the suite cannot run without WHAT: fails under CI, else prints
#       "SUITE: missing WHAT (...); CONSEQUENCE" and returns, and the suite goes on

require_suite=${0##*/}

# The one place that decides: under CI, exit 1; otherwise print the note and return.
require_missing() {
  local consequence=$1 what hint=it
  shift
  # "a", "a and b", "a, b and c".
  what=${*: -1}
  if [ "$#" -gt 1 ]; then
    what=$(printf '%s, ' "${@:1:$#-1}")
    what="${what%, } and ${*: -1}"
    hint=them
  fi
  if [ "${CI:-}" = true ]; then
    echo "$require_suite: FAILED: missing $what (with CI=true a missing tool fails the suite)" >&2
    exit 1
  fi
  echo "$require_suite: missing $what (scripts/install-deps installs $hint); $consequence"
}

skip_for_missing() {
  require_missing skipped "$@"
  exit 0
}

note_missing() {
  require_missing "$@"
}

require_commands() {
  local command missing=()
  for command in "$@"; do
    command -v "$command" >/dev/null || missing+=("$command")
  done
  if [ "${#missing[@]}" -gt 0 ]; then skip_for_missing "${missing[@]}"; fi
}
