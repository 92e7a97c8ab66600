# Release packages: a Debian package of the native program, made by
# dpkg-buildpackage (cmake --workflow --preset package), and a zip of the
# Windows program (cmake --workflow --preset package-windows). The same
# sources make the same packages, byte for byte, wherever, by whomever and on
# whatever file system they are built (CI checks it with reprotest): the
# Debian package's tools see to it for theirs, windows_zip.cmake for the
# zip.

if(WIN32)
    # dictionary-<version>-win32.zip: the program, a README in English and
    # one in Russian, and the licence, all with the CR LF line ends of
    # Windows. Both READMEs hold Russian words, so both are UTF-16
    # (little-endian, with its byte order mark), which Notepad and cmd's type
    # show right whatever the console's code page; in the ANSI code page
    # the English one showed its words as mojibake wherever that is not 1251.
    string(ASCII 239 187 191 byte_order_mark)  # U+FEFF in UTF-8, to open the file
    find_program(DICTIONARY_ICONV iconv REQUIRED)
    foreach(readme README README.ru)
        configure_file(packaging/${readme}.txt.in ${readme}.utf8.txt @ONLY NEWLINE_STYLE CRLF)
        execute_process(COMMAND "${DICTIONARY_ICONV}" -f UTF-8 -t UTF-16LE
            INPUT_FILE "${PROJECT_BINARY_DIR}/${readme}.utf8.txt"
            OUTPUT_FILE "${PROJECT_BINARY_DIR}/${readme}.txt"
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/README.ru.txt"
        "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
    # The zip (target zip, the package-windows preset), its entries in this
    # order, with the release date as their time.
    find_program(DICTIONARY_ZIP zip)
    set(zip_files "$<TARGET_FILE:dictionary>" "${PROJECT_BINARY_DIR}/README.txt"
        "${PROJECT_BINARY_DIR}/README.ru.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt")
    list(JOIN zip_files "|" zip_files)
    if(DICTIONARY_ZIP)
        add_custom_target(zip
            COMMAND "${CMAKE_COMMAND}" "-DZIP=${DICTIONARY_ZIP}" "-DSTRIP=${CMAKE_STRIP}"
                "-DEPOCH=${DICTIONARY_RELEASE_EPOCH}" "-DFILES=${zip_files}" "-DSTAGE=${PROJECT_BINARY_DIR}/zip"
                "-DOUTPUT=${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip"
                -P "${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake"
            DEPENDS dictionary
            VERBATIM)
    else()
        add_custom_target(zip
            COMMAND "${CMAKE_COMMAND}" -E echo "The zip is made by Info-ZIP's zip, which is not installed. On Debian: apt-get install zip"
            COMMAND "${CMAKE_COMMAND}" -E false
            VERBATIM)
    endif()
else()
    # The Debian package: dpkg-buildpackage makes it from debian/, with the
    # source package, the -dbgsym package and the .buildinfo, in build-package/
    # (target deb, the package preset). Its install step is this project's.
    option(DICTIONARY_PACKAGE "This build makes the Debian package (the package preset)" OFF)
    if(DICTIONARY_PACKAGE)
        find_program(DICTIONARY_DPKG_BUILDPACKAGE dpkg-buildpackage)
        find_program(DICTIONARY_DH dh)
        if(NOT DICTIONARY_DPKG_BUILDPACKAGE OR NOT DICTIONARY_DH)
            message(FATAL_ERROR "The Debian package is built by dpkg-buildpackage and debhelper, which are "
                "not installed. On Debian: apt-get install dpkg-dev debhelper")
        endif()
        # The Debian architecture the binary packages are for: this
        # machine's, or another one's, cross-built (a package-<architecture>
        # preset).
        set(DICTIONARY_DEB_ARCHITECTURE "" CACHE STRING "Debian architecture of the package; empty: this machine's")
        add_custom_target(deb
            COMMAND "${PROJECT_SOURCE_DIR}/packaging/build_deb.sh" "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}"
                ${DICTIONARY_DEB_ARCHITECTURE}
            USES_TERMINAL VERBATIM)
    endif()
endif()
