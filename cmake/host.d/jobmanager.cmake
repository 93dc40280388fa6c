# The reference job manager's portable core on the host layer, for tests that run it in-process.
file(GLOB VOLAX_JOBMANAGER_CORE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jobmanager/core/*.cpp)
# The job manager splits stored destination lists with the monitor's own function.
list(APPEND VOLAX_JOBMANAGER_CORE ${CMAKE_SOURCE_DIR}/admin/stored_list.cpp)
# The rows of runhaven's window, which need no window.
list(APPEND VOLAX_JOBMANAGER_CORE ${CMAKE_SOURCE_DIR}/jobmanager/window/job_rows.cpp)
add_library(volax_jobmanager_host STATIC ${VOLAX_JOBMANAGER_CORE})
target_link_libraries(volax_jobmanager_host PUBLIC volax_platform)
target_compile_options(volax_jobmanager_host PRIVATE -Wall -Wextra -Wno-unused-parameter)
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_jobmanager_host)
