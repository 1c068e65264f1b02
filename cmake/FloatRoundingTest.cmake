# Runs the float rounding probe as the build compiles its guarded units (PROBE) and, for the
# record, as it compiles the others, without the guard of cmake/FloatGuard.cmake (UNGUARDED).
# Fails when the guarded units' options lose the rounding, or when g++ packed a double-to-float
# conversion (x86's cvtpd2ps, the first half of the fault) in an exact unit that goes unguarded
# because its code had none (UNGUARDED_EXACT: objects separated by "|", read with OBJDUMP).
execute_process(COMMAND ${UNGUARDED} OUTPUT_VARIABLE unguarded RESULT_VARIABLE unguardedResult)
execute_process(COMMAND ${PROBE} OUTPUT_VARIABLE guarded RESULT_VARIABLE guardedResult)
string(STRIP "${unguarded}" unguarded)
string(STRIP "${guarded}" guarded)
message("without the guard:          ${unguarded}")
message("the guarded units' options: ${guarded}")
if(NOT guardedResult EQUAL 0)
  message(FATAL_ERROR "The compiler loses a float rounding with the options this build gives its guarded units: a "
    "double stored as a float and widened again reads as the unrounded double, so results that are "
    "checked to the bit (the bend, the rounded rectangle, the rounding helpers) can "
    "differ. Give this compiler the guard in cmake/FloatGuard.cmake (g++: -fno-tree-slp-vectorize).")
endif()

if(UNGUARDED_EXACT)
  string(REPLACE "|" ";" objects "${UNGUARDED_EXACT}")
  set(packed "")
  foreach(object IN LISTS objects)
    execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object} OUTPUT_VARIABLE code RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${OBJDUMP} could not read ${object}")
    endif()
    if(code MATCHES "cvtpd2ps")
      list(APPEND packed ${object})
    endif()
  endforeach()
  list(LENGTH objects count)
  if(packed)
    message(FATAL_ERROR "g++ now packs a double-to-float conversion in exact code that goes without the "
      "float guard: ${packed}. A float stored from it and widened again can read as the unrounded double: "
      "give the unit the guard (quorvel_exact_float in its CMakeLists.txt) or keep doubles out of it.")
  endif()
  message("exact units without the guard: no packed double-to-float conversion in ${count} objects")
endif()
