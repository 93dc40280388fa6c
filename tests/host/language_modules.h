// The language modules built from lang, for host tests: the build compiles each .rc into
// VOLAX_LANG_RES_DIR/VOLAX.<language>.res, and the host layer installs it as a module.
#pragma once

#include <gtest/gtest.h>

#include "tests/host/win32/host_resources.h"

#include <string>

inline std::string LanguageResourceFile(const std::string& language) {
    return std::string(VOLAX_LANG_RES_DIR) + "/VOLAX." + language + ".res";
}

// The resources of the built module for `language` ("ENU", "DEU"); empty, with a test failure,
// when the file cannot be read.
inline host::Resources LanguageResources(const std::string& language) {
    host::Resources resources;
    std::string error;
    if (!host::ReadResourceFile(LanguageResourceFile(language), &resources, &error)) ADD_FAILURE() << error;
    return resources;
}

// Installs the built module for `language` at the Windows path `windowsPath`.
inline void InstallLanguageModule(const std::string& windowsPath, const std::string& language) {
    host::InstallModule(windowsPath, LanguageResources(language));
}
