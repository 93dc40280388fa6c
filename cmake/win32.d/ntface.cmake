# The NT face: volaxnt.dll (the monitor, InitializePrintMonitor2) and volaxui.dll (its UI
# module, InitializePrintMonitorUI), each the monitor's code with the face around it. Like
# volaxmon.dll they link no C runtime; the entry routine is the core's DllEntryPoint. Code that
# a module never calls (the dialog in the spooler's module) is dropped.
set(VOLAX_NT_FLAGS ${VOLAX_SYSTEM_FLAGS} -Os -fno-asynchronous-unwind-tables -fno-stack-protector -fno-ident
    -ffunction-sections -fdata-sections)
set(VOLAX_NT_LINK -nostdlib -nostartfiles -Wl,-e,${VOLAX_DLL_ENTRY} -s -Wl,--gc-sections -Wl,--enable-stdcall-fixup)
# The core without the Windows 9x face's entry routine and table.
set(VOLAX_NT_CORE ${VOLAX_SYSTEM_SOURCES})
list(FILTER VOLAX_NT_CORE EXCLUDE REGEX "/monitor/entry\\.cpp$")

foreach(module volaxnt volaxui)
    if(module STREQUAL volaxnt)
        file(GLOB face CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ntface/*.cpp)
        # The digest of each job's bytes, as the job manager checks it at the job's end.
        list(APPEND face ${CMAKE_SOURCE_DIR}/jobmanager/core/sha256.cpp ${CMAKE_SOURCE_DIR}/jobmanager/core/sha256_instructions.cpp)
        set(def ${CMAKE_SOURCE_DIR}/ntface/volaxnt.def)
    else()
        file(GLOB face CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ntui/*.cpp)
        set(def ${CMAKE_SOURCE_DIR}/ntui/volaxui.def)
    endif()
    add_library(${module} SHARED ${VOLAX_NT_CORE} ${face} ${CMAKE_SOURCE_DIR}/monitor/dll/runtime.cpp ${def})
    set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME ${module} SUFFIX ".dll")
    target_include_directories(${module} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_compile_options(${module} PRIVATE ${VOLAX_NT_FLAGS})
    target_compile_definitions(${module} PRIVATE WINVER=0x0501 _WIN32_WINNT=0x0501)
    target_link_options(${module} PRIVATE ${VOLAX_NT_LINK})
    target_link_libraries(${module} PRIVATE kernel32 user32 gdi32 advapi32 winspool gcc)
endforeach()

# The NT face's Wine test drives the spooler, which loads the face from the system directory
# after volaxctl install --nt; it reads runhaven.exe's spool files with the job manager's core.
set(VOLAX_WINE_TEST_LIBRARIES_nt_spooler_test volax_jobmanager_win32 advapi32)
