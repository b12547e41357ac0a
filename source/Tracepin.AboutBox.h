// The plug-in's entry in the IDE's About box.
#pragma once

#include <cstdint>

// The index the IDE's About-box service gave for the entry; -1 while none is registered.
extern int32_t AboutBoxIndex;

// Adds the entry with the plug-in's title, version and 48 x 48 bitmap; skipped when the IDE
// gave no services.
void AddAboutBoxEntry();
// Removes the entry that AddAboutBoxEntry registered, if any.
void RemoveAboutBoxEntry();
