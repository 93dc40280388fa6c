# The monitor's code as an ordinary static library, for Wine tests that call it directly
# against the real Win32 API.
add_library(volax_system_win32 STATIC ${VOLAX_SYSTEM_SOURCES})
target_include_directories(volax_system_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_system_win32 PRIVATE ${VOLAX_SYSTEM_FLAGS})
target_link_libraries(volax_system_win32 PUBLIC user32 gdi32 advapi32 winspool)

# Each tests/wine/*_test.cpp is one test program, wine_<name>.exe.
file(GLOB VOLAX_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*_test.cpp)
foreach(source ${VOLAX_WINE_TESTS})
    get_filename_component(name ${source} NAME_WE)
    add_executable(wine_${name} ${source})
    target_link_libraries(wine_${name} PRIVATE volax_system_win32 ${VOLAX_WINE_TEST_LIBRARIES_${name}})
    target_include_directories(wine_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/wine)
    target_link_options(wine_${name} PRIVATE ${VOLAX_PROGRAM_LINK})
    add_dependencies(wine_${name} volaxmon)
endforeach()
if(TARGET wine_nt_spooler_test)
    add_dependencies(wine_nt_spooler_test volaxnt volaxui volaxctl dialog_user runhaven volax_lang)
endif()
if(TARGET wine_delivery_kinds_test)
    add_dependencies(wine_delivery_kinds_test runhaven volaxctl)
endif()
