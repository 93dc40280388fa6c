# The reference job manager's portable core on the host layer, for tests that run it in-process.
file(GLOB VOLAX_JOBMANAGER_CORE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jobmanager/core/*.cpp)
# The rows of runhaven's window and the choice of its language, which need no window.
list(APPEND VOLAX_JOBMANAGER_CORE ${CMAKE_SOURCE_DIR}/jobmanager/window/job_rows.cpp)
add_library(volax_jobmanager_host STATIC ${VOLAX_JOBMANAGER_CORE})
# It reads the ports' stored destination lists with the core's reader.
target_link_libraries(volax_jobmanager_host PUBLIC volax_core)
target_compile_options(volax_jobmanager_host PRIVATE -Wall -Wextra -Wno-unused-parameter)
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_jobmanager_host)
# The tests' job manager: scripted answers, a trace and injected faults over the core's.
file(GLOB VOLAX_MANAGER_DOUBLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/manager_double/*.cpp)
add_library(volax_manager_double_host STATIC ${VOLAX_MANAGER_DOUBLE})
target_link_libraries(volax_manager_double_host PUBLIC volax_jobmanager_host)
target_compile_options(volax_manager_double_host PRIVATE -Wall -Wextra -Wno-unused-parameter)
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_manager_double_host)
