# orvel_library(NAME DIR [DEPS ...]): a static library of every .cpp file in DIR.
# Engine libraries are given no SDL, FLTK or X11 include path on purpose, so a
# stray platform include in the engine fails to build.
function(orvel_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN} Threads::Threads)
endfunction()

# orvel_test_dir(NAME DIR [LABELS label...] [DEPS dep...]): one GoogleTest
# program of every .cpp file in DIR, its cases registered with CTest as NAME.*.
function(orvel_test_dir name dir)
  cmake_parse_arguments(T "" "" "LABELS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # One label per suite: the discovered tests' property list cannot carry a
  # list, and two labels would come out as "unit" alone.
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  # Leaks that libraries outside the project keep for good are not ours to report;
  # nor is the list of suppressions used, which would land on the standard error
  # of every saver a test starts and checks.
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# orvel_tsan_suite(NAME DIR [DEPS dep...]): a test program whose code runs on
# several threads; the test command also runs it under ThreadSanitizer.
function(orvel_tsan_suite name dir)
  orvel_test_dir(${name} ${dir} LABELS threads ${ARGN})
endfunction()
