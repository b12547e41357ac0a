# The plug-in's units, built into its library and into the unit tests.
tracepin_sources(TRACEPIN_PLUGIN_SOURCES
  Tracepin.AboutBox.cpp
  Tracepin.Common.cpp
  Tracepin.Functions.cpp
  Tracepin.InterfaceInitialisation.cpp
  Tracepin.OptionsFrame.cpp
  Tracepin.OptionsIDEInterface.cpp
  Tracepin.PluginOptions.cpp
  Tracepin.SplashScreen.cpp
  Tracepin.Wizard.cpp
)
