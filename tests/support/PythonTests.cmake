# Read by ctest, not by cmake: each folder of Python tests names a small
# script in its TEST_INCLUDE_FILES (written by dulmo_discover_python_tests in
# tests/CMakeLists.txt) that includes this file and calls the function below
# every time ctest reads the tests, so a new module or class is found without
# an edit in CMake.

# Adds one test per class that support.list_tests finds in tests/<package>,
# named as Python names it (x11.test_one_shot.ExactText) and run by
# unittest with `environment`. A class that needs root runs through
# `as_root` (scripts/lib/as-root), with its environment given as arguments
# (sudo starts it with a clean one); where no root can be had, as-root says
# so and the test is skipped. A module that fails to import, or has no test,
# is one failing test named after the module.
function(dulmo_add_listed_python_tests package python cmake environment as_root)
  execute_process(
    COMMAND "${cmake}" -E env ${environment} "${python}" -B -m support.list_tests ${package}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  # A test that fails with the message given.
  set(fail "${python}" -c "import sys\nsys.exit(sys.argv[1])")
  if(NOT status EQUAL 0)
    add_test(${package}.list_tests ${fail} "The tests in ${package} could not be listed (${status}):\n${errors}")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^RUN (.+)$")
      add_test(${CMAKE_MATCH_1} "${python}" -B -m unittest -v ${CMAKE_MATCH_1})
    elseif(line MATCHES "^ROOT (.+)$")
      add_test(${CMAKE_MATCH_1} "${as_root}" env ${environment} "${python}" -B -m unittest -v ${CMAKE_MATCH_1})
      set_tests_properties(${CMAKE_MATCH_1} PROPERTIES SKIP_RETURN_CODE 77)
    elseif(line MATCHES "^EMPTY (.+)$")
      add_test(${CMAKE_MATCH_1} ${fail} "${CMAKE_MATCH_1} has no test: no TestCase class with a test_ method")
    else()
      continue()
    endif()
    # The tests bound their own waits; this is the last resort, above what
    # the longest class (x11.test_keeper.Load) takes beside other builds.
    set_tests_properties(${CMAKE_MATCH_1} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 240)
  endforeach()
endfunction()
