# qelvan_add_test(NAME SOURCES... LIBS...): one GoogleTest executable (a folder's
# tests, or a group of them), each test discovered by CTest.
# GUI tests run offscreen. Tests pin their own locale and format settings, so
# nothing here depends on the machine's locale.
include(GoogleTest)
function(qelvan_add_test name)
  cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # A test's own main (one that creates a QApplication) wins over gtest_main's.
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${name} PRIVATE QELVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  qelvan_set_warnings(${name})
  # RESOURCE_LOCK: tests that share something outside the process (a print
  # queue and its output file) never run beside each other under ctest -j.
  set(lock "")
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()
