cmake_minimum_required(VERSION 3.25)
# The README, the notes under docs/ and the presets name paths, scripts, functions and types of the
# tree: each must still be there, so that a rename or a removal cannot leave a newcomer a road that
# ends nowhere. Names the tree never spells (formats of files written elsewhere, names of other
# programs) are listed in docs_names_allowed.txt beside this file. Run with
# cmake -DSOURCE_DIR=<source folder> -DWORK_DIR=<scratch folder> -P.

set(root "${SOURCE_DIR}")

# The tree's files as git knows them (the build folders and installed packages are not part of it).
execute_process(COMMAND git ls-files WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${root} (${result})")
endif()
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
set(files_text "\n${listing}")
file(GLOB top RELATIVE "${root}" "${root}/*")
list(APPEND top ".ci")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/docs_names_allowed.txt" allowed REGEX "^[^#]")

set(missing)
set(checked 0)
# What must be spelt somewhere in the sources: "<needle>|<what the docs say>" entries.
set(needles)

function(check_path document name)
  string(REGEX REPLACE "/$" "" path "${name}")
  string(REGEX MATCH "^[^/]+" first "${path}")
  if(first STREQUAL "..")
    if(NOT EXISTS "${root}/${path}")
      set(missing "${missing}\n  ${document}: `${name}` (no such path)" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(NOT first IN_LIST top OR first STREQUAL "build")
    # Not a path of the tree (a test name, an include path, a URL path): a file name is looked up
    # by its ending, anything else is left alone.
    if(path MATCHES "\\.(h|hpp|cpp|c|md|sh|cmake|json|go|mjs|txt)$")
      string(FIND "${files_text}" "/${path}\n" at)
      if(at EQUAL -1)
        string(FIND "${files_text}" "\n${path}\n" at)
      endif()
      if(at EQUAL -1)
        set(missing "${missing}\n  ${document}: `${name}` (no file ends so)" PARENT_SCOPE)
      endif()
    endif()
    return()
  endif()
  if(EXISTS "${root}/${path}" OR EXISTS "${root}/${path}.cpp")
    return()
  endif()
  # A program's path in the build folder: its name must be a target of the tree.
  string(REGEX MATCH "[^/]+$" program "${path}")
  if(path MATCHES "^(bench|tests)/" AND NOT program MATCHES "\\.")
    set(needles ${needles} "${program}|${document}: `${name}` (no such program)" PARENT_SCOPE)
    return()
  endif()
  set(missing "${missing}\n  ${document}: `${name}` (no such path)" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE documents RELATIVE "${root}" "${root}/docs/*.md")
list(PREPEND documents README.md)
foreach(document IN LISTS documents)
  file(READ "${root}/${document}" content)
  # Lists split on semicolons and brackets balance them: neither matters for the names.
  string(REGEX REPLACE "[][;|]" " " content "${content}")
  string(REGEX MATCHALL "`[^`\n]+`" quoted "${content}")
  foreach(token IN LISTS quoted)
    string(REGEX REPLACE "^`(.*)`$" "\\1" name "${token}")
    string(STRIP "${name}" name)
    if(name IN_LIST allowed)
      continue()
    endif()
    if(name MATCHES "^([A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
      list(APPEND needles "${CMAKE_MATCH_2}(|${document}: `${name}` (no such function in the sources)")
    elseif(name MATCHES "^([A-Za-z_][A-Za-z0-9_]*::)*([A-Z][a-z0-9]+[A-Z][A-Za-z0-9_]*)$")
      list(APPEND needles "${CMAKE_MATCH_2}|${document}: `${name}` (no such type in the sources)")
    elseif((name MATCHES "^[A-Za-z0-9_.-]*/[A-Za-z0-9_./-]*$" AND NOT name MATCHES "^/") OR
           name MATCHES "^[A-Za-z0-9_-]+\\.(h|hpp|cpp|c|sh|cmake|go|mjs)$")
      math(EXPR checked "${checked} + 1")
      check_path("${document}" "${name}")
    endif()
  endforeach()
endforeach()

# The presets name the scripts they launch.
file(READ "${root}/CMakePresets.json" presets)
string(REGEX MATCHALL "scripts/[A-Za-z0-9_.-]+" scripts "${presets}")
foreach(script IN LISTS scripts)
  math(EXPR checked "${checked} + 1")
  if(NOT EXISTS "${root}/${script}")
    string(APPEND missing "\n  CMakePresets.json: ${script} (no such script)")
  endif()
endforeach()

# One search of the sources finds every needle that is spelt there.
set(patterns "")
foreach(entry IN LISTS needles)
  string(REGEX REPLACE "\\|.*" "" needle "${entry}")
  string(APPEND patterns "${needle}\n")
endforeach()
file(WRITE "${WORK_DIR}/docs_names_needles.txt" "${patterns}")
execute_process(
  COMMAND git grep -F -o -h -f "${WORK_DIR}/docs_names_needles.txt" --
          "*.h" "*.hpp" "*.c" "*.cpp" "*.go" "*.mjs" "*.cmake" "*.sh" "*.py" "*CMakeLists.txt"
          ":!tests/fuzz/corpus" ":!tests/fuzz/regressions"
  WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE found RESULT_VARIABLE result)
if(result GREATER 1)
  message(FATAL_ERROR "git grep failed in ${root} (${result})")
endif()
string(REGEX REPLACE "[][;]" "_" found "${found}")
string(REPLACE "\n" ";" found "${found}")
list(REMOVE_DUPLICATES found)
foreach(entry IN LISTS needles)
  math(EXPR checked "${checked} + 1")
  string(REGEX REPLACE "\\|.*" "" needle "${entry}")
  if(NOT needle IN_LIST found)
    string(REGEX REPLACE "^[^|]*\\|" "" said "${entry}")
    string(APPEND missing "\n  ${said}")
  endif()
endforeach()

if(missing)
  message(FATAL_ERROR "The docs name what the tree does not have:${missing}")
endif()
message(STATUS "${checked} names in the docs and presets found in the tree")
