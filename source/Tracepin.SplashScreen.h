// The plug-in's entry on the IDE's splash screen.
#pragma once

// Adds the entry with the plug-in's title, version and 24 x 24 bitmap; skipped when the IDE
// has no splash screen. The entry is the IDE's from then on.
void AddSplashScreenEntry();
