# The release date, read from the newest entry of debian/changelog, the one
# place it is written: its trailer line, " -- name <address>  Wed, 23 Dec 2026
# 23:00:00 +0000". Sets DICTIONARY_RELEASE_EPOCH (seconds since 1970, for the
# packages' file times) and DICTIONARY_RELEASE_MONTH ("December 2026", for
# the man page; DICTIONARY_RELEASE_MONTH_RU, "декабрь 2026", for the Russian
# one). The date is read by date(1), which every system has (dpkg-dev's
# dpkg-parsechangelog, which a package build has, a fresh minimal one
# lacks).

file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES "^ -- .*  ([A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ \\+0000)$")
    message(FATAL_ERROR "debian/changelog: no date in UTC in the newest entry's trailer line: ${trailer}")
endif()
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" "+%s %m %Y"
    OUTPUT_VARIABLE read_date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT read_date MATCHES "^([0-9]+) ([0-9][0-9]) ([0-9]+)$")
    message(FATAL_ERROR "debian/changelog: date cannot read the newest entry's date: ${CMAKE_MATCH_1}")
endif()
set(DICTIONARY_RELEASE_EPOCH ${CMAKE_MATCH_1})
math(EXPR month_index "${CMAKE_MATCH_2} - 1")
set(year ${CMAKE_MATCH_3})

set(month_names January February March April May June July August September October November December)
list(GET month_names ${month_index} month_name)
set(DICTIONARY_RELEASE_MONTH "${month_name} ${year}")
# The same in Russian, for the Russian man page.
set(month_names_ru январь февраль март апрель май июнь июль август сентябрь октябрь ноябрь декабрь)
list(GET month_names_ru ${month_index} month_name)
set(DICTIONARY_RELEASE_MONTH_RU "${month_name} ${year}")
