#!/usr/bin/env bash
# The packages depend one way: vantrel_core <- vantrel_auth <- vantrel_pantrix.
# Fails when a lower package includes a header of a higher one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
check() {
    local package=$1 pattern=$2
    if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)/" "$package"; then
        echo "check-layers: $package must not include from ${pattern//|/ or }" >&2
        status=1
    fi
}
check vantrel_core 'vantrel_auth|vantrel_pantrix'
check vantrel_auth 'vantrel_pantrix'
[ "$status" -eq 0 ] && echo "check-layers: vantrel_core <- vantrel_auth <- vantrel_pantrix holds"
exit "$status"
