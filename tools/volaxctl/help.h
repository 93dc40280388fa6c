// The help of volaxctl, made from the table of commands.
#pragma once

#include <string>

// Prints the help of one command, of a group of commands ("printer"), or of the whole program
// for an empty topic. False for a topic that names no command (nothing is printed then).
bool PrintHelp(const std::string& topic);
