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
  # GoogleTest's headers cost each test file seconds to parse: once per program.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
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


# The engine's layers: one folder of src/ each, one static library each
# (orvel_NAME), and each may include only the folders it is built on. Every
# header of a folder a layer is not built on gets a stand-in on that layer's
# own fence, searched before src/, so a lower folder including a higher one
# stops the build with ORVEL_LAYER_MESSAGE.
set(ORVEL_LAYER_MESSAGE "a layer may not include a folder above it")
set(ORVEL_LAYER_FENCE_DIR ${CMAKE_BINARY_DIR}/layer_fence)
# The engine folders the layer fences know, whether or not a layer is built yet.
set(ORVEL_ENGINE_FOLDERS base os config gfx imaging ui platform transitions settings widgets
  dialog music show idle app)

# orvel_layer(NAME [TOOLKIT] [ON layer...] [LIBS lib...] [SOURCES file...]
# [EXCLUDE file...]): the layer of src/NAME, of its .cpp files but those
# EXCLUDEd, linking the layers ON (and what they are built on) and LIBS. Only
# a TOOLKIT layer (the dialog's) may include the toolkit's headers.
function(orvel_layer name)
  cmake_parse_arguments(L "TOOLKIT" "" "ON;LIBS;SOURCES;EXCLUDE" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  set(below)
  foreach(layer ${L_ON})
    get_property(under GLOBAL PROPERTY ORVEL_BELOW_${layer})
    list(APPEND below ${layer} ${under})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY ORVEL_BELOW_${name} ${below})
  list(TRANSFORM L_ON PREPEND orvel_ OUTPUT_VARIABLE on_targets)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM srcs ${dir}/${excluded})
  endforeach()
  add_library(orvel_${name} STATIC ${srcs} ${L_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(orvel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvel_${name} PUBLIC ${on_targets} ${L_LIBS} Threads::Threads)
  set(fence ${ORVEL_LAYER_FENCE_DIR}/${name})
  foreach(folder ${ORVEL_ENGINE_FOLDERS})
    if(folder STREQUAL name OR folder IN_LIST below OR NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
      continue()
    endif()
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR}/src/${folder}
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    foreach(header ${headers})
      file(CONFIGURE OUTPUT ${fence}/${folder}/${header}
        CONTENT "#error \"${ORVEL_LAYER_MESSAGE}: ${name} is not built on ${folder}/${header}\"\n")
    endforeach()
  endforeach()
  target_include_directories(orvel_${name} BEFORE PRIVATE ${fence})
  if(NOT L_TOOLKIT)
    target_include_directories(orvel_${name} BEFORE PRIVATE ${ORVEL_FENCE_DIR})
  endif()
endfunction()

# orvel_wayland_protocols(TARGET NAME|XML...): Wayland client code that
# wayland-scanner generates from each protocol file XML, built into TARGET,
# whose sources include it as "NAME-client.h".
function(orvel_wayland_protocols target)
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  foreach(pair ${ARGN})
    string(REPLACE "|" ";" pair ${pair})
    list(GET pair 0 name)
    list(GET pair 1 xml)
    add_custom_command(OUTPUT ${generated}/${name}-client.h ${generated}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${generated}/${name}-client.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${generated}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    target_sources(${target} PRIVATE ${generated}/${name}-protocol.c ${generated}/${name}-client.h)
    # The generated code is C: a precompiled C++ header is not for it.
    set_source_files_properties(${generated}/${name}-protocol.c PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
