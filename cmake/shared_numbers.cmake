# The numbers the program's code and its man pages, English and Russian,
# share, each said once, here: configure_file writes them into the header
# the code reads (src/shared_numbers.h.in) and into the pages. The version
# and the release's month come with the project and release_date.cmake.

# The longest word read, in bytes.
set(DICTIONARY_LONGEST_WORD 4096)
# The most a line typed on a terminal holds, its end included, as the
# terminal's own line mode holds it.
set(DICTIONARY_LONGEST_LINE 4096)
# The bytes of one key arrive within this many milliseconds of each other;
# Esc alone is a key once nothing has followed it for this long.
set(DICTIONARY_REST_OF_KEY_MS 100)
# A paste that starts again within this many milliseconds of one's end is
# the same paste, cut into pieces by a host.
set(DICTIONARY_PASTE_QUIET_MS 200)

configure_file(${PROJECT_SOURCE_DIR}/src/shared_numbers.h.in ${PROJECT_BINARY_DIR}/generated/shared_numbers.h @ONLY)
