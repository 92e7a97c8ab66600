#!/usr/bin/env bash
# The Windows program from the zip, under Wine, through a pipe: the exact
# code page 866 bytes for a word it knows and one it does not. The zip's
# READMEs: UTF-16 little-endian after their byte order mark, CR LF line ends
# only, naming the four words. Run after packaging/check_packages.sh.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
. packaging/built.sh

work=$(mktemp -d)
trap 'WINEPREFIX="$work/wine" wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT
printf 'Введите слово: Определение: Место проживания.' | iconv -f UTF-8 -t CP866 > "$work/found"
printf 'Введите слово: Такого слова в словаре нет.\r\n' | iconv -f UTF-8 -t CP866 > "$work/missing"
unzip -q "$zip" -d "$work/zip"
(
    export WINEPREFIX="$work/wine" WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
    printf 'дом\n' | iconv -f UTF-8 -t CP866 | setsid -w wine "$work/zip/dictionary.exe" > "$work/answer" 2> /dev/null
    cmp "$work/answer" "$work/found"
    printf 'нет\n' | iconv -f UTF-8 -t CP866 | setsid -w wine "$work/zip/dictionary.exe" > "$work/answer" 2> /dev/null
    cmp "$work/answer" "$work/missing"
)
for readme in README.txt:'дом, клавиатура, программирование and STL' \
              README.ru.txt:'дом, клавиатура, программирование и STL'; do
    file=$work/zip/${readme%%:*}
    [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')" = fffe ]
    iconv -f UTF-16 -t UTF-8 "$file" > "$work/readme"
    [ "$(grep -c $'\r$' "$work/readme")" = "$(wc -l < "$work/readme")" ]
    grep -q "${readme#*:}" "$work/readme"
done
echo "Windows zip: found and missing words answered under Wine, READMEs in both languages"
