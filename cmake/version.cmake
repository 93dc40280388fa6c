# The product's one version: the first line of the file VERSION ("MAJOR.MINOR.PATCH"). It goes
# into the header product_version.h (for what the programs show) and, on Windows, into the
# version resource of every shipped binary; scripts/package hands it to the setup program.
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION VOLAX_VERSION LIMIT_COUNT 1)
string(STRIP "${VOLAX_VERSION}" VOLAX_VERSION)
if(NOT VOLAX_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "VERSION holds \"${VOLAX_VERSION}\", not MAJOR.MINOR.PATCH")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
string(REPLACE "." "," VOLAX_VERSION_COMMAS "${VOLAX_VERSION},0")
set(VOLAX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/core/product_version.h.in ${VOLAX_GENERATED_DIR}/product_version.h @ONLY)
include_directories(${VOLAX_GENERATED_DIR})

# The object of the version resource of the binary FILE_NAME ("runhaven.exe"), described as
# DESCRIPTION, of TYPE "app" or "dll", in LANGUAGE (a Windows language id, 0x409 by default);
# its path in OUT.
function(volax_version_object FILE_NAME DESCRIPTION TYPE OUT)
    set(VOLAX_FILE_NAME ${FILE_NAME})
    set(VOLAX_FILE_DESCRIPTION ${DESCRIPTION})
    if(TYPE STREQUAL "app")
        set(VOLAX_FILE_TYPE 0x1L)
    else()
        set(VOLAX_FILE_TYPE 0x2L)
    endif()
    set(VOLAX_VERSION_LANGUAGE 0x409)
    if(ARGC GREATER 4)
        set(VOLAX_VERSION_LANGUAGE ${ARGV4})
    endif()
    math(EXPR language "${VOLAX_VERSION_LANGUAGE}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${language}" 2 -1 digits)
    string(LENGTH "${digits}" length)
    while(length LESS 4)
        set(digits "0${digits}")
        string(LENGTH "${digits}" length)
    endwhile()
    string(TOUPPER "${digits}04E4" VOLAX_VERSION_BLOCK)
    set(rc ${VOLAX_GENERATED_DIR}/version/${FILE_NAME}.rc)
    set(obj ${VOLAX_GENERATED_DIR}/version/${FILE_NAME}.res.o)
    configure_file(${CMAKE_SOURCE_DIR}/core/version_info.rc.in ${rc} @ONLY)
    add_custom_command(OUTPUT ${obj}
        COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${obj}
        DEPENDS ${rc}
        COMMENT "version resource of ${FILE_NAME}")
    set(${OUT} ${obj} PARENT_SCOPE)
endfunction()

# Links the version resource into TARGET.
function(volax_version_resource TARGET FILE_NAME DESCRIPTION TYPE)
    volax_version_object(${FILE_NAME} "${DESCRIPTION}" ${TYPE} obj)
    set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${TARGET} PRIVATE ${obj})
endfunction()
