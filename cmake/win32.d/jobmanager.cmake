# The reference job manager: its portable core as a library (also for Wine tests and the
# transport benchmark), and runhaven.exe around it.
file(GLOB VOLAX_JOBMANAGER_CORE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jobmanager/core/*.cpp)
add_library(volax_jobmanager_win32 STATIC ${VOLAX_JOBMANAGER_CORE})
target_include_directories(volax_jobmanager_win32 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_jobmanager_win32 PRIVATE -Wall -Wextra -Wno-unused-parameter)
# It reads the ports' stored destination lists with the core's reader.
target_link_libraries(volax_jobmanager_win32 PUBLIC volax_core_win32 user32 advapi32)

# The tests' job manager (scripted answers, a trace, injected faults), for Wine tests and the
# fault build.
file(GLOB VOLAX_MANAGER_DOUBLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/manager_double/*.cpp)
add_library(volax_manager_double_win32 STATIC ${VOLAX_MANAGER_DOUBLE})
target_link_libraries(volax_manager_double_win32 PUBLIC volax_jobmanager_win32)
target_compile_options(volax_manager_double_win32 PRIVATE -Wall -Wextra -Wno-unused-parameter)

file(GLOB VOLAX_RUNHAVEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jobmanager/win32/*.cpp
     ${CMAKE_SOURCE_DIR}/jobmanager/delivery/*.cpp ${CMAKE_SOURCE_DIR}/jobmanager/window/*.cpp)
# runhaven's window takes its texts from the language modules; the English one is also linked
# into runhaven itself (the object lang.cmake compiles), for a runhaven without its modules.
set(VOLAX_RUNHAVEN_OWN_TEXTS ${CMAKE_BINARY_DIR}/lang/volax_enu.res.o)
set_source_files_properties(${VOLAX_RUNHAVEN_OWN_TEXTS} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
list(APPEND VOLAX_RUNHAVEN_SOURCES ${VOLAX_RUNHAVEN_OWN_TEXTS})
add_executable(runhaven WIN32 ${VOLAX_RUNHAVEN_SOURCES} ${VOLAX_SHIPPED_PROGRAM_SOURCES})
# Winsock 1.1 (WSOCK32.dll, in every Windows 95) for RAW and LPR, the spooler for printer ports.
# Common controls and the notification icon as Windows 95 has them, for its window.
target_link_libraries(runhaven PRIVATE volax_jobmanager_win32 wsock32 winspool comctl32 shell32)
target_compile_options(runhaven PRIVATE -Wall -Wextra -Wno-unused-parameter)
# Under Wine a window procedure runs on a stack that must also hold the message's data: a
# WM_COPYDATA packet larger than the free stack ends the process before it is handled. The
# default reserve (2 MiB) would limit a write to about 2 MiB; 64 MiB are reserved, not used.
target_link_options(runhaven PRIVATE ${VOLAX_SHIPPED_PROGRAM_LINK} -Wl,--stack,67108864)

# The fault build: the same program obeying the fault values of its settings, for the soak
# test only. Never shipped.
add_executable(runhaven_faults WIN32 ${VOLAX_RUNHAVEN_SOURCES})
target_compile_definitions(runhaven_faults PRIVATE RUNHAVEN_FAULT_BUILD)
target_link_libraries(runhaven_faults PRIVATE volax_manager_double_win32 volax_jobmanager_win32 wsock32 winspool comctl32 shell32)
target_compile_options(runhaven_faults PRIVATE -Wall -Wextra -Wno-unused-parameter)
target_link_options(runhaven_faults PRIVATE ${VOLAX_PROGRAM_LINK} -Wl,--stack,67108864)

# The job path test drives the monitor DLL against runhaven.exe and checks digests with the core.
set(VOLAX_WINE_TEST_LIBRARIES_job_path_test volax_jobmanager_win32)

# The transport benchmark (scripts/bench-transport): not a test.
add_executable(bench_transport ${CMAKE_SOURCE_DIR}/tests/bench/transport_bench.cpp)
target_include_directories(bench_transport PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_options(bench_transport PRIVATE ${VOLAX_PROGRAM_LINK})
add_dependencies(bench_transport ${VOLAX_9X_FACE} runhaven)

# The delivery test checks digests with the core and starts the real servers with the script
# real_servers, which lies beside the test programs.
set(VOLAX_WINE_TEST_LIBRARIES_delivery_test volax_jobmanager_win32)
# ... and listens on a free port of its own, for the printer that destination add finds there.
set(VOLAX_WINE_TEST_LIBRARIES_volaxctl_delivery_test volax_jobmanager_win32 wsock32)
# The delivery kinds test reads the records back with the core and prints through Wine's spooler.
set(VOLAX_WINE_TEST_LIBRARIES_delivery_kinds_test volax_jobmanager_win32 winspool)
configure_file(${CMAKE_SOURCE_DIR}/tests/wine/real_servers ${VOLAX_BIN}/real_servers COPYONLY)
# The pool test: slow, dead and stalling printers of the tests' own beside the test programs.
configure_file(${CMAKE_SOURCE_DIR}/tests/wine/slow_sink.py ${VOLAX_BIN}/slow_sink.py COPYONLY)
set(VOLAX_WINE_TEST_LIBRARIES_pool_test volax_jobmanager_win32)
# The planted records test compares what a sink got by digest; the request deadline test too,
# and reads the records back with the core.
set(VOLAX_WINE_TEST_LIBRARIES_planted_records_test volax_jobmanager_win32)
set(VOLAX_WINE_TEST_LIBRARIES_request_deadline_test volax_jobmanager_win32)
# The IPP delivery test reads the records back with the core.
set(VOLAX_WINE_TEST_LIBRARIES_ipp_delivery_test volax_jobmanager_win32)

# The delivery benchmark (scripts/bench-delivery): not a test.
add_executable(bench_delivery ${CMAKE_SOURCE_DIR}/tests/bench/delivery_bench.cpp)
target_include_directories(bench_delivery PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(bench_delivery PRIVATE wsock32)
target_link_options(bench_delivery PRIVATE ${VOLAX_PROGRAM_LINK})
add_dependencies(bench_delivery ${VOLAX_9X_FACE} runhaven)

# The pool benchmark (scripts/bench-pool): not a test.
add_executable(bench_pool ${CMAKE_SOURCE_DIR}/tests/bench/pool_bench.cpp)
target_include_directories(bench_pool PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests/wine)
target_link_libraries(bench_pool PRIVATE volax_jobmanager_win32)
target_link_options(bench_pool PRIVATE ${VOLAX_PROGRAM_LINK})
add_dependencies(bench_pool ${VOLAX_9X_FACE} runhaven)

# The window test reads the records and the pool's state with the core, and needs runhaven,
# its language modules and volaxctl beside it.
set(VOLAX_WINE_TEST_LIBRARIES_runhaven_window_test volax_jobmanager_win32 comctl32 gdi32 shell32)

# Printing through Wine's own spooler, the NT face against its Local Port (scripts/bench).
# It digests as the monitor does, for the floor it prints.
add_executable(bench_nt_spooler ${CMAKE_SOURCE_DIR}/tests/bench/nt_spooler_bench.cpp
    ${CMAKE_SOURCE_DIR}/jobmanager/core/sha256.cpp ${CMAKE_SOURCE_DIR}/jobmanager/core/sha256_instructions.cpp)
target_include_directories(bench_nt_spooler PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
    ${CMAKE_SOURCE_DIR}/tests/wine)
target_link_libraries(bench_nt_spooler PRIVATE winspool)
target_link_options(bench_nt_spooler PRIVATE ${VOLAX_PROGRAM_LINK})
add_dependencies(bench_nt_spooler volaxnt volaxui runhaven volaxctl)

# The version test reads the version resources of the shipped binaries and starts runhaven.
set(VOLAX_WINE_TEST_LIBRARIES_version_test version)

# The service's window test writes records with the core and reads the window across processes.
set(VOLAX_WINE_TEST_LIBRARIES_service_window_test volax_jobmanager_win32)
