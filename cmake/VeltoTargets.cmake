# Helpers that keep each folder's CMakeLists short.
#
# Build speed (see VeltoCompiler.cmake for the options): libraries and the test objects are built
# in unity batches when VELTO_UNITY_BUILD is on, so names at file scope (anonymous namespaces
# included) must be unique within a library or a test object (a helper that two test files share
# belongs in a support header); with VELTO_PCH the
# standard library, Qt and GoogleTest come from a precompiled header (cmake/pch/).

set(VELTO_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")
set(VELTO_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Unity batches for <target> when configured.
function(_velto_unity target)
  if(VELTO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELTO_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Sources with compile options, definitions or include folders of their own are compiled without
# the target's precompiled header (CMake already keeps them out of unity batches), and so are C
# sources (the headers are C++).
function(_velto_skip_pch_for_special_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.c$")
      set_source_files_properties("${source}" DIRECTORY "${source_dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      continue()
    endif()
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${source}" DIRECTORY "${source_dir}" ${property})
      if(value)
        set_source_files_properties("${source}" DIRECTORY "${source_dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# Moc runs only for targets whose sources declare Qt meta-objects: for the others the autogen step
# and the empty mocs_compilation.cpp it leaves (compiled with the precompiled header) cost build
# time for nothing. A source counts with its header of the same name beside it.
function(_velto_automoc_if_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_filename_component(dir "${path}" DIRECTORY)
    get_filename_component(stem "${path}" NAME_WE)
    foreach(candidate "${path}" "${dir}/${stem}.h")
      if(EXISTS "${candidate}")
        file(STRINGS "${candidate}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"" LIMIT_COUNT 1)
        if(hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# velto_add_library(<name> SOURCES ... [UNSTEERED_SOURCES ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public headers live in <folder>/include. UNSTEERED_SOURCES: code that
# no fuzz target's input can steer (a solver's numeric kernels, which the fuzzers at most run on a
# fixed network): it goes without the fuzzers' coverage even where a fuzz target links the
# library, since that coverage would guide nothing and makes the tests that run the code a third
# slower. They are compiled as the object library <name>_unsteered, whose objects the library holds.
function(velto_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;UNSTEERED_SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set(parts ${name})
  if(ARG_UNSTEERED_SOURCES)
    add_library(${name}_unsteered OBJECT ${ARG_UNSTEERED_SOURCES})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_unsteered>)
    _velto_automoc_if_needed(${name}_unsteered)
    set_property(GLOBAL APPEND PROPERTY VELTO_UNSTEERED_LIBRARIES ${name}_unsteered)
    list(APPEND parts ${name}_unsteered)
  endif()
  foreach(part IN LISTS parts)
    target_include_directories(${part}
      PUBLIC "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>"
      PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${part} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE velto_warnings ${ARG_PRIVATE_DEPS})
    _velto_unity(${part})
  endforeach()
  # The fuzzers' coverage and the shared precompiled headers (see _velto_share_pch) are assigned
  # once every folder has declared what its libraries and fuzz targets link.
  get_property(libraries GLOBAL PROPERTY VELTO_LIBRARIES)
  if(NOT libraries)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _velto_finish_libraries)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELTO_LIBRARIES ${name})
endfunction()

# Sets <out> to the targets of the build that <target> links, directly or through other targets
# (a static library's private dependencies included: they are linked too).
function(_velto_linked_targets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]*)>$" "\\1" item "${item}")
    if(NOT item MATCHES "^[A-Za-z0-9_:.+-]+$" OR item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${item} ${property})
      if(linked)
        list(APPEND queue ${linked})
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The fuzzers' coverage instrumentation costs about a quarter of a library's compile time and
# slows every test that runs the library's code: only the libraries that a fuzz target links carry
# it (the others, the windows and map widgets, no fuzz target reaches).
function(_velto_finish_libraries)
  get_property(fuzzers GLOBAL PROPERTY VELTO_FUZZERS)
  set(covered)
  foreach(fuzzer IN LISTS fuzzers)
    _velto_linked_targets(${fuzzer} linked)
    list(APPEND covered ${linked})
  endforeach()
  get_property(libraries GLOBAL PROPERTY VELTO_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(library IN_LIST covered)
      target_link_libraries(${library} PRIVATE velto_fuzz_coverage)
      if(VELTO_PCH)
        _velto_share_pch(${library} velto_fuzzed_library_pch library.h library.h library.h COVERAGE)
      endif()
    elseif(VELTO_LIBRARY_OPTIMIZATION)
      # No fuzzer runs this code, and the tests that do spend their time in Qt's: it compiles at
      # the cheaper level.
      target_compile_options(${library} PRIVATE ${VELTO_LIBRARY_OPTIMIZATION})
      if(VELTO_PCH)
        _velto_share_pch(${library} velto_unfuzzed_library_pch library.h library.h library.h LIBRARY_LEVEL)
      endif()
    elseif(VELTO_PCH)
      _velto_share_pch(${library} velto_library_pch library.h library.h library.h)
    endif()
  endforeach()
  # Unsteered code keeps the configuration's level: the tests' simulations run in it.
  get_property(unsteered GLOBAL PROPERTY VELTO_UNSTEERED_LIBRARIES)
  foreach(library IN LISTS unsteered)
    if(VELTO_PCH)
      _velto_share_pch(${library} velto_library_pch library.h library.h library.h)
    endif()
  endforeach()
  if(NOT VELTO_PCH)
    return()
  endif()
  get_property(benchmarks GLOBAL PROPERTY VELTO_PCH_BENCHMARKS)
  foreach(benchmark IN LISTS benchmarks)
    _velto_share_pch(${benchmark} velto_bench_pch library.h library.h library.h OPTIMIZATION EXECUTABLE)
  endforeach()
  get_property(fuzzers GLOBAL PROPERTY VELTO_PCH_FUZZERS)
  foreach(fuzzer IN LISTS fuzzers)
    _velto_share_pch(${fuzzer} velto_fuzz_pch library.h library.h library.h COVERAGE EXECUTABLE)
  endforeach()
endfunction()

# Gives <target> the precompiled header of its kind, made once by a holder target that the targets
# of that kind share: <plain_header> without Qt, <core_header> with Qt Core, <widgets_header> with
# Qt Widgets (each sees the QT_*_LIB macros of what it links). GCC takes a precompiled header where
# every macro defined when it was made is defined alike and no macro defined since is one the
# header tests, so the holder links the least its kind needs (the extra QT_*_LIB, library and
# package macros of a target appear in no precompiled header; a mismatch would stop the build
# under -Winvalid-pch and -Werror rather than pass unnoticed). LIBRARY_LEVEL: the holders compile
# at VELTO_LIBRARY_OPTIMIZATION. OPTIMIZATION: the holders compile
# at the test sources' optimisation level; TEST: they also link GoogleTest, for test objects;
# EXECUTABLE: for sources of executables, which compile as position-independent executables;
# COVERAGE: for the libraries, with the fuzzers' coverage where the build has it (clang takes a
# precompiled header only under the same sanitizers).
function(_velto_share_pch target prefix plain_header core_header widgets_header)
  cmake_parse_arguments(ARG "TEST;OPTIMIZATION;LIBRARY_LEVEL;EXECUTABLE;COVERAGE" "" "" ${ARGN})
  _velto_imported_targets_seen(${target} packages)
  if("Qt6::Widgets" IN_LIST packages)
    set(kind widgets)
    set(header ${widgets_header})
    set(holder_packages Qt6::Widgets)
  elseif("Qt6::Core" IN_LIST packages)
    set(kind core)
    set(header ${core_header})
    set(holder_packages Qt6::Core)
  else()
    set(kind plain)
    set(header ${plain_header})
    set(holder_packages)
  endif()
  _velto_skip_pch_for_special_sources(${target})
  set(holder ${prefix}_${kind})
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT "${VELTO_PCH_DIR}/pch_holder.cpp" "${VELTO_PCH_DIR}/pch_holder.c")
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${holder} PRIVATE ${holder_packages} velto_warnings)
    if(ARG_COVERAGE)
      target_link_libraries(${holder} PRIVATE velto_fuzz_coverage)
    endif()
    if(ARG_TEST)
      target_link_libraries(${holder} PRIVATE GTest::gmock)
    endif()
    if(ARG_TEST OR ARG_OPTIMIZATION)
      _velto_test_optimization(${holder})
    endif()
    if(ARG_LIBRARY_LEVEL)
      target_compile_options(${holder} PRIVATE ${VELTO_LIBRARY_OPTIMIZATION})
    endif()
    if(ARG_EXECUTABLE)
      # The holder is an object library (-fPIC); GCC takes its header only where -fPIE matches,
      # and the later of the two flags wins.
      target_compile_options(${holder} PRIVATE -fPIE)
    endif()
    target_precompile_headers(${holder} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${VELTO_PCH_DIR}/${header}>"
      "$<$<COMPILE_LANGUAGE:C>:${VELTO_PCH_DIR}/test_c.h>")
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${holder})
  add_dependencies(${target} ${holder})
endfunction()

# velto_add_test(<name> SOURCES ... [DEPS ...] [QT_APP | QT_CORE] [OWN_PROGRAM])
# GoogleTest cases registered with CTest one test per test suite (VeltoSuiteTests.cmake). QT_APP
# runs them under a QApplication on the offscreen platform, QT_CORE under a QCoreApplication,
# otherwise under gtest's main.
#
# <name> is an object library of the test's sources (target_* calls on it apply to them alone).
# The tests of one folder of tests/ (subfolders included, except those that mirror a source folder
# of their own such as app/editing) with the same main are linked into one program,
# tests/<folder>/<folder>_tests, <folder>_qt_core_tests or <folder>_qt_app_tests, so that Qt and
# the sanitizer runtimes are linked once per folder. Test names must therefore be unique within a
# folder. OWN_PROGRAM links the test into a program of its own, <name>_program,
# for tests that prepare their process before main in a way the folder's other tests must not
# share. WHOLE_SCREEN is for tests that capture the whole X display, where another test's window
# may lie on top of theirs: they get a program of their own that runs with no other test beside it.
#
# X_DISPLAY: tests of real windows on the X server (xcb under Xvfb; a real OpenGL 3.3 core context
# for the GPU tests). They get a program of their own named <name> (their sources are then the
# object library <name>_objects) with the X-display main of tests/support, which falls back to
# the offscreen platform without a display, and they take the display one at a time
# (RESOURCE_LOCK velto_x_display). The X keyboard library reads past the strings it copies, which
# AddressSanitizer's strict string checks report: those checks are off for them. SERIAL_TESTS
# <pattern>: the tests matching that GoogleTest filter (screenshots of the whole display) run with
# nothing beside them; WHOLE_SCREEN makes all of them so. OWN_MAIN: the sources hold main.
function(velto_add_test name)
  cmake_parse_arguments(ARG "QT_APP;QT_CORE;OWN_PROGRAM;WHOLE_SCREEN;X_DISPLAY;OWN_MAIN" "SERIAL_TESTS" "SOURCES;DEPS"
    ${ARGN})
  if(ARG_WHOLE_SCREEN)
    set(ARG_OWN_PROGRAM TRUE)
  endif()
  if(ARG_X_DISPLAY)
    set(kind x_display)
    set(program ${name})
    set(name ${name}_objects)
    set(program_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  elseif(ARG_QT_APP)
    set(kind qt_app)
  elseif(ARG_QT_CORE)
    set(kind qt_core)
  else()
    set(kind plain)
  endif()

  # The folder of tests/ this test belongs to, where its program is made.
  file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(relative STREQUAL "" OR relative MATCHES "^\\.\\.")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" folder "${relative}")
    set(program_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    # The deepest source folder that holds the test (tests/store/http belongs to store/http).
    set(source_folder "")
    foreach(candidate IN LISTS VELTO_FOLDERS)
      string(LENGTH "${candidate}" candidate_length)
      string(LENGTH "${source_folder}" source_length)
      if((relative STREQUAL candidate OR relative MATCHES "^${candidate}/") AND candidate_length GREATER source_length)
        set(source_folder "${candidate}")
      endif()
    endforeach()
    if(source_folder STREQUAL "")
      string(REGEX REPLACE "/.*" "" source_folder "${relative}")
    endif()
    string(REPLACE "/" "_" folder "${source_folder}")
    set(program_dir "${PROJECT_SOURCE_DIR}/tests/${source_folder}")
  endif()

  if(ARG_X_DISPLAY)
    set(program_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  elseif(ARG_OWN_PROGRAM)
    set(program ${name}_program)
    set(program_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  elseif(kind STREQUAL "plain")
    set(program ${folder}_tests)
  else()
    set(program ${folder}_${kind}_tests)
  endif()

  # A source that another test of the same program already compiles (a shared helper file) is
  # linked once.
  get_property(program_sources GLOBAL PROPERTY VELTO_TEST_PROGRAM_SOURCES_${program})
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    if(path MATCHES "\\.(c|cc|cpp|cxx)$" AND path IN_LIST program_sources)
      continue()
    endif()
    list(APPEND sources "${source}")
    set_property(GLOBAL APPEND PROPERTY VELTO_TEST_PROGRAM_SOURCES_${program} "${path}")
  endforeach()
  add_library(${name} OBJECT ${sources})
  # Test files are large and share most of their headers and template instances: batches of them
  # compile in far less time than the files one by one.
  if(VELTO_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELTO_TEST_UNITY_BATCH_SIZE})
  endif()
  target_link_libraries(${name} PUBLIC velto_test_support ${ARG_DEPS} GTest::gmock PRIVATE velto_warnings)
  _velto_test_optimization(${name})
  _velto_automoc_if_needed(${name})
  set_property(GLOBAL APPEND PROPERTY VELTO_TEST_OBJECTS ${name})

  get_property(programs GLOBAL PROPERTY VELTO_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    set_property(GLOBAL APPEND PROPERTY VELTO_TEST_PROGRAMS ${program})
    set_property(GLOBAL PROPERTY VELTO_TEST_PROGRAM_KIND_${program} ${kind})
    set_property(GLOBAL PROPERTY VELTO_TEST_PROGRAM_SERIAL_${program} ${ARG_WHOLE_SCREEN})
    set_property(GLOBAL PROPERTY VELTO_TEST_PROGRAM_SERIAL_TESTS_${program} "${ARG_SERIAL_TESTS}")
    set_property(GLOBAL PROPERTY VELTO_TEST_PROGRAM_OWN_MAIN_${program} ${ARG_OWN_MAIN})
    # The program is made once its folder has declared all its tests.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${program_dir}]] CALL _velto_add_test_program [[${program}]])")
  else()
    get_property(program_kind GLOBAL PROPERTY VELTO_TEST_PROGRAM_KIND_${program})
    if(NOT program_kind STREQUAL kind)
      message(FATAL_ERROR "velto_add_test(${name}): ${program} mixes test mains")
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VELTO_TEST_PROGRAM_PARTS_${program} ${name})
endfunction()

# velto_test_program(<target>): a test program made with add_executable (one with a main of its
# own, such as the GPU tests') compiles as the test objects do: in unity batches, at the test
# sources' optimisation level, with their shared precompiled header, and (as a sanitized program
# that CTest starts once per test suite) at a fixed address.
function(velto_test_program target)
  if(VELTO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELTO_TEST_UNITY_BATCH_SIZE})
  endif()
  _velto_test_optimization(${target})
  if(VELTO_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  if(VELTO_PCH)
    set_property(GLOBAL APPEND PROPERTY VELTO_TEST_EXECUTABLES ${target})
  endif()
endfunction()

# The test sources' own optimisation level and sanitizer checks; their precompiled headers must be
# made with the same (GCC refuses a header made with another __OPTIMIZE__, clang one made under
# other sanitizers).
function(_velto_test_optimization target)
  if(VELTO_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${VELTO_TEST_OPTIMIZATION})
  endif()
  if(VELTO_SANITIZE AND VELTO_TEST_NO_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=${VELTO_TEST_NO_SANITIZE})
  endif()
endfunction()

function(_velto_add_test_program program)
  get_property(parts GLOBAL PROPERTY VELTO_TEST_PROGRAM_PARTS_${program})
  get_property(kind GLOBAL PROPERTY VELTO_TEST_PROGRAM_KIND_${program})
  get_property(own_main GLOBAL PROPERTY VELTO_TEST_PROGRAM_OWN_MAIN_${program})
  add_executable(${program})
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${program} PRIVATE ${parts})
  if(NOT own_main)
    target_link_libraries(${program} PRIVATE velto_test_main_${kind})
  endif()
  if(VELTO_SANITIZE)
    # CTest starts the program once per test suite. As a position-independent executable the
    # sanitized program spends about a third of each start applying relocations; the code stays
    # position-independent (as Qt asks), only the executable's address is fixed.
    target_link_options(${program} PRIVATE -no-pie)
  endif()
  set(properties ENVIRONMENT "VELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  get_property(serial GLOBAL PROPERTY VELTO_TEST_PROGRAM_SERIAL_${program})
  if(serial)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(kind STREQUAL "x_display")
    list(APPEND properties RESOURCE_LOCK velto_x_display
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
  get_property(serial_tests GLOBAL PROPERTY VELTO_TEST_PROGRAM_SERIAL_TESTS_${program})
  _velto_add_suite_tests(${program} "${serial_tests}" "${properties}")
endfunction()

# Registers <program>'s GoogleTest cases with CTest, one test per test suite (see
# VeltoSuiteTests.cmake): after each build the program lists its cases into a file that CTest
# reads through a stub of the folder's TEST_INCLUDE_FILES. <serial_filter>: the cases that run
# with nothing beside them, each a test of its own.
function(_velto_add_suite_tests program serial_filter properties)
  set(listing "${CMAKE_CURRENT_BINARY_DIR}/${program}_tests.txt")
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake")
  set(script "${VELTO_CMAKE_DIR}/VeltoSuiteTests.cmake")
  set(list_before_test FALSE)
  if(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE STREQUAL "PRE_TEST")
    set(list_before_test TRUE)
  else()
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${program}>" "-DLISTING=${listing}"
        "-DWORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -P "${script}"
      BYPRODUCTS "${listing}"
      VERBATIM)
  endif()
  set(quoted)
  foreach(item IN LISTS properties)
    string(APPEND quoted " [==[${item}]==]")
  endforeach()
  file(GENERATE OUTPUT "${stub}" CONTENT
"set(_velto_suite_program [==[$<TARGET_FILE:${program}>]==])
set(_velto_suite_listing [==[${listing}]==])
set(_velto_suite_working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(_velto_suite_serial_filter [==[${serial_filter}]==])
set(_velto_suite_list_before_test ${list_before_test})
set(_velto_suite_properties${quoted})
include([==[${CMAKE_BINARY_DIR}/velto_test_costs.cmake]==])
include([==[${script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${stub}")
endfunction()

# velto_test_cost(<test> <seconds>): a GoogleTest case, named as GoogleTest names it
# (Prefix/Suite.Test/Value), that is a CTest test of its own (not part of its suite's) with that
# COST, about the seconds it takes under the sanitizers; or a suite (Prefix/Suite), whose test
# takes that COST. CTest starts the tests of higher cost
# first, so that the slow ones run beside the many short ones instead of after them (once a run
# has left its timings in Testing/Temporary, CTest goes by those). The names are known only once
# the programs are built, so CTest itself reads the costs, from a file its test lists include.
function(velto_test_cost test seconds)
  if(NOT seconds MATCHES "^[0-9]+$" OR test MATCHES ";")
    message(FATAL_ERROR "velto_test_cost(${test} ${seconds}): a test name and whole seconds")
  endif()
  set_property(GLOBAL APPEND PROPERTY VELTO_TEST_COST_NAMES "${test}")
  set_property(GLOBAL APPEND PROPERTY VELTO_TEST_COST_SECONDS "${seconds}")
endfunction()

# Written once every folder has declared its costs (a file that sets none when none has); also a
# list of the names, for the test that every one of them reaches a test.
cmake_language(DEFER CALL _velto_write_test_costs)
function(_velto_write_test_costs)
  get_property(names GLOBAL PROPERTY VELTO_TEST_COST_NAMES)
  get_property(seconds GLOBAL PROPERTY VELTO_TEST_COST_SECONDS)
  file(WRITE "${CMAKE_BINARY_DIR}/velto_test_costs.cmake"
    "set(_velto_cost_names [==[${names}]==])\n"
    "set(_velto_cost_seconds [==[${seconds}]==])\n")
  list(JOIN names "\n" name_lines)
  file(WRITE "${CMAKE_BINARY_DIR}/velto_test_costs.txt" "${name_lines}\n")
endfunction()

# velto_add_test_pch_holders(): called once tests/support is declared. The test objects share
# three precompiled headers (without Qt, with Qt Core, with Qt Widgets; see _velto_share_pch).
function(velto_add_test_pch_holders)
  if(NOT VELTO_PCH)
    return()
  endif()
  # Which packages each test object sees is known once every test folder is declared (and
  # GoogleTest's imported targets are visible only below tests/).
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}/tests" CALL _velto_assign_test_pch)
endfunction()

# Sets <out> to the imported targets whose compile definitions reach <target> through what it
# links (a private dependency of a static library is link-only and passes none).
function(_velto_imported_targets_seen target out)
  set(found)
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "\\$<LINK_ONLY:[^>]*>" "" item "${item}")
    if(item STREQUAL "" OR NOT item MATCHES "^[A-Za-z0-9_:.+-]+$" OR item IN_LIST seen)
      continue()
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      list(APPEND found ${item})
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_velto_assign_test_pch)
  get_property(objects GLOBAL PROPERTY VELTO_TEST_OBJECTS)
  foreach(object IN LISTS objects)
    _velto_share_pch(${object} velto_test_pch test_plain.h test_qt_core.h test_qt_widgets.h TEST)
  endforeach()
  get_property(executables GLOBAL PROPERTY VELTO_TEST_EXECUTABLES)
  foreach(executable IN LISTS executables)
    _velto_share_pch(${executable} velto_test_program_pch test_plain.h test_qt_core.h test_qt_widgets.h
      TEST EXECUTABLE)
  endforeach()
endfunction()

# velto_add_benchmark(<name> SOURCES ... [DEPS ...]): built, never run by the tests. The test build
# only compiles them (their figures come from the bench preset), so there they take the test
# sources' optimisation level, and a shared precompiled header as the libraries do; with
# VELTO_BENCH_SYNTAX_ONLY (the sanitize preset) they are only checked, by the compiler's front end
# (scripts/syntax-only.sh), which finds what a change to a library breaks in them at a fraction
# of the cost of making code nobody runs.
function(velto_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velto_warnings ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  velto_benchmark_program(${name})
endfunction()

# velto_benchmark_program(<target>): a benchmark made with add_executable (one with a main of its
# own) or a library only benchmarks link compiles as velto_add_benchmark's: at the test sources'
# level, with the benchmarks' shared precompiled header (executables), and only checked where
# VELTO_BENCH_SYNTAX_ONLY is set.
function(velto_benchmark_program target)
  velto_test_tool(${target})
  if(VELTO_BENCH_SYNTAX_ONLY)
    set(launcher "${PROJECT_SOURCE_DIR}/scripts/syntax-only.sh")
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}"
      C_LINKER_LAUNCHER "${launcher}" CXX_LINKER_LAUNCHER "${launcher}")
  endif()
endfunction()

# velto_test_tool(<target>): a library or program of the tests' folders beside the test objects
# whose own code does little work (test mains, loopback servers and proxies, the child programs
# tests start, the epanet-js fixture databases' writer, whose time goes to SQLite, the writers of
# the fuzzers' seed corpora, run by hand): compiled as the test
# sources are, the programs with the benchmarks' precompiled header (made at that level, for
# executables), rather than at the libraries' level without one. Helpers whose own code the tests
# spend time in (the JSON reader, the network generators and comparators) keep the libraries'.
function(velto_test_tool target)
  _velto_automoc_if_needed(${target})
  _velto_test_optimization(${target})
  get_target_property(type ${target} TYPE)
  if(VELTO_PCH AND type STREQUAL "EXECUTABLE")
    set_property(GLOBAL APPEND PROPERTY VELTO_PCH_BENCHMARKS ${target})
  endif()
endfunction()

# velto_add_fuzzer(<name> SOURCES ... [DEPS ...] [SEED_DIRS ...]): a libFuzzer target,
# built only with VELTO_FUZZ_TARGETS (the sanitize preset) or VELTO_FUZZ. scripts/fuzz.sh seeds
# it from tests/fuzz/corpus/<name> and from SEED_DIRS, and replays tests/fuzz/regressions/<name>
# first.
function(velto_add_fuzzer name)
  if(NOT VELTO_FUZZ AND NOT VELTO_FUZZ_TARGETS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEED_DIRS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _velto_automoc_if_needed(${name})
  target_link_libraries(${name} PRIVATE velto_warnings velto_fuzz_coverage ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  string(REPLACE ";" "\n" seeds "${ARG_SEED_DIRS}")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}.seeds" "${seeds}\n")
  set_property(GLOBAL APPEND PROPERTY VELTO_FUZZERS ${name})
  if(VELTO_PCH)
    # Each target is one source: a precompiled header shared by all of them saves most of its
    # compile (the libraries' headers, made with the same coverage, as executables).
    set_property(GLOBAL APPEND PROPERTY VELTO_PCH_FUZZERS ${name})
  endif()
endfunction()
