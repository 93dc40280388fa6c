# Windows build: the monitor DLL without any C runtime, plus the programs around it.
set(VOLAX_BIN ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VOLAX_BIN})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VOLAX_BIN})
# The DLLs' entry routine by its stdcall name, and the 9x face, which some programs need beside them.
set(VOLAX_DLL_ENTRY _DllEntryPoint@12)
set(VOLAX_9X_FACE volaxmon)

# The Windows 9x face has no Unicode text and no Xcv requests: the core's files of the NT face
# stay out, and their imports with them.
set(VOLAX_9X_SOURCES ${VOLAX_SYSTEM_SOURCES})
list(FILTER VOLAX_9X_SOURCES EXCLUDE REGEX "/core/(wide_text|xcv_request)\\.cpp$")
add_library(volaxmon SHARED ${VOLAX_9X_SOURCES} monitor/dll/runtime.cpp monitor/dll/volaxmon.def)
set_target_properties(volaxmon PROPERTIES PREFIX "" OUTPUT_NAME volaxmon SUFFIX ".dll")
target_include_directories(volaxmon PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volaxmon PRIVATE ${VOLAX_SYSTEM_FLAGS} -Os -fno-asynchronous-unwind-tables
    -fno-stack-protector -fno-ident -march=i386 -mtune=generic)
target_compile_definitions(volaxmon PRIVATE WINVER=0x0400 _WIN32_WINDOWS=0x0400)
# No start files and no default libraries: the entry routine is DllEntryPoint itself, and the
# only imports are the system DLLs named here. libgcc is linked statically for the compiler's
# helpers (stack probes, 64-bit division).
target_link_options(volaxmon PRIVATE -nostdlib -nostartfiles -Wl,-e,_DllEntryPoint@12 -s
    -Wl,--enable-stdcall-fixup
    -Wl,--major-subsystem-version,4,--minor-subsystem-version,0,--major-os-version,4,--minor-os-version,0)
target_link_libraries(volaxmon PRIVATE kernel32 user32 gdi32 advapi32 winspool gcc)

# The core as an ordinary static library, for the programs that share it (the job manager).
add_library(volax_core_win32 STATIC ${VOLAX_CORE_SOURCES})
target_include_directories(volax_core_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_core_win32 PRIVATE ${VOLAX_SYSTEM_FLAGS})
target_link_libraries(volax_core_win32 PUBLIC advapi32)

# Programs (the job manager, tools, Wine tests) are ordinary Windows programs, linked statically.
set(VOLAX_PROGRAM_LINK -static -static-libgcc -static-libstdc++)
# The programs we ship (runhaven.exe, volaxctl.exe) load on Windows 95 and later: stripped, and
# with their own ANSI entries for the few Unicode calls the runtimes make (see the source).
set(VOLAX_SHIPPED_PROGRAM_SOURCES ${CMAKE_SOURCE_DIR}/core/programs/ansi_system_calls.cpp)
set(VOLAX_SHIPPED_PROGRAM_LINK ${VOLAX_PROGRAM_LINK} -s
    -Wl,--major-subsystem-version,4,--minor-subsystem-version,0,--major-os-version,4,--minor-os-version,0)
file(GLOB VOLAX_WIN32_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/win32.d/*.cmake)
foreach(part ${VOLAX_WIN32_CMAKE})
    include(${part})
endforeach()

# Every shipped binary carries the product's version (the language modules get theirs in
# lang.cmake).
volax_version_resource(volaxmon volaxmon.dll "Velmora Fanweave Port monitor (Windows 95, 98, Me)" dll)
volax_version_resource(volaxnt volaxnt.dll "Velmora Fanweave Port monitor (Windows 2000 and later)" dll)
volax_version_resource(volaxui volaxui.dll "Velmora Fanweave Port monitor: port dialogs" dll)
volax_version_resource(runhaven runhaven.exe "Velmora Runhaven job manager" app)
volax_version_resource(volaxctl volaxctl.exe "Velmora Fanweave Port command-line tool" app)
