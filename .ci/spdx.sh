#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Puts the licence line "SPDX-License-Identifier: BSD-3-Clause" at the top of every source
# file under version control, in the file's own comment form: first line, or right after a
# "#!" line or an XML declaration, which must stay first.
#   .ci/spdx.sh           add the line where it is missing (running it again changes nothing)
#   .ci/spdx.sh --check   list the files that lack it, and fail if there are any
# Not touched: lupdate's .ts files (lupdate writes them whole), data (JSON samples, the fuzz
# corpus, images) and the Markdown documents.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
fi
tag='SPDX-License-Identifier: BSD-3-Clause'

# comment_line FILE: the licence line in FILE's comment form, or nothing for a file that is
# not a source file.
comment_line() {
    case "$1" in
    *.cpp | *.h | *.h.in) echo "// $tag" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.pc.in | *.sh | build.sh | .ci/run \
        | *.supp | *.dict) echo "# $tag" ;;
    *.qrc | *.svg) echo "<!-- $tag -->" ;;
    esac
}

missing=0
while IFS= read -r -d '' file; do
    line=$(comment_line "$file")
    [ -n "$line" ] || continue
    # Already there: within the first two lines (after a "#!" or an XML declaration).
    if head -n 2 "$file" | grep -qF "$tag"; then
        continue
    fi
    if [ $check -eq 1 ]; then
        echo "$file: no '$tag' line" >&2
        missing=$((missing + 1))
        continue
    fi
    first=$(head -n 1 "$file")
    tmp=$(mktemp)
    case "$first" in
    '#!'* | '<?xml'*) { printf '%s\n%s\n' "$first" "$line"; tail -n +2 "$file"; } >"$tmp" ;;
    *) { printf '%s\n' "$line"; cat "$file"; } >"$tmp" ;;
    esac
    # Keep the file's mode (scripts stay executable).
    cat "$tmp" >"$file"
    rm -f "$tmp"
done < <(git ls-files -z)

if [ $missing -ne 0 ]; then
    echo "$missing source files lack the licence line; .ci/spdx.sh adds it" >&2
    exit 1
fi
