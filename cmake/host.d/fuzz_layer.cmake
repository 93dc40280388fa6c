# In the fuzz build the host layer is not instrumented for coverage (it stays under ASan and
# UBSan): the fuzzers are to be guided by the system's own code, and the layer's raster painting,
# counted pixel by pixel, would otherwise take most of each run.
if(VOLAX_FUZZ)
    target_compile_options(volax_platform PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
