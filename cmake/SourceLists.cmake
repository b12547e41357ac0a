# Every target's sources are listed by name, in the Sources.cmake of the folder that holds them
# (a folder whose files only its own CMakeLists.txt builds lists them there), and every list
# is made with tracepin_sources.

# tracepin_sources(VAR FILE...): VAR is the FILEs, named from the folder of the list that
# calls it. Each is remembered, for tracepin_check_sources_listed.
function(tracepin_sources var)
  set(files)
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND files ${path})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TRACEPIN_LISTED_SOURCES ${files})
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# tracepin_check_sources_listed(FOLDER...): fails the configuration when a C++ file below the
# FOLDERs is in no list, so a new file cannot be left out of the build unnoticed. The folders
# are looked at again at each build, so a file added later is found then.
function(tracepin_check_sources_listed)
  get_property(listed GLOBAL PROPERTY TRACEPIN_LISTED_SOURCES)
  set(unlisted)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS found)
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${file})
        list(APPEND unlisted ${name})
      endif()
    endforeach()
  endforeach()
  if(unlisted)
    list(JOIN unlisted "\n  " names)
    message(FATAL_ERROR "in no list of sources (the Sources.cmake or CMakeLists.txt of its folder):\n  ${names}")
  endif()
endfunction()
