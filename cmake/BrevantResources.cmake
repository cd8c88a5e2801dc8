# The two fonts of the user interface, compiled into our core objects as byte
# arrays (see resources/README.md). A script of our own writes the source, so
# the build needs neither network nor the framework's binary-data tool.

set(BREVANT_EMBEDDED_FONTS
    archivoBlackTtf=${CMAKE_CURRENT_SOURCE_DIR}/resources/ArchivoBlack-Regular.ttf
    baloo2BoldTtf=${CMAKE_CURRENT_SOURCE_DIR}/resources/Baloo2-Bold.ttf)
set(BREVANT_EMBEDDED_FONTS_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/BrevantEmbeddedFonts.cpp)

set(fontFiles)
foreach(entry IN LISTS BREVANT_EMBEDDED_FONTS)
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND fontFiles "${path}")
endforeach()

string(REPLACE ";" "|" entriesArgument "${BREVANT_EMBEDDED_FONTS}")
add_custom_command(
    OUTPUT ${BREVANT_EMBEDDED_FONTS_SOURCE}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${BREVANT_EMBEDDED_FONTS_SOURCE} -DNAMESPACE=BrevantResources
            "-DENTRIES=${entriesArgument}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedBinary.cmake
    DEPENDS ${fontFiles} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedBinary.cmake
    COMMENT "Embedding the interface fonts"
    VERBATIM)

target_sources(brevant_core_objects PRIVATE ${BREVANT_EMBEDDED_FONTS_SOURCE})
