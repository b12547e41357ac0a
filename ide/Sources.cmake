# The IDE contract's definitions (GUIDs, globals), built into ideplatform.
tracepin_sources(TRACEPIN_IDE_SOURCES
  ToolsAPI.cpp
)
