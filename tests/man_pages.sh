#!/usr/bin/env bash
# The English and the Russian man page say the same things: the same
# sections in the same order (each heading as the other language has it),
# as many paragraphs in each, the same examples line for line, and the same
# names, commands and values set in bold. Run as
#   tests/man_pages.sh [ENGLISH RUSSIAN]
# with the pages' sources, doc/dictionary.1.in and doc/dictionary.ru.1.in by
# default. Prints what differs and fails on it.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
english=${1:-$source_dir/doc/dictionary.1.in}
russian=${2:-$source_dir/doc/dictionary.ru.1.in}

# Each section's heading in English, then its paragraph count: a heading's
# Russian name becomes the English one, so that the two lists compare.
sections() {
    awk '
        BEGIN {
            english["ИМЯ"] = "NAME"; english["ОБЗОР"] = "SYNOPSIS"
            english["ОПИСАНИЕ"] = "DESCRIPTION"; english["УПРАВЛЕНИЕ ЗАДАНИЯМИ"] = "JOB CONTROL"
            english["КОД ЗАВЕРШЕНИЯ"] = "EXIT STATUS"; english["ПРИМЕРЫ"] = "EXAMPLES"
            english["СМОТРИТЕ ТАКЖЕ"] = "SEE ALSO"
        }
        function close_section() { if (name != "") print name ": " paragraphs " paragraphs" }
        /^\.SH / {
            close_section()
            name = substr($0, 5); gsub(/"/, "", name)
            if (name in english) name = english[name]
            paragraphs = 1
            next
        }
        /^\.(PP|P|LP)$/ { paragraphs++ }
        END { close_section() }
    ' "$1"
}

# The lines of the examples, as they are set (.nf to .fi).
examples() {
    awk '/^\.fi$/ { inside = 0 } inside { print } /^\.nf$/ { inside = 1 }' "$1"
}

# What is set in bold, one a line, in order: the argument of .B, the first
# of .BR, the second of .RB (quotes and punctuation after a name dropped).
bold() {
    awk '
        # Splits the arguments of a macro line, quoted or not, into args.
        function split_arguments(line,    count, word) {
            split("", args)
            count = 0
            while (match(line, /^[ ]*("[^"]*"|[^ ]+)/)) {
                word = substr(line, RSTART, RLENGTH)
                sub(/^[ ]*/, "", word)
                gsub(/"/, "", word)
                args[++count] = word
                line = substr(line, RSTART + RLENGTH)
            }
            return count
        }
        /^\.B / { line = substr($0, 4); gsub(/"/, "", line); print line }
        /^\.BR / && split_arguments(substr($0, 5)) >= 1 { print args[1] }
        /^\.RB / && split_arguments(substr($0, 5)) >= 2 { print args[2] }
    ' "$1"
}

failed=0
for view in sections examples bold; do
    if ! diff_output=$(diff <("$view" "$english") <("$view" "$russian")); then
        echo "the pages' $view differ (< English, > Russian):"
        printf '%s\n' "$diff_output"
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "the English and the Russian man page have the same sections, examples and names in bold"
