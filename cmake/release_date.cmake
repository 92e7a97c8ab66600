# The release date, read from the newest entry of debian/changelog, the one
# place it is written: its trailer line, " -- name <address>  Wed, 23 Dec 2026
# 23:00:00 +0000". Sets DICTIONARY_RELEASE_EPOCH (seconds since 1970, for the
# packages' file times) and DICTIONARY_RELEASE_MONTH ("December 2026", for
# the man page; DICTIONARY_RELEASE_MONTH_RU, "декабрь 2026", for the Russian
# one).

file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
set(date_pattern "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) \\+0000$")
if(NOT trailer MATCHES "${date_pattern}")
    message(FATAL_ERROR "debian/changelog: no date in UTC in the newest entry's trailer line: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(month_abbreviation ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_3})
math(EXPR seconds_of_day "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")

set(month_abbreviations Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(month_names January February March April May June July August September October November December)
list(FIND month_abbreviations ${month_abbreviation} month_index)
if(month_index LESS 0)
    message(FATAL_ERROR "debian/changelog: no such month: ${month_abbreviation}")
endif()
list(GET month_names ${month_index} month_name)
set(DICTIONARY_RELEASE_MONTH "${month_name} ${year}")
# The same in Russian, for the Russian man page.
set(month_names_ru январь февраль март апрель май июнь июль август сентябрь октябрь ноябрь декабрь)
list(GET month_names_ru ${month_index} month_name)
set(DICTIONARY_RELEASE_MONTH_RU "${month_name} ${year}")

# Days since 1970-01-01 of the proleptic Gregorian date, the year counted
# from March so that a leap day comes last.
math(EXPR month "${month_index} + 1")
if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
if(month GREATER 2)
    math(EXPR march_month "${month} - 3")
else()
    math(EXPR march_month "${month} + 9")
endif()
math(EXPR day_of_year "(153 * ${march_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR DICTIONARY_RELEASE_EPOCH "${days} * 86400 + ${seconds_of_day}")
