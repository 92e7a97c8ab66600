#ifndef TEXTS_H
#define TEXTS_H

// The program's texts as a user reads them, in UTF-8. The tests convert them
// to whatever the program's output is in (code page 866 on a pipe, the
// terminal's charset on a terminal). Inline, so that the tables of cases made
// at start-up find them made already.

#include <string>
#include <utility>

inline const std::string prompt_text = "Введите слово: ";
inline const std::string label_text = "Определение: ";                    // before a definition
inline const std::string not_found_text = "Такого слова в словаре нет.";  // without its line break

// The definitions of the four words.
inline const std::string dom_definition = "Место проживания.";
inline const std::string klaviatura_definition = "Устройство ввода данных.";
inline const std::string programmirovanie_definition = "Процесс создания программы.";
inline const std::string stl_definition = "Standard Template Library";

// The program's entries, word and definition, as the pipe cases try them.
inline const std::pair<std::string, std::string> entries[] = {
    {"дом", dom_definition},
    {"клавиатура", klaviatura_definition},
    {"программирование", programmirovanie_definition},
    {"STL", stl_definition},
};

// The answer for "дом": the label and the definition.
inline const std::string dom_answer_text = label_text + dom_definition;

#endif
