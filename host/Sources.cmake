# The sources of idehost but its main(), in one list for every target that builds the host:
# idehost itself, the tests, the benchmarks and the fuzz targets. Paths are from this folder.
set(IDEHOST_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/features/BrandingCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/EditorCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/HostFeature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/Leftovers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/OptionsCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/ProjectCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/RegistryCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/features/SoakCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/MSBuildEvaluation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/PascalSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/ProjectLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/RegistryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files/TextScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process/IDE.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process/PluginLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script/Quoting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script/ScriptReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script/ScriptRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Branding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Debugger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/EditBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/EnvironmentOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Modules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/Projects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/ServicesCore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services/ServicesObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/EditWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/OptionsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/OptionsPageSvg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/PopupMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/Svg.cpp
)
set(IDEHOST_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/process/main.cpp)
