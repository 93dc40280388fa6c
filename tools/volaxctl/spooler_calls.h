// What the commands that go through the system's spooler share: text conversion and the
// spooler's list of ports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A command-line argument (ANSI code page) as the spooler's Unicode calls take it.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// The names of all ports the spooler knows (EnumPortsW, level 1). False, with the failure
// reported, when the spooler cannot list them.
bool SpoolerPortNames(std::vector<std::wstring>* names);

// Whether `names` holds `name`, compared as the spooler compares port names (case-insensitive).
bool HasName(const std::vector<std::wstring>& names, const std::wstring& name);
