# Runs the float rounding probe as the build compiles its exact units (PROBE) and, for the record,
# as it compiles the others, without the guard of cmake/FloatGuard.cmake (UNGUARDED). Fails when
# the exact units' options lose the rounding.
execute_process(COMMAND ${UNGUARDED} OUTPUT_VARIABLE unguarded RESULT_VARIABLE unguardedResult)
execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE guarded RESULT_VARIABLE guardedResult)
string(STRIP "${unguarded}" unguarded)
string(STRIP "${guarded}" guarded)
message("without the guard:        ${unguarded}")
message("the exact units' options: ${guarded}")
if(NOT guardedResult EQUAL 0)
  message(FATAL_ERROR "The compiler loses a float rounding with the options this build gives the units whose results are exact: a "
    "double stored as a float and widened again reads as the unrounded double, so results that are "
    "checked to the bit (the bend, the rounded rectangle, the rounding helpers) can "
    "differ. Give this compiler the guard in cmake/FloatGuard.cmake (g++: -fno-tree-slp-vectorize).")
endif()
