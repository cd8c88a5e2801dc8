# The picture gallery: brevant_gallery renders every item registered by a .cpp
# file in tests/gallery/ at 1x and 2x into <build folder>/gallery/. Included
# from tests/CMakeLists.txt.

file(GLOB BREVANT_GALLERY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gallery/*.cpp)
add_executable(brevant_gallery ${BREVANT_GALLERY_SOURCES})
target_include_directories(brevant_gallery PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(brevant_gallery PRIVATE brevant_test_support)
brevant_warnings(brevant_gallery)
# Without --out the pictures go to <build folder>/gallery/, wherever it is run from.
target_compile_definitions(brevant_gallery PRIVATE BREVANT_GALLERY_DEFAULT_OUT="${PROJECT_BINARY_DIR}/gallery")

add_test(NAME gallery COMMAND brevant_gallery --out ${PROJECT_BINARY_DIR}/gallery)
set_tests_properties(gallery PROPERTIES LABELS gallery TIMEOUT 300)
