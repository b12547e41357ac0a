# The page front end of idehost (--serve), built for Linux: the request handling and the
# session record in one object library (the tests use it too), the server in idehost itself.
find_package(nlohmann_json REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/PageSources.cmake)
add_library(idehostpage OBJECT ${IDEHOST_PAGE_SOURCES})
target_link_libraries(idehostpage PUBLIC idehostcore nlohmann_json::nlohmann_json)
set(IDEHOST_SERVE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/PageServer.cpp ${CMAKE_CURRENT_LIST_DIR}/HttpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sockets.cpp)
