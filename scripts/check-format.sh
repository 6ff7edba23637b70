#!/usr/bin/env bash
# Checks, without changing anything, that the tracked files keep the tree's format: the C++
# sources as .clang-format lays them out, and every text file as .editorconfig asks (a final
# newline, no blanks at the ends of lines, indentation by spaces). Lists what it finds and
# fails when it finds anything. `clang-format -i FILE` puts a C++ file right.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The fuzzer's inputs are settings files as users may write them; .editorconfig leaves them be.
exempt=(':!:tests/settings/core/fuzz_corpus/')
status=0

mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
echo "== clang-format: ${#sources[@]} C++ files"
# One line per place that differs, file:line:column; the whole story comes from running
# clang-format --dry-run on the file.
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    sed -n 's/: error: code should be clang-formatted.*//p' <<<"$report"
    status=1
fi

echo "== .editorconfig: final newlines, trailing blanks, indentation by tabs"
while IFS= read -r -d '' file; do
    if [[ -s "$file" && $(tail -c 1 "$file" | od -An -tx1) != " 0a" ]]; then
        echo "$file: no newline at the end"
        status=1
    fi
done < <(git grep -z -I -l '' -- . "${exempt[@]}")
if git grep -n -I -E '[[:blank:]]+$' -- . "${exempt[@]}"; then
    echo "(blanks at the ends of the lines above)"
    status=1
fi
if git grep -n -I -P '^ *\t' -- . "${exempt[@]}"; then
    echo "(tabs in the indentation of the lines above)"
    status=1
fi

[[ $status -eq 0 ]] && echo "The format is as .clang-format and .editorconfig ask."
exit "$status"
