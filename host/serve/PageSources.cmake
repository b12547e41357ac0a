# The page's request handling and session record, with the page's files (host/serve/page/)
# built in as bytes so nothing is looked up at run time. Sets IDEHOST_PAGE_SOURCES; used by
# idehost's build and the fuzz targets' own.
set(PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)
file(GLOB PAGE_PATHS CONFIGURE_DEPENDS ${PAGE_DIR}/*)
set(PAGE_FILES_CPP ${CMAKE_BINARY_DIR}/generated/PageFiles.cpp)
add_custom_command(OUTPUT ${PAGE_FILES_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIR=${PAGE_DIR} -DOUTPUT=${PAGE_FILES_CPP} -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake
  DEPENDS ${PAGE_PATHS} ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake VERBATIM)
set(IDEHOST_PAGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/PageRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestHead.cpp
  ${PAGE_FILES_CPP})
