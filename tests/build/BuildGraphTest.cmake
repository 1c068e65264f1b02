# The build's own plumbing, read from the build folder BUILD:
#  - every test name is readable and the same in every build: no parameter as GoogleTest prints it
#    (a struct's bytes, pointers among them);
#  - (Ninja) every test file that lists one case per stage of the build list is rebuilt when the
#    list (assets/project.json) changes, so that a new stage gets its cases without a test edit.
set(failures "")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD} -N OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD}:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*(GetParam|byte object|TypeParam)[^\n]*" unreadable "${listing}")
foreach(line IN LISTS unreadable)
  string(APPEND failures "a test name shows a printed parameter: ${line}\n")
endforeach()

if(NINJA)
  string(REPLACE "," ";" CASE_LISTS "${CASE_LISTS}")
  foreach(object IN LISTS CASE_LISTS)
    execute_process(COMMAND ${NINJA} -C ${BUILD} -t query ${object} OUTPUT_VARIABLE inputs RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      string(APPEND failures "ninja knows no ${object}\n")
    elseif(NOT inputs MATCHES "assets/project.json")
      string(APPEND failures "${object} is not rebuilt when assets/project.json changes\n")
    endif()
  endforeach()
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message("test names and case lists: fine")
