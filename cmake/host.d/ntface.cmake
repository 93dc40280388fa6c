# The NT face (ntface/: the spooler's monitor; ntui/: its UI module) on the host layer, whose
# spooler reaches the monitor's Xcv entries as Windows' does, for the tests of both modules.
file(GLOB VOLAX_NT_FACE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ntface/*.cpp ${CMAKE_SOURCE_DIR}/ntui/*.cpp)
add_library(volax_nt_faces STATIC ${VOLAX_NT_FACE_SOURCES})
# The job's digest comes from the job manager's core.
target_link_libraries(volax_nt_faces PUBLIC volax_system volax_jobmanager_host)
target_compile_options(volax_nt_faces PRIVATE ${VOLAX_SYSTEM_FLAGS})
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_nt_faces)
