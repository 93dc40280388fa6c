# The language modules VOLAX.ENU and VOLAX.DEU: resource-only DLLs compiled by windres from
# lang/*.rc and linked with a script that keeps the resource section alone (no code, no
# entry point, no imports). The file names carry the language as their extension, no ".dll".
set(VOLAX_LANG_DIR ${CMAKE_SOURCE_DIR}/lang)
file(GLOB VOLAX_LANG_INCLUDES CONFIGURE_DEPENDS ${VOLAX_LANG_DIR}/*.dlg)
set(VOLAX_LANG_MODULES)
foreach(lang ENU DEU)
    string(TOLOWER ${lang} lower)
    set(rc ${VOLAX_LANG_DIR}/volax_${lower}.rc)
    set(obj ${CMAKE_BINARY_DIR}/lang/volax_${lower}.res.o)
    set(module ${VOLAX_BIN}/VOLAX.${lang})
    if(lang STREQUAL DEU)
        volax_version_object(VOLAX.${lang} "Velmora Fanweave Port: deutsche Texte" dll version 0x407)
    else()
        volax_version_object(VOLAX.${lang} "Velmora Fanweave Port: English texts" dll version)
    endif()
    add_custom_command(OUTPUT ${obj}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lang
        COMMAND ${CMAKE_RC_COMPILER} -I ${CMAKE_SOURCE_DIR} -O coff -i ${rc} -o ${obj}
        DEPENDS ${rc} ${VOLAX_LANG_INCLUDES} ${CMAKE_SOURCE_DIR}/resources/resource_ids.h
            ${CMAKE_SOURCE_DIR}/tools/volaxctl/text_ids.h
        COMMENT "windres ${lang}")
    add_custom_command(OUTPUT ${module}
        COMMAND ${CMAKE_C_COMPILER} -shared -nostdlib -s -Wl,-e,0 -Wl,--subsystem,windows:4.0 -Wl,--enable-reloc-section
            -Wl,--major-os-version,4,--minor-os-version,0
            -Wl,-T,${VOLAX_LANG_DIR}/resource_only.ld -o ${module} ${obj} ${version}
        DEPENDS ${obj} ${version} ${VOLAX_LANG_DIR}/resource_only.ld
        COMMENT "language module VOLAX.${lang}")
    list(APPEND VOLAX_LANG_MODULES ${module})
endforeach()
add_custom_target(volax_lang ALL DEPENDS ${VOLAX_LANG_MODULES})
