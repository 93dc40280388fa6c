# volaxctl's texts for the host tests: the table of its English texts, checked against both
# language modules, and the folder of its sources, whose every text identifier the check reads.
add_library(volax_ctl_texts STATIC ${CMAKE_SOURCE_DIR}/tools/volaxctl/text_table.cpp)
target_compile_definitions(volax_ctl_texts INTERFACE VOLAXCTL_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tools/volaxctl")
list(APPEND VOLAX_HOST_TEST_LIBRARIES volax_ctl_texts)
