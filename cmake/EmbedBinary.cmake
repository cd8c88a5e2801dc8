# Writes a C++ source that holds files as constant byte arrays.
# Run as a script: cmake -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DENTRIES=<symbol=path|symbol=path...> -P EmbedBinary.cmake
# Every symbol gets `const unsigned char symbol[]` and `const int symbolSize`.

if(NOT OUTPUT OR NOT NAMESPACE OR NOT ENTRIES)
    message(FATAL_ERROR "EmbedBinary.cmake needs OUTPUT, NAMESPACE and ENTRIES")
endif()

string(REPLACE "|" ";" ENTRIES "${ENTRIES}")

set(text "// Generated at build time from the files named below; do not edit.\n\n")
string(APPEND text "namespace ${NAMESPACE}\n{\n")

# CMake's regular expressions have no counted repetition: 16 bytes a line.
string(REPEAT "0x..," 16 linePattern)
foreach(entry IN LISTS ENTRIES)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} symbol)
    math(EXPR pathStart "${split} + 1")
    string(SUBSTRING "${entry}" ${pathStart} -1 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    if(size EQUAL 0)
        message(FATAL_ERROR "EmbedBinary.cmake: ${path} is empty")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(${linePattern})" "\\1\n    " bytes "${bytes}")
    get_filename_component(fileName "${path}" NAME)
    string(APPEND text "    // ${fileName}\n")
    string(APPEND text "    extern const unsigned char ${symbol}[];\n")
    string(APPEND text "    extern const int ${symbol}Size;\n")
    string(APPEND text "    const unsigned char ${symbol}[] = {\n    ${bytes}\n    };\n")
    string(APPEND text "    const int ${symbol}Size = ${size};\n\n")
endforeach()
string(APPEND text "}\n")

# Only touch the output when it changes, so an unchanged font causes no rebuild.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL text)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
