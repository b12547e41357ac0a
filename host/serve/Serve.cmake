# The page front end of idehost (--serve), built for Linux: the request handling and the
# session record in one object library (the tests and the fuzz target use it too), the
# server in idehost itself, and the page's files built in so nothing is looked up at run time.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json REQUIRED)

set(PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)
file(GLOB PAGE_PATHS CONFIGURE_DEPENDS ${PAGE_DIR}/*)
set(PAGE_FILES_CPP ${CMAKE_BINARY_DIR}/generated/PageFiles.cpp)
add_custom_command(OUTPUT ${PAGE_FILES_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIR=${PAGE_DIR} -DOUTPUT=${PAGE_FILES_CPP} -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake
  DEPENDS ${PAGE_PATHS} ${CMAKE_CURRENT_LIST_DIR}/EmbedPage.cmake VERBATIM)

add_library(idehostpage OBJECT ${CMAKE_CURRENT_LIST_DIR}/SessionRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageRequests.cpp ${PAGE_FILES_CPP})
target_link_libraries(idehostpage PUBLIC idehostcore nlohmann_json::nlohmann_json)
set(IDEHOST_SERVE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/PageServer.cpp)
