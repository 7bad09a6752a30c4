# Sourced by every script: stops at the first failure, works from the repository's root, and prefers the Node that
# scripts/setup installs where the system's is too old.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export PATH="$PWD/.cache/node/node_modules/.bin:$PWD/node_modules/.bin:$PATH"
