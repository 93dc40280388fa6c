# Host build: the monitor's code on the host Win32 layer, with the unit tests.
option(VOLAX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VOLAX_FUZZ "Build the libFuzzer targets of tests/fuzz (clang) instead of the unit tests" OFF)
if(VOLAX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VOLAX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

file(GLOB VOLAX_PLATFORM_SOURCES CONFIGURE_DEPENDS tests/host/win32/*.cpp)
add_library(volax_platform STATIC ${VOLAX_PLATFORM_SOURCES})
target_include_directories(volax_platform PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(volax_platform PRIVATE -Wall -Wextra -Wno-unused-parameter)

add_library(volax_core STATIC ${VOLAX_CORE_SOURCES})
target_link_libraries(volax_core PUBLIC volax_platform)
target_compile_options(volax_core PRIVATE ${VOLAX_SYSTEM_FLAGS})

set(VOLAX_SYSTEM_ONLY ${VOLAX_SYSTEM_SOURCES})
list(REMOVE_ITEM VOLAX_SYSTEM_ONLY ${VOLAX_CORE_SOURCES})
add_library(volax_system STATIC ${VOLAX_SYSTEM_ONLY})
target_link_libraries(volax_system PUBLIC volax_core)
target_compile_options(volax_system PRIVATE ${VOLAX_SYSTEM_FLAGS})

# Peers and tools add their portable cores here as they come.
file(GLOB VOLAX_HOST_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/host.d/*.cmake)
foreach(part ${VOLAX_HOST_CMAKE})
    include(${part})
endforeach()

if(VOLAX_FUZZ)
    file(GLOB VOLAX_FUZZ_TARGETS CONFIGURE_DEPENDS tests/fuzz/*_fuzz.cpp)
    foreach(source ${VOLAX_FUZZ_TARGETS})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE volax_system ${VOLAX_HOST_TEST_LIBRARIES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    endforeach()
    return()
endif()

# GoogleTest from the Debian source package, built here for 32 bits.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(GoogleTest)
file(GLOB_RECURSE VOLAX_HOST_TESTS CONFIGURE_DEPENDS tests/host/*.cpp)
# The host Win32 layer below tests/host/win32 is a library of its own, not tests.
list(FILTER VOLAX_HOST_TESTS EXCLUDE REGEX "/tests/host/win32/")
add_executable(volax_host_tests ${VOLAX_HOST_TESTS})
target_link_libraries(volax_host_tests PRIVATE volax_system ${VOLAX_HOST_TEST_LIBRARIES} gtest gtest_main)
target_include_directories(volax_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/host)
gtest_discover_tests(volax_host_tests DISCOVERY_TIMEOUT 60)
