# Keeping every float rounding the source asks for.
#
# g++ 12 at -O2 and above (our RelWithDebInfo builds) can drop one: when its basic-block ("SLP")
# vectoriser packs a pair of double-to-float conversions whose floats are stored and then widened
# back to double, the widened values can be the unrounded doubles left in the register
# (cmake/FloatRoundingProbe.cpp). The units whose results are specified to the bit are built
# without that vectoriser: the image analysis, the bend, the rounded rectangle and the safe
# area's rounding (quorvel_exact_float below, in their folders' CMakeLists.txt). Not the whole
# build: measured on g++ 12.2 (the benchmarks of bench/ built with and without the flag, pinned to
# one core, interleaved, three runs, medians of the ratios), the flag everywhere costs the wall's
# mesh fill about 6 % and a point of a stroke about 20 %, where it guards nothing that is exact.
# clang 14 has no such fault; scripts/test.sh runs the exact checks on a clang build as well.
set(QUORVEL_FLOAT_GUARD "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUORVEL_FLOAT_GUARD -fno-tree-slp-vectorize)
endif()

# quorvel_exact_float(TARGET t) or quorvel_exact_float(SOURCES a.cpp ...): builds a whole target of
# ours, or some sources of the current folder's targets, with the guard.
function(quorvel_exact_float)
  cmake_parse_arguments(F "" "TARGET" "SOURCES" ${ARGN})
  if(NOT QUORVEL_FLOAT_GUARD)
    return()
  endif()
  if(F_TARGET)
    target_compile_options(${F_TARGET} PRIVATE ${QUORVEL_FLOAT_GUARD})
  endif()
  if(F_SOURCES)
    set_property(SOURCE ${F_SOURCES} APPEND PROPERTY COMPILE_OPTIONS ${QUORVEL_FLOAT_GUARD})
  endif()
endfunction()

# quorvel_float_probe(): the test "FloatRounding.KeptWithTheBuildsOptions" (label "exact"): the
# probe compiled with the options the exact units get, and once more with those of the others
# (no guard), which only reports what this compiler would do unguarded.
function(quorvel_float_probe)
  set(probe ${PROJECT_SOURCE_DIR}/cmake/FloatRoundingProbe.cpp)
  add_executable(float_rounding_probe ${probe})
  add_executable(float_rounding_probe_unguarded ${probe})
  foreach(t float_rounding_probe float_rounding_probe_unguarded)
    target_compile_options(${t} PRIVATE ${QUORVEL_WARNINGS})
  endforeach()
  quorvel_exact_float(TARGET float_rounding_probe)
  add_test(NAME FloatRounding.KeptWithTheBuildsOptions
    COMMAND ${CMAKE_COMMAND} -DPROBE=$<TARGET_FILE:float_rounding_probe>
      -DUNGUARDED=$<TARGET_FILE:float_rounding_probe_unguarded> -P ${PROJECT_SOURCE_DIR}/cmake/FloatRoundingTest.cmake)
  set_tests_properties(FloatRounding.KeptWithTheBuildsOptions PROPERTIES LABELS exact)
endfunction()
