# The numbers that the man pages, English and Russian, share with the code,
# each read from the one place it is written, for configure_file: the
# longest word read (src/main.cpp), the longest line typed on a terminal
# (platform/posix/console.cpp), the rest-of-key delay and the time a
# paste's next piece may take (platform/posix/key_press.h). The version and the release's month come with
# the project and release_date.cmake. The words the program knows are
# written in the pages themselves, and a test runs the program on them.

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
number_in_source(DICTIONARY_PASTE_QUIET_MS platform/posix/key_press.h "^constexpr int paste_quiet_ms = ([0-9]+)")
