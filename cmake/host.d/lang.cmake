# The language modules for the host tests: windres compiles the same lang/*.rc that make
# VOLAX.ENU and VOLAX.DEU into standard .res files, which the host layer reads into a module's
# resources (tests/host/win32/host_resources.h). Tests find them in VOLAX_LANG_RES_DIR, as
# VOLAX.<language>.res.
find_program(VOLAX_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)
set(VOLAX_LANG_DIR ${CMAKE_SOURCE_DIR}/lang)
set(VOLAX_LANG_RES_DIR ${CMAKE_BINARY_DIR}/lang)
file(GLOB VOLAX_LANG_INCLUDES CONFIGURE_DEPENDS ${VOLAX_LANG_DIR}/*.dlg)
set(VOLAX_LANG_RES_FILES)
foreach(lang ENU DEU)
    string(TOLOWER ${lang} lower)
    set(rc ${VOLAX_LANG_DIR}/volax_${lower}.rc)
    set(res ${VOLAX_LANG_RES_DIR}/VOLAX.${lang}.res)
    add_custom_command(OUTPUT ${res}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VOLAX_LANG_RES_DIR}
        COMMAND ${VOLAX_WINDRES} -I ${CMAKE_SOURCE_DIR} -O res -i ${rc} -o ${res}
        DEPENDS ${rc} ${VOLAX_LANG_INCLUDES} ${CMAKE_SOURCE_DIR}/resources/resource_ids.h
            ${CMAKE_SOURCE_DIR}/tools/volaxctl/text_ids.h
        COMMENT "windres ${lang} (.res for the host tests)")
    list(APPEND VOLAX_LANG_RES_FILES ${res})
endforeach()
add_custom_target(volax_lang_res ALL DEPENDS ${VOLAX_LANG_RES_FILES})

# Linked into the test binary: carries the directory and the build order.
add_library(volax_lang_res_dir INTERFACE)
target_compile_definitions(volax_lang_res_dir INTERFACE VOLAX_LANG_RES_DIR="${VOLAX_LANG_RES_DIR}")
add_dependencies(volax_lang_res_dir volax_lang_res)
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_lang_res_dir)
