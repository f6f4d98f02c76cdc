# Helpers that keep the per-folder build files short: sources are picked up
# from their folder, so adding a file needs no edit here.

# rv_library(<name> DIRS <dir>... ROOT <dir> [DEPS <target>...]
#            [WHOLE_ARCHIVE] [INTERNAL])
# ROOT: the library's include root, the folder above its own, so that its
# headers are included with their folder ("Physics/PhysicsMesh.h",
# "rv/scene/Model.h"); only roots are include directories. A header that is
# private to its folder is included relative to the including file.
# DEPS: the libraries it may include and link, lower subsystems only; the
# layout check (tests/layout) holds every include to them.
# INTERNAL: not one of the product libraries (rv_all_libs leaves it out).
# WHOLE_ARCHIVE: every object file of the library is linked into each program
# that uses it, also those nothing refers to. Libraries that hold engine
# classes need it: a class registers itself from a static initializer in its
# own source file, which a plain static library would leave out. The archive
# is then <name>_archive and <name> an interface library that links it whole.
function(rv_library name)
  cmake_parse_arguments(ARG "WHOLE_ARCHIVE;INTERNAL" "ROOT" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_ROOT)
    message(FATAL_ERROR "rv_library(${name}): ROOT is missing")
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # Header-only so far: an interface library keeps dependants linkable.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
    set(archive ${name})
  elseif(ARG_WHOLE_ARCHIVE)
    set(archive ${name}_archive)
    add_library(${archive} STATIC ${sources})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
    set(scope PUBLIC)
  else()
    set(archive ${name})
    add_library(${archive} STATIC ${sources})
    set(scope PUBLIC)
  endif()
  target_include_directories(${archive} ${scope} "${PROJECT_SOURCE_DIR}/${ARG_ROOT}")
  if(sources AND TARGET rv_product_pch)
    target_precompile_headers(${archive} REUSE_FROM rv_product_pch)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${archive} ${scope} ${ARG_DEPS})
  endif()
  if(NOT ARG_INTERNAL)
    set_property(GLOBAL APPEND PROPERTY RV_ALL_LIBS ${name})
  endif()
  # The layout manifest: the library, its folders, its root, the project
  # libraries it may use and its archive (the link check reads its symbols).
  set(project_deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep MATCHES "::")
      list(APPEND project_deps ${dep})
    endif()
  endforeach()
  string(JOIN "," dirs ${ARG_DIRS})
  string(JOIN "," deps ${project_deps})
  set(line "library ${name} root ${ARG_ROOT} dirs ${dirs} deps ${deps}")
  if(sources)
    string(APPEND line " archive $<TARGET_FILE:${archive}>")
  endif()
  set_property(GLOBAL APPEND PROPERTY RV_LAYOUT "${line}")
endfunction()

# Writes the layout manifest (one line per library) for the layout check,
# with the archives' paths filled in when the build is generated.
function(rv_write_layout path)
  get_property(lines GLOBAL PROPERTY RV_LAYOUT)
  string(JOIN "\n" text ${lines})
  file(GENERATE OUTPUT "${path}" CONTENT "${text}\n")
endfunction()

# The product libraries declared so far, in declaration order.
function(rv_all_libs out)
  get_property(libs GLOBAL PROPERTY RV_ALL_LIBS)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# gcc 12 reports -Wrestrict false positives inside std::string at -O2; the
# tests and benchmarks use std::string freely, so the warning is off for
# their code only.
function(rv_test_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# rv_precompiled_headers(<name> SOURCE <file> HEADERS <header>...)
# An object library that precompiles the headers, for the targets that
# reuse it (target_precompile_headers(... REUSE_FROM <name>)); they must
# have its flags and definitions. <file> is its empty source, written in the
# current build folder. No time stamp goes into the header, so that the
# compiler cache can key on it.
function(rv_precompiled_headers name)
  cmake_parse_arguments(PCH "" "SOURCE" "HEADERS" ${ARGN})
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${PCH_SOURCE}")
  file(GENERATE OUTPUT "${source}" CONTENT "")
  add_library(${name} OBJECT "${source}")
  target_precompile_headers(${name} PRIVATE ${PCH_HEADERS})
  target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# The tests' own code (test programs, their support and precompiled header):
# the warnings above, and no optimisation under the sanitizers. Test files
# are most of the build, and a test's run time is in the product code it
# calls, which keeps its light optimisation.
function(rv_test_code target)
  rv_test_warnings(${target})
  if(RV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The fuzzers' coverage counters belong in the code they explore, the
  # product's; in a test file they are a sixth of its compile time for
  # nothing.
  if(RV_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# rv_test(<name> DIRS <dir>... LIBS <target>... [SUPPORT <target>...]
#         [LOAD <test>...] [ALONE <regex>=<cost>...] [COSTS <Suite>=<cost>...])
# One GoogleTest binary per test folder. Its cases become CTest entries when
# ctest starts (cmake/GTestEntries.cmake): a suite's cases run in one process,
# except those matching an ALONE regex (over "Suite.Case"), which get an
# entry each with that CTest COST (about their seconds), so that they start
# first; a suite named in COSTS gives its one entry that COST; with
# RV_CTEST_PER_CASE=1 every case is an entry.
# LOAD: tests (gtest filters) that put many clients through the product at
# once; each is a CTest entry of its own, labelled "load" (ctest -L load).
# LIBS: the libraries the binary tests (and what they need beyond their own
# dependencies); SUPPORT: the test-support libraries it uses (tests/support,
# declared in tests/CMakeLists.txt) and the tools' writers (rvtools). Nothing
# else is linked: the engine classes a binary registers are those of the
# libraries it links.
function(rv_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;SUPPORT;LOAD;ALONE;COSTS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp")
  target_compile_definitions(${name} PRIVATE RV_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_SUPPORT} GTest::gtest_main GTest::gmock)
  rv_test_code(${name})
  if(TARGET rv_test_pch)
    target_precompile_headers(${name} REUSE_FROM rv_test_pch)
  endif()
  set(filter)
  if(ARG_LOAD)
    list(JOIN ARG_LOAD ":" load)
    set(filter "-${load}")
    foreach(test IN LISTS ARG_LOAD)
      add_test(NAME ${test} COMMAND ${name} --gtest_filter=${test} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
      set_tests_properties(${test} PROPERTIES LABELS load TIMEOUT ${RV_HANG_TIMEOUT})
    endforeach()
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(RV_GTEST_NAME [==[${name}]==])
set(RV_GTEST_BINARY [==[$<TARGET_FILE:${name}>]==])
set(RV_GTEST_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(RV_GTEST_FILTER [==[${filter}]==])
set(RV_GTEST_ALONE [==[${ARG_ALONE}]==])
set(RV_GTEST_COSTS [==[${ARG_COSTS}]==])
set(RV_GTEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_list.txt]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/GTestEntries.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# rv_mirrored_library(<out> <folder>)
# The product library whose source folder a folder of fuzz targets or
# benchmarks mirrors, the folder given relative to fuzz/ or bench/:
# src/<path> is mirrored as <path> ("Physics" -> physics), <base>/source[/<sub>]
# as <base>[/<sub>] ("rv/graphics" -> rv_graphics). A folder that mirrors no
# library is an error.
function(rv_mirrored_library out folder)
  get_property(products GLOBAL PROPERTY RV_ALL_LIBS)
  get_property(lines GLOBAL PROPERTY RV_LAYOUT)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^library ([^ ]+) root [^ ]+ dirs ([^ ]*) deps")
      continue()
    endif()
    set(library "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" dirs "${CMAKE_MATCH_2}")
    if(NOT library IN_LIST products)
      continue()
    endif()
    foreach(dir IN LISTS dirs)
      string(REGEX REPLACE "^src/" "" mirror "${dir}")
      string(REGEX REPLACE "^([^/]+)/source$" "\\1" mirror "${mirror}")
      string(REGEX REPLACE "^([^/]+)/source/" "\\1/" mirror "${mirror}")
      if(mirror STREQUAL folder)
        set(${out} ${library} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  message(FATAL_ERROR "rv_mirrored_library: the folder ${folder} mirrors no library's folder")
endfunction()

# rv_fuzzer(<name> SOURCE <file> LIBS <target>...)
# A libFuzzer target, also run for a few seconds over its seed corpus as a test.
# LIBS: the libraries it fuzzes and what it needs beyond them; nothing else
# is linked.
function(rv_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS" "LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 10)
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCE} "${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp")
  target_compile_definitions(fuzz_${name} PRIVATE RV_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  # Header-only test support (support/X.h) is at hand.
  target_include_directories(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  set(corpus "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  set(work "${CMAKE_CURRENT_BINARY_DIR}/corpus_${name}")
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_${name}> -DSEEDS=${corpus}
            -DWORK=${work} -DSECONDS=${ARG_SECONDS}
            -P "${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
