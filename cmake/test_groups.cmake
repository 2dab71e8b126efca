# kv3_test_groups(TARGET [PROPERTY VALUE]...): once TARGET is built, its
# tests are listed and handed to ctest a suite at a time, a few tests to a
# process (cmake/test_groups.py says why); each group writes GoogleTest's
# XML results into build/test-results/ (build-san/ likewise).
set(KV3_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")

function(kv3_test_groups target)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND python3 "${CMAKE_SOURCE_DIR}/cmake/test_groups.py" "$<TARGET_FILE:${target}>" "${ctest_file}"
            "${KV3_TEST_RESULTS}" "${CMAKE_CURRENT_BINARY_DIR}" ${ARGN}
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
