// A dictionary of four words. Asks for one word, prints its definition or says
// the dictionary lacks it, waits for a key and ends.
//
// Every text goes to the console through to_oem and the typed word comes back
// through from_oem (oem_text.h says which code pages these are). The texts are
// written here in Russian and become Windows-1251 bytes as they compile
// (windows_1251.h).

#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "oem_text.h"
#include "platform.h"
#include "shared_numbers.h"
#include "windows_1251.h"

using std::cin;
using std::cout;
using std::map;
using std::pair;
using std::setw;
using std::string;

int main()
{
    map<string, string> dictionary;
    dictionary.insert(pair<string, string>("дом"_cp1251, "Место проживания."_cp1251));
    dictionary.insert(pair<string, string>("клавиатура"_cp1251, "Устройство ввода данных."_cp1251));
    dictionary.insert(pair<string, string>("программирование"_cp1251, "Процесс создания программы."_cp1251));
    dictionary.insert(pair<string, string>("STL"_cp1251, "Standard Template Library"_cp1251));

    // The longest word read is far longer than any entry, so that a word cut
    // there can never equal one, and as long as a terminal's line. What lies
    // beyond it is never needed and is left unread.
    string word;
    cout << to_oem("Введите слово: "_cp1251);
    cin >> setw(longest_word) >> word;
    word = from_oem(word);

    const auto entry = dictionary.find(word);
    if (entry != dictionary.end()) {
        cout << to_oem("Определение: "_cp1251) << to_oem(entry->second);
    } else {
        cout << to_oem("Такого слова в словаре нет.\n"_cp1251);
    }

    _getch();
    return 0;
}
