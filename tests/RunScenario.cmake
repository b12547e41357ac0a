# Runs one idehost scenario and compares its transcript with the expected one.
# A scenario is NAME.script, or NAME.1.script, NAME.2.script ... run one after another as
# separate idehost processes sharing one registry hive (a restart of the IDE). A script's
# first line may hold "#args: ..." with more idehost arguments, and "#exit: N" the exit
# status expected (default 0). Variables: IDEHOST, PLUGIN, SOURCE_DIR, WORK_DIR, SCENARIO, and
# SCRIPT_DIR where the scripts are when not in tests/scenarios (the demo's are in examples).
cmake_minimum_required(VERSION 3.25)

if(NOT SCRIPT_DIR)
  set(SCRIPT_DIR ${SOURCE_DIR}/tests/scenarios)
endif()
file(GLOB scripts ${SCRIPT_DIR}/${SCENARIO}.script ${SCRIPT_DIR}/${SCENARIO}.*.script)
list(SORT scripts)
set(registry ${WORK_DIR}/${SCENARIO}.reg)
file(REMOVE ${registry})
file(MAKE_DIRECTORY ${WORK_DIR})

set(transcript "")
foreach(script IN LISTS scripts)
  file(STRINGS ${script} header LIMIT_COUNT 2)
  set(extra "")
  set(expected_exit 0)
  foreach(line IN LISTS header)
    if(line MATCHES "^#args: (.*)$")
      separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^#exit: ([0-9]+)$")
      set(expected_exit ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${script})
  execute_process(
    COMMAND ${IDEHOST} --expert ${PLUGIN} --registry ${registry} ${extra} ${relative}
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(APPEND transcript "${out}")
  if(NOT status EQUAL expected_exit)
    message(FATAL_ERROR "${relative}: exit status ${status}, expected ${expected_exit}\n${out}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${relative}: wrote to standard error:\n${err}")
  endif()
endforeach()

set(actual_file ${WORK_DIR}/${SCENARIO}.actual)
file(WRITE ${actual_file} "${transcript}")
set(expected_file ${SOURCE_DIR}/tests/scenarios/${SCENARIO}.expected)
execute_process(COMMAND diff -u ${expected_file} ${actual_file} OUTPUT_VARIABLE difference RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "transcript of ${SCENARIO} differs from the expected one:\n${difference}")
endif()
