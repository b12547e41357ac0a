# Checks the README against the commands' declarations as `idehost --help` lists them: its
# table of script commands writes each command's usage as help does (without the remark in
# brackets), and names no other command; its list of the commands the page sends is help's.
# Variables: IDEHOST, EMULATOR (as for the scenarios) and README.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} ${IDEHOST} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "idehost --help: exit status ${status}")
endif()
string(REPLACE "\r\n" "\n" help "${help}")
string(REPLACE ";" "," help "${help}")
string(REGEX MATCHALL "\n  [a-z-]+[^\n]*" usages "${help}")
list(TRANSFORM usages REPLACE "^\n  " "")
list(TRANSFORM usages REPLACE " [(].*" "")
set(listed ${usages})
list(TRANSFORM listed REPLACE " .*" "")
string(REGEX MATCH "\nthe page of --serve sends:[^\n]*" sent "${help}")
string(REPLACE "\nthe page of --serve sends:" "" sent "${sent}")
string(REGEX MATCHALL " [a-z-]+" sent "${sent}")
list(TRANSFORM sent STRIP)

file(READ ${README} readme)
string(REPLACE ";" "," readme "${readme}")

# The README's text from Start to the blank line after it, in OUT; WHAT names it when missing.
function(readme_paragraph start what out)
  string(FIND "${readme}" "${start}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} has no ${what}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 text)
  string(FIND "${text}" "\n\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The table from its heading to the blank line after it; each row's first cell writes its
# commands' usages in backquotes, a command's name being the first word of each.
readme_paragraph("\n| command | effect |\n" "table of commands" table)
string(REGEX MATCHALL "\n[|] (\\\\[|]|[^|\n])*" cells "${table}")
set(written "")
foreach(cell IN LISTS cells)
  string(REPLACE "\\|" "|" cell "${cell}")
  string(REGEX MATCHALL "`[a-z-]+[^`]*`" forms "${cell}")
  list(TRANSFORM forms REPLACE "`" "")
  list(APPEND written ${forms})
endforeach()
set(documented ${written})
list(TRANSFORM documented REPLACE " .*" "")

list(REMOVE_DUPLICATES listed)
list(REMOVE_DUPLICATES documented)
set(missing ${listed})
list(REMOVE_ITEM missing ${documented})
set(extra ${documented})
list(REMOVE_ITEM extra ${listed})
set(unwritten "")
foreach(usage IN LISTS usages)
  list(FIND written "${usage}" at)
  if(at EQUAL -1)
    list(APPEND unwritten "${usage}")
  endif()
endforeach()
if(missing OR extra OR unwritten OR NOT listed)
  list(JOIN unwritten "\n    " unwritten)
  message(FATAL_ERROR "the README's commands differ from idehost --help's:\n"
    "  not in the README: ${missing}\n  not in idehost --help: ${extra}\n"
    "  usages the table does not write as help does:\n    ${unwritten}")
endif()

# The sentence that names the commands the page sends, up to its paragraph's end.
if(NOT sent)
  message(FATAL_ERROR "idehost --help does not list the commands the page sends")
endif()
readme_paragraph("The page sends these commands" "list of the commands the page sends" paragraph)
string(REGEX MATCHALL "`[a-z-]+`" named "${paragraph}")
list(TRANSFORM named REPLACE "`" "")
list(SORT named)
list(SORT sent)
if(NOT named STREQUAL sent)
  message(FATAL_ERROR "the README's commands the page sends differ from idehost --help's:\n"
    "  README: ${named}\n  idehost --help: ${sent}")
endif()
