# In the fuzz build the host layer is not instrumented for coverage (it stays under ASan and
# UBSan): the fuzzers are to be guided by the system's own code, not by the paths of the layer
# that stands in for Windows.
if(VOLAX_FUZZ)
    target_compile_options(volax_platform PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
