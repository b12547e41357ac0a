# Runs one idehost scenario and compares its transcript with the expected one.
# A scenario is NAME.script, or NAME.1.script, NAME.2.script ... run one after another as
# separate idehost processes sharing one registry hive (a restart of the IDE). A script's
# first line may hold "#args: ..." with more idehost arguments, and "#exit: N" the exit
# status expected (default 0). Variables: IDEHOST, PLUGIN, SOURCE_DIR, WORK_DIR, SCENARIO, and
# SCRIPT_DIR where the scripts are when not in tests/scenarios (the demo's are in examples);
# EMULATOR runs idehost where the build is for another system (Wine), PLATFORM is "windows"
# or "posix", and SKIP, when set, is why the scenario cannot play on this platform. VERSION
# and VERSION_MAJOR_MINOR are the plug-in's, which the expected transcript names as
# @VERSION@ and @VERSION_MAJOR_MINOR@, so a new version changes no transcript.
#
# With TRACEPIN_UPDATE_SCENARIOS set in the environment, a transcript that differs is left as
# WORK_DIR/NAME.recorded, the placeholders put back, for tools/update-scenarios.sh to write.
#
# What the platform itself decides may differ from the Linux transcript, and only that:
# - Windows ends lines with CR LF: the CRs are dropped before comparing.
# - Windows separates the folders of a path with backslashes: in the paths below the source
#   folder (tests\..., examples\...) they are read as slashes.
# - NAME.expected-windows, when there is one, is the transcript on Windows: shell-errors, whose
#   plug-in that cannot be loaded is reported with the system loader's own reason (in Wine's
#   words: "Module not found.").
cmake_minimum_required(VERSION 3.25)

if(SKIP)
  message("skipped: ${SKIP}")
  return()
endif()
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
    COMMAND ${EMULATOR} ${IDEHOST} --expert ${PLUGIN} --registry ${registry} ${extra} ${relative}
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(APPEND transcript "${out}")
  if(NOT status EQUAL expected_exit)
    message(FATAL_ERROR "${relative}: exit status ${status}, expected ${expected_exit}\n${out}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${relative}: wrote to standard error:\n${err}")
  endif()
endforeach()

if(PLATFORM STREQUAL "windows")
  # Each pass turns the first backslash left in each such path into a slash.
  set(previous "")
  while(NOT transcript STREQUAL previous)
    set(previous "${transcript}")
    string(REGEX REPLACE "((^|[ \n=:\"])(tests|examples)(/[^ \n\t:\"\\\\]+)*)\\\\" "\\1/" transcript
      "${transcript}")
  endwhile()
endif()

set(actual_file ${WORK_DIR}/${SCENARIO}.actual)
file(WRITE ${actual_file} "${transcript}")
set(expected_file ${SOURCE_DIR}/tests/scenarios/${SCENARIO}.expected)
if(EXISTS ${expected_file}-${PLATFORM})
  set(expected_file ${expected_file}-${PLATFORM})
endif()
file(RELATIVE_PATH expected_name ${SOURCE_DIR} ${expected_file})
set(update "$ENV{TRACEPIN_UPDATE_SCENARIOS}")

# The transcript as it is recorded: the full version first, as the short one is its start; the
# short one only in the plug-in's title.
string(REPLACE "${VERSION}" "@VERSION@" recorded "${transcript}")
string(REPLACE "Tracepin ${VERSION_MAJOR_MINOR}" "Tracepin @VERSION_MAJOR_MINOR@" recorded "${recorded}")
set(expected "")
if(EXISTS ${expected_file})
  file(READ ${expected_file} expected)
elseif(NOT update)
  message(FATAL_ERROR "${expected_name} is missing; tools/update-scenarios.sh ${SCENARIO} writes it")
endif()
set(recorded_file ${WORK_DIR}/${SCENARIO}.recorded)
file(REMOVE ${recorded_file})
if(expected STREQUAL recorded)
  return()
endif()
if(update)
  file(WRITE ${recorded_file} "${recorded}")
  return()
endif()

string(REPLACE "@VERSION@" "${VERSION}" expected "${expected}")
string(REPLACE "@VERSION_MAJOR_MINOR@" "${VERSION_MAJOR_MINOR}" expected "${expected}")
if(expected STREQUAL transcript)
  message(FATAL_ERROR "${expected_name} names the plug-in's version itself: write it as @VERSION@ and "
    "@VERSION_MAJOR_MINOR@ (tools/update-scenarios.sh ${SCENARIO} does)")
endif()
set(expected_now ${WORK_DIR}/${SCENARIO}.expected)
file(WRITE ${expected_now} "${expected}")
execute_process(COMMAND diff -u --label ${expected_name} --label ${SCENARIO}.actual ${expected_now} ${actual_file}
  OUTPUT_VARIABLE difference)
message(FATAL_ERROR "transcript of ${SCENARIO} differs from the expected one:\n${difference}")
