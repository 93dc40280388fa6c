# The reference job manager's portable core on the host layer, for tests that run it in-process.
file(GLOB VOLAX_JOBMANAGER_CORE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jobmanager/core/*.cpp)
add_library(volax_jobmanager_host STATIC ${VOLAX_JOBMANAGER_CORE})
# It reads the ports' stored destination lists with the core's reader.
target_link_libraries(volax_jobmanager_host PUBLIC volax_core)
target_compile_options(volax_jobmanager_host PRIVATE -Wall -Wextra -Wno-unused-parameter)
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_jobmanager_host)
