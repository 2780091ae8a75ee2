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

# The engine's fence: a folder of stand-ins for the headers engine code must not
# reach (the toolkits' and the back ends'), each one stopping the build with a
# message. It is searched before every other folder of an engine target, so a
# stray include meets the stand-in even where the real header would be found.
set(ORVEL_FENCE_DIR ${CMAKE_BINARY_DIR}/engine_fence)
set(ORVEL_FENCE_MESSAGE "engine code may not include a toolkit or back-end header")

# orvel_fence_headers(FOLDER PREFIX): every header under FOLDER gets a stand-in
# at PREFIX/<its path under FOLDER>.
function(orvel_fence_headers folder prefix)
  file(GLOB_RECURSE headers RELATIVE ${folder} ${folder}/*.h ${folder}/*.H)
  foreach(header ${headers})
    file(CONFIGURE OUTPUT ${ORVEL_FENCE_DIR}/${prefix}/${header}
      CONTENT "#error \"${ORVEL_FENCE_MESSAGE}: ${prefix}/${header}\"\n")
  endforeach()
endfunction()

# orvel_fence(TARGET...): puts the fence before the targets' include folders.
function(orvel_fence)
  foreach(target ${ARGN})
    target_include_directories(${target} BEFORE PRIVATE ${ORVEL_FENCE_DIR})
  endforeach()
endfunction()
