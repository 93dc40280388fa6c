// Test control of the host layer: modules whose resources come from a compiled resource file
// (.res, as windres -O res writes it), so that host tests use the very texts and dialog
// template of the language modules.
#pragma once

#include "tests/host/win32/host_control.h"

#include <string>

namespace host {

// Reads the resources of a .res file into `resources` (which then holds exactly those): every
// resource whose type and name are numbers, keyed and laid out as InstallModule expects (RT_STRING blocks and RT_DIALOG templates as stored).
// Resources named by strings are left out; of two resources with the same type and name (in
// different languages) the first is kept. False, with the reason in `error`, when the file
// cannot be read or is not a well-formed .res file; `resources` is then left as it was.
bool ReadResourceFile(const std::string& path, Resources* resources, std::string* error = nullptr);

// Installs at the Windows path `path` a module holding the resources of the .res file
// `resourceFile` (see InstallModule). False when the file cannot be read.
bool InstallModuleFromFile(const std::string& path, const std::string& resourceFile,
                           std::string* error = nullptr);

}  // namespace host
