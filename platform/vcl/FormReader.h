// Reading forms into components: the root's own properties first, then each nested object,
// created by its registered class name, owned by the root, named, placed in its enclosing
// object, given its properties, and bound to the root's published fields and methods.
#pragma once

#include <string_view>

#include "platform/vcl/Classes.h"
#include "platform/vcl/FormText.h"
#include "platform/winapi/Windows.h"

// Reads the text of a form into Root; SourceName names the text in errors. Faults are
// EReadError or EClassNotFound naming the source, the line and the name at fault; the
// components the read created are then freed again.
void ReadComponentText(TComponent* Root, std::string_view Text, const String& SourceName);

// Reads the RCDATA resource ResourceName of Module into Instance; false when the module has
// no such resource.
bool ReadComponentResource(TComponent* Instance, HMODULE Module, const String& ResourceName);

// Reads, ancestors first, the form resource of each class from Instance's class up to but
// not including RootAncestor: the resource named after the class in capitals, in the module
// that holds the class's code. False when none of them has one.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
