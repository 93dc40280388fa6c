# spooler_probe.exe: asks the spooler and the job manager what the setup's test checks
# (tests/setup/run); not a Wine-tier program of its own.
add_executable(spooler_probe ${CMAKE_SOURCE_DIR}/tests/setup/spooler_probe.cpp)
target_include_directories(spooler_probe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(spooler_probe PRIVATE __USE_MINGW_ANSI_STDIO=1)
target_compile_options(spooler_probe PRIVATE -Wall -Wextra)
target_link_libraries(spooler_probe PRIVATE winspool advapi32)
target_link_options(spooler_probe PRIVATE ${VOLAX_PROGRAM_LINK})
