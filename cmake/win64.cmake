# 64-bit Windows build: what 64-bit Windows loads or runs of ours. Its spooler is a 64-bit
# process and loads 64-bit monitors only, so the NT face and its UI module are built for it, with
# runhaven.exe, volaxctl.exe and the language modules, and the tests' 64-bit programs. The
# Windows 9x face is 32-bit only and stays in the 32-bit build (cmake/win32.cmake). The parts of
# cmake/win32.d that both widths share are included from there, so each target is defined once.
set(VOLAX_BIN ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VOLAX_BIN})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VOLAX_BIN})
# x86_64 has one calling convention and no decorated names: the entry routine is plain.
set(VOLAX_DLL_ENTRY DllEntryPoint)
# No 9x face here: targets that need it in the 32-bit build depend on nothing in its place.
set(VOLAX_9X_FACE)

# The core as an ordinary static library, for the programs that share it (the job manager).
add_library(volax_core_win32 STATIC ${VOLAX_CORE_SOURCES})
target_include_directories(volax_core_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_core_win32 PRIVATE ${VOLAX_SYSTEM_FLAGS})
target_link_libraries(volax_core_win32 PUBLIC advapi32)

# The monitor's code as an ordinary static library, for volaxctl.
set(VOLAX_SYSTEM_ONLY ${VOLAX_SYSTEM_SOURCES})
list(REMOVE_ITEM VOLAX_SYSTEM_ONLY ${VOLAX_CORE_SOURCES})
add_library(volax_system_win32 STATIC ${VOLAX_SYSTEM_ONLY})
target_include_directories(volax_system_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_system_win32 PRIVATE ${VOLAX_SYSTEM_FLAGS})
target_link_libraries(volax_system_win32 PUBLIC volax_core_win32 user32 gdi32 advapi32 winspool)

# Programs are linked statically, as in the 32-bit build. 64-bit Windows is of the NT family, so
# the shipped programs need none of the ANSI stand-ins that the 32-bit build links for Windows 95.
set(VOLAX_PROGRAM_LINK -static -static-libgcc -static-libstdc++)
set(VOLAX_SHIPPED_PROGRAM_SOURCES)
set(VOLAX_SHIPPED_PROGRAM_LINK ${VOLAX_PROGRAM_LINK} -s)

foreach(part lang ntface jobmanager volaxctl setup_tests dialog_user)
    include(${CMAKE_SOURCE_DIR}/cmake/win32.d/${part}.cmake)
endforeach()
file(GLOB VOLAX_WIN64_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/win64.d/*.cmake)
foreach(part ${VOLAX_WIN64_CMAKE})
    include(${part})
endforeach()
