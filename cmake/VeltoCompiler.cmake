# Compiler settings shared by every target of the project.

find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${VELTO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELTO_CCACHE}")
endif()

add_library(velto_warnings INTERFACE)
target_compile_options(velto_warnings INTERFACE -Wall -Wextra)
# GCC 12 reports -Wrestrict inside std::string's operator+ when optimising, where there is no
# overlap (its bug 105651, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velto_warnings INTERFACE -Wno-restrict)
endif()
if(VELTO_WERROR)
  target_compile_options(velto_warnings INTERFACE -Werror)
endif()

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELTO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
