# The page front end's sources: the request handling and the session record, with the page's
# files (page/) built in as bytes so nothing is looked up at run time, for idehost, the tests
# and the fuzz targets; the server and its sockets, for idehost.
set(PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)
file(GLOB PAGE_PATHS CONFIGURE_DEPENDS ${PAGE_DIR}/*)
set(PAGE_FILES_CPP ${CMAKE_BINARY_DIR}/generated/PageFiles.cpp)
add_custom_command(OUTPUT ${PAGE_FILES_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIR=${PAGE_DIR} -DOUTPUT=${PAGE_FILES_CPP} -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake
  DEPENDS ${PAGE_PATHS} ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake VERBATIM)
tracepin_sources(IDEHOST_PAGE_SOURCES
  PageFolders.cpp
  PageRequests.cpp
  RequestHead.cpp
  SessionRecord.cpp
  ${PAGE_FILES_CPP}
)
tracepin_sources(IDEHOST_SERVER_SOURCES
  HttpServer.cpp
  PageServer.cpp
  Sockets.cpp
)
