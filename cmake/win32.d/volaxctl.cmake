# volaxctl.exe: the command-line stand-in for the Windows 9x spooler.
file(GLOB VOLAXCTL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/volaxctl/*.cpp)
add_executable(volaxctl ${VOLAXCTL_SOURCES})
target_include_directories(volaxctl PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(volaxctl PRIVATE __USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN)
target_compile_options(volaxctl PRIVATE -Wall -Wextra)
target_link_libraries(volaxctl PRIVATE winspool advapi32)
target_link_options(volaxctl PRIVATE ${VOLAX_PROGRAM_LINK})
add_dependencies(volaxctl volaxmon)
