# volaxctl.exe: the command-line stand-in for the Windows 9x spooler.
file(GLOB VOLAXCTL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/volaxctl/*.cpp)
# The service commands look the NT calls up as runhaven does.
list(APPEND VOLAXCTL_SOURCES ${CMAKE_SOURCE_DIR}/jobmanager/win32/service_calls.cpp
     ${CMAKE_SOURCE_DIR}/jobmanager/win32/pipe_client.cpp)
# destination add ipp asks the printer for its state with runhaven's own IPP client; jobs and
# the spool folder are read with runhaven's own settings and spool files.
add_executable(volaxctl ${VOLAXCTL_SOURCES} ${VOLAX_SHIPPED_PROGRAM_SOURCES}
               ${CMAKE_SOURCE_DIR}/jobmanager/delivery/ipp_client.cpp ${CMAKE_SOURCE_DIR}/jobmanager/delivery/net_stream.cpp
               ${CMAKE_SOURCE_DIR}/jobmanager/win32/settings.cpp ${CMAKE_SOURCE_DIR}/jobmanager/win32/spool_records.cpp
               ${CMAKE_SOURCE_DIR}/jobmanager/win32/spool_replace.cpp ${CMAKE_SOURCE_DIR}/jobmanager/win32/spool_text_files.cpp
               ${CMAKE_SOURCE_DIR}/jobmanager/win32/spool_cleanup.cpp)
target_include_directories(volaxctl PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(volaxctl PRIVATE __USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN)
target_compile_options(volaxctl PRIVATE -Wall -Wextra)
# The job manager's core (destination kinds, the LPR queue rule, job records) and the
# monitor's own code (its registry helpers, its list store and its checks).
target_link_libraries(volaxctl PRIVATE volax_jobmanager_win32 volax_system_win32 winspool advapi32 wsock32)
target_link_options(volaxctl PRIVATE ${VOLAX_SHIPPED_PROGRAM_LINK})
if(VOLAX_9X_FACE)
    add_dependencies(volaxctl ${VOLAX_9X_FACE})
endif()

# fake_monitor.dll: a stand-in monitor with scripted misbehaviour, for volaxctl's own Wine test.
add_library(fake_monitor SHARED ${CMAKE_SOURCE_DIR}/tests/wine/fake_monitor/fake_monitor.cpp)
set_target_properties(fake_monitor PROPERTIES PREFIX "" OUTPUT_NAME fake_monitor)
target_include_directories(fake_monitor PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(fake_monitor PRIVATE __USE_MINGW_ANSI_STDIO=1)
target_link_options(fake_monitor PRIVATE ${VOLAX_PROGRAM_LINK} -Wl,--kill-at)
target_link_libraries(fake_monitor PRIVATE winspool)
