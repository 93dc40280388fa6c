// The help texts of volaxctl.
#pragma once

#include <string>

// Prints the help of one command, or of the whole program for an empty command. False for a
// command that does not exist (nothing is printed then).
bool PrintHelp(const std::string& command);
