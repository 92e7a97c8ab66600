// The words the man pages and the Windows READMEs, English and Russian, say
// the program knows: the program answers each of them with its definition,
// and they are all of its entries, as the tests' own table has them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

struct Document : NamedCase {
    const char* path;
    const char* lead;  // what comes before the list
    bool man_page;     // the words one a line, set in bold; otherwise a sentence
};

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The words the document lists after its lead, up to the sentence's end.
std::vector<std::string> listed_words(const Document& document)
{
    const std::string text = read_file(document.path);
    const std::size_t lead = text.find(document.lead);
    if (lead == std::string::npos) {
        return {};
    }
    std::vector<std::string> words;
    std::istringstream rest(text.substr(lead + std::string(document.lead).size()));
    if (document.man_page) {
        // ".BR дом ," then ".B программирование", "and", ".BR STL ."
        for (std::string line; std::getline(rest, line) && !line.empty();) {
            std::istringstream fields(line);
            std::string request;
            std::string word;
            std::string after;
            fields >> request >> word >> after;
            if (request == ".B" || request == ".BR") {
                words.push_back(word);
                if (after == ".") {
                    break;
                }
            }
        }
        return words;
    }
    // "дом, клавиатура, программирование and STL."
    std::string sentence;
    std::getline(rest, sentence, '.');
    std::istringstream fields(sentence);
    for (std::string field; fields >> field;) {
        if (field != "and" && field != "и") {
            field.erase(std::remove(field.begin(), field.end(), ','), field.end());
            words.push_back(field);
        }
    }
    return words;
}

class DocumentedWordsTest : public testing::TestWithParam<Document> {};

TEST_P(DocumentedWordsTest, AreTheProgramsEntriesAndEachIsFound)
{
    const std::vector<std::string> listed = listed_words(GetParam());
    std::vector<std::string> known;
    for (const auto& [word, definition] : entries) {
        known.push_back(word);
    }
    EXPECT_EQ(testing::PrintToString(listed), testing::PrintToString(known))
        << "the words listed, in the program's order";
    const Target program = native_target();
    for (const std::string& word : listed) {
        const auto entry = std::find_if(std::begin(entries), std::end(entries),
                                        [&](const auto& known_entry) { return known_entry.first == word; });
        const Outcome outcome = run(program.command, Input(cp866(word + "\n")));
        EXPECT_TRUE(exited_with_zero(outcome.status));
        const std::string answer = cp866(label_text + (entry != std::end(entries) ? entry->second : ""));
        EXPECT_NE(outcome.output.find(answer), std::string::npos)
            << word << ": the program answers " << hex(outcome.output);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentedWordsTest,
    testing::Values(Document{{"man_page"}, MAN_PAGE, "It knows four words:\n", true},
                    Document{{"russian_man_page"}, RUSSIAN_MAN_PAGE, "Программа знает четыре слова:\n", true},
                    Document{{"windows_readme"}, WINDOWS_README, "It knows four words: ", false},
                    Document{{"russian_windows_readme"}, RUSSIAN_WINDOWS_README, "Она знает четыре слова: ", false}),
    testing::PrintToStringParamName());

}  // namespace
