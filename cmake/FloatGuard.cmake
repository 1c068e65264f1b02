# Keeping every float rounding the source asks for.
#
# g++ 12 at -O2 and above (our RelWithDebInfo builds) can drop one: when its basic-block ("SLP")
# vectoriser packs a pair of double-to-float conversions whose floats are stored and then widened
# back to double, the widened values can be the unrounded doubles left in the register
# (cmake/FloatRoundingProbe.cpp). Today no unit of ours has that shape: with -fopt-info-vec and
# the objects' code, g++ 12.2 vectorises no double-to-float conversion anywhere in our code (its
# paired conversions are integer to float, and one widening of floats in the frame clock). The
# guard keeps it so where results are specified to the bit: the bend, the rounded rectangle and
# the safe area's rounding (quorvel_exact_float below, in their folders' CMakeLists.txt; image
# analysis keeps it so by its code, toolkit/image/CMakeLists.txt says why). Not the whole build:
# measured on g++ 12.2 (benchmarks of bench/ built with and without the flag, pinned to one core,
# interleaved, three to five runs, medians of the ratios), the flag everywhere makes the wall's
# mesh fill 6 to 7 % and a stroke's points up to 30 % slower and guards nothing exact there; on
# the guarded units alone the bend, the fill and the safe area keep their speed (0.99, 1.00,
# 1.01). clang 14 has no such fault; scripts/test.sh runs the exact checks on a clang build too.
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
# probe compiled with the options the guarded units get, and once more with those of the others
# (no guard), which only reports what this compiler would do unguarded; and the machine code of
# the exact units that go unguarded.
function(quorvel_float_probe)
  set(probe ${PROJECT_SOURCE_DIR}/cmake/FloatRoundingProbe.cpp)
  add_executable(float_rounding_probe ${probe})
  add_executable(float_rounding_probe_unguarded ${probe})
  foreach(t float_rounding_probe float_rounding_probe_unguarded)
    target_compile_options(${t} PRIVATE ${QUORVEL_WARNINGS})
  endforeach()
  quorvel_exact_float(TARGET float_rounding_probe)
  # Exact units left without the guard because their code cannot meet the fault (image analysis)
  # are checked in their machine code: g++ must not have packed a double-to-float conversion there.
  set(scan "")
  if(QUORVEL_FLOAT_GUARD AND TARGET toolkit_image AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND CMAKE_OBJDUMP)
    set(scan -DOBJDUMP=${CMAKE_OBJDUMP} "-DUNGUARDED_EXACT=$<JOIN:$<TARGET_OBJECTS:toolkit_image>,|>")
  endif()
  add_test(NAME FloatRounding.KeptWithTheBuildsOptions
    COMMAND ${CMAKE_COMMAND} -DPROBE=$<TARGET_FILE:float_rounding_probe>
      -DUNGUARDED=$<TARGET_FILE:float_rounding_probe_unguarded> ${scan}
      -P ${PROJECT_SOURCE_DIR}/cmake/FloatRoundingTest.cmake)
  set_tests_properties(FloatRounding.KeptWithTheBuildsOptions PROPERTIES LABELS exact)
endfunction()
