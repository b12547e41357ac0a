# Runs idehost with one command line and checks its exit status and what it wrote.
# Variables: IDEHOST, PLUGIN, EMULATOR (as for the scenarios), ARGS (a ;-list, where PLUGIN
# stands for the built plug-in library), EXIT, and STDOUT and STDERR: regular expressions the
# whole output must match.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "PLUGIN" "${PLUGIN}" args "${ARGS}")
execute_process(
  COMMAND ${EMULATOR} ${IDEHOST} ${args}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
set(problems "")
if(NOT status EQUAL EXIT)
  string(APPEND problems "exit status ${status}, expected ${EXIT}\n")
endif()
if(NOT out MATCHES "^${STDOUT}$")
  string(APPEND problems "standard output does not match ${STDOUT}\n")
endif()
if(NOT err MATCHES "^${STDERR}$")
  string(APPEND problems "standard error does not match ${STDERR}\n")
endif()
if(problems)
  message(FATAL_ERROR "idehost ${args}:\n${problems}--- standard output:\n${out}--- standard error:\n${err}")
endif()
