# The facts that the man pages and the Windows READMEs, English and Russian,
# share, each read from the one place it is written, for configure_file: the
# words (src/main.cpp), as the man pages set them in bold and as plain text,
# the longest word read (src/main.cpp), the longest line typed on a terminal
# (platform/posix/console.cpp), the rest-of-key delay
# (platform/posix/key_press.h). The version and the release's month come with
# the project and release_date.cmake.

# Sets <out> to the number that the line of <file> matching <pattern>, with
# the number as its one group, holds.
function(number_in_source out file pattern)
    file(STRINGS "${PROJECT_SOURCE_DIR}/${file}" line REGEX "${pattern}")
    if(NOT line MATCHES "${pattern}")
        message(FATAL_ERROR "${file}: no line matching ${pattern}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

number_in_source(DICTIONARY_LONGEST_WORD src/main.cpp "longest_word = ([0-9]+)")
number_in_source(DICTIONARY_LONGEST_LINE platform/posix/console.cpp "^constexpr std::size_t longest_line = ([0-9]+)")
number_in_source(DICTIONARY_REST_OF_KEY_MS platform/posix/key_press.h "^constexpr int rest_of_key_ms = ([0-9]+)")

# The words as the program holds them, in bold, with a comma after each but
# the last two; the last follows the language's "and".
file(STRINGS "${PROJECT_SOURCE_DIR}/src/main.cpp" entries ENCODING UTF-8 REGEX "dictionary\\.insert\\(pair<string, string>\\(\"")
set(words "")
foreach(entry IN LISTS entries)
    if(entry MATCHES "pair<string, string>\\(\"([^\"]+)\"_cp1251")
        list(APPEND words "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(LENGTH words count)
if(count LESS 2)
    message(FATAL_ERROR "src/main.cpp: no words found for the man pages")
endif()
list(POP_BACK words last)
list(JOIN words ", " but_last)
set(DICTIONARY_WORDS_EN "${but_last} and ${last}")
set(DICTIONARY_WORDS_RU "${but_last} и ${last}")
list(POP_BACK words before_last)
list(TRANSFORM words PREPEND ".BR ")
list(TRANSFORM words APPEND " ,")
list(APPEND words ".B ${before_last}")
list(JOIN words "\n" DICTIONARY_WORDS_BUT_LAST)
set(DICTIONARY_LAST_WORD ".BR ${last} .")
