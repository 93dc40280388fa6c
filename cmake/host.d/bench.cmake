# The host benchmarks (tests/bench/host, Google Benchmark): the monitor's own code against the
# bare calls it cannot avoid. Built only when the 32-bit Google Benchmark is installed (Debian's
# libbenchmark-dev:i386); nothing else depends on them. scripts/bench builds them optimised and
# runs them. Not built for the fuzz preset.
if(VOLAX_FUZZ)
    return()
endif()

# The host build is 32-bit: look in the i386 library folder only, so that a 64-bit copy of the
# library (libbenchmark-dev:amd64) is never picked up.
set(VOLAX_BENCHMARK_DIR /usr/lib/i386-linux-gnu/cmake/benchmark CACHE PATH
    "Folder of the 32-bit Google Benchmark's benchmarkConfig.cmake")
find_package(benchmark CONFIG QUIET PATHS ${VOLAX_BENCHMARK_DIR} NO_DEFAULT_PATH)
if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark (32-bit) not found: the host benchmarks are not built")
    return()
endif()

file(GLOB VOLAX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench/host/*.cpp)
add_executable(volax_host_bench ${VOLAX_BENCH_SOURCES})
# The language modules' .res files (cmake/host.d/lang.cmake) give EnumPorts its description.
target_link_libraries(volax_host_bench PRIVATE volax_system volax_lang_res_dir benchmark::benchmark)
target_include_directories(volax_host_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/bench/host)
target_compile_options(volax_host_bench PRIVATE -Wall -Wextra -Wno-unused-parameter)
