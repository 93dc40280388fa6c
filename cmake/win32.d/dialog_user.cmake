# dialog_user.exe: the scripted user of the port dialog, for the demo and the Wine tests.
add_executable(dialog_user ${CMAKE_SOURCE_DIR}/tests/wine/dialog_user/dialog_user.cpp)
target_compile_definitions(dialog_user PRIVATE __USE_MINGW_ANSI_STDIO=1)
target_compile_options(dialog_user PRIVATE -Wall -Wextra)
target_link_options(dialog_user PRIVATE ${VOLAX_PROGRAM_LINK})
