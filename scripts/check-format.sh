#!/bin/bash
# Fails when a C++ file of the repository is not formatted by the repository's .clang-format.
# Lists the tracked files through git when the checkout is a git work tree, else every C++
# file under the source folders (a copy without git, or a machine without git installed).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
  echo "check-format: clang-format is missing (run scripts/install-deps.sh)" >&2
  exit 1
}
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
  find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
fi
