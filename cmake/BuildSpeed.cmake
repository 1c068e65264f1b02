# What makes a build faster without changing what it builds: a faster linker when the machine has
# one, and precompiled headers of the standard library and the outside libraries.

# mold, else lld (scripts/setup.sh installs mold), else the compiler's default linker.
option(QUORVEL_FAST_LINKER "Link with mold or lld when the compiler can use one" ON)
if(QUORVEL_FAST_LINKER AND NOT EMSCRIPTEN) # Emscripten links with its own wasm-ld
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} QUORVEL_HAVE_LINKER_${linker})
    if(QUORVEL_HAVE_LINKER_${linker})
      add_link_options(-fuse-ld=${linker})
      break()
    endif()
  endforeach()
endif()

# Optimised builds with debug information (RelWithDebInfo): g++ does not track where each local
# variable lives through the optimised code, a fifth of the compile time. The debug information
# keeps the functions, lines, inlined calls and types, so a crash's stack reads as before; only a
# debugger's view of local variables in optimised code is thinner. The generated code is the same.
# Debug builds (no optimisation) keep everything.
add_compile_options($<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:RelWithDebInfo>>:-fno-var-tracking>)

# Precompiled headers hold ONLY headers of the standard library and of outside libraries, never
# our own: a change to one of ours must rebuild only the files that include it. Every target of
# ours uses one of two shared headers, each compiled once: quorvel_pch (below) and, in tests,
# quorvel_test_pch (tests/CMakeLists.txt), which adds GoogleTest. gcc checks that a header was
# compiled with matching options (-Winvalid-pch, an error with the warnings as errors).
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them (each header then read as text); the
# fuzz build (clang) always does, and so does the web build (its libc++ lacks <coroutine>).
if(QUORVEL_FUZZ OR EMSCRIPTEN)
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()
# g++ 12 with a precompiled header reports std::string copies inlined from its own headers as out
# of bounds, overflowing or over-read (the known false positives of its memcpy analyses, like -Wrestrict's,
# which it no longer filters out as coming from a system header once that header is
# precompiled); they say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  list(APPEND QUORVEL_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
set(QUORVEL_PCH_HEADERS
  <algorithm>
  <array>
  <chrono>
  <cmath>
  <coroutine>
  <cstdint>
  <cstdio>
  <cstdlib>
  <cstring>
  <deque>
  <filesystem>
  <fstream>
  <functional>
  <map>
  <memory>
  <optional>
  <set>
  <sstream>
  <string>
  <string_view>
  <typeindex>
  <unordered_map>
  <unordered_set>
  <utility>
  <vector>
  <glm/glm.hpp>
  <glm/gtc/quaternion.hpp>
  <glm/gtx/quaternion.hpp>
)

# quorvel_pch_owner(name [HEADERS <h>...] [LIBS lib...]): a target that only compiles the shared
# headers plus HEADERS, with the usage requirements of LIBS (their include folders and macros).
function(quorvel_pch_owner name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchOwner.cpp)
  target_link_libraries(${name} PRIVATE glm::glm ${P_LIBS})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${QUORVEL_PCH_HEADERS} ${P_HEADERS})
endfunction()

# quorvel_use_pch(target owner): the target includes the owner's compiled header.
function(quorvel_use_pch target owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

quorvel_pch_owner(quorvel_pch)
