# Checks that the README's table of script commands names every command `idehost --help`
# lists, and no other, so that the two cannot drift apart. Variables: IDEHOST, EMULATOR (as
# for the scenarios) and README.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} ${IDEHOST} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "idehost --help: exit status ${status}")
endif()
string(REPLACE "\r\n" "\n" help "${help}")
string(REGEX MATCHALL "\n  [a-z-]+" listed "${help}")
list(TRANSFORM listed REPLACE "^\n  " "")

# The table from its heading to the blank line after it; each row's first cell names its
# commands in backquotes, a command's name being the first word of each.
file(READ ${README} readme)
string(REPLACE ";" "," readme "${readme}")
string(FIND "${readme}" "\n| command | effect |\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README} has no table of commands")
endif()
string(SUBSTRING "${readme}" ${start} -1 table)
string(FIND "${table}" "\n\n" end)
string(SUBSTRING "${table}" 0 ${end} table)
string(REGEX MATCHALL "\n[|] (\\\\[|]|[^|\n])*" cells "${table}")
set(documented "")
foreach(cell IN LISTS cells)
  string(REGEX MATCHALL "`[a-z-]+" names "${cell}")
  list(TRANSFORM names REPLACE "^`" "")
  list(APPEND documented ${names})
endforeach()

list(REMOVE_DUPLICATES listed)
list(REMOVE_DUPLICATES documented)
set(missing ${listed})
list(REMOVE_ITEM missing ${documented})
set(extra ${documented})
list(REMOVE_ITEM extra ${listed})
if(missing OR extra OR NOT listed)
  message(FATAL_ERROR "the README's commands differ from idehost --help's:\n"
    "  not in the README: ${missing}\n  not in idehost --help: ${extra}")
endif()
