// Whether a command-line argument reached volaxctl whole. volaxctl takes its arguments in the
// ANSI code page; a character the code page cannot hold arrives as a best-fit stand-in or as
// '?', and a name stored so could not be typed again to delete it.
#pragma once

#include <string>

// False when the program's command line (in Unicode, where the system keeps it) holds an
// argument that becomes `ansi` in the ANSI code page without being the same text. True on
// systems without a Unicode command line (Windows 9x), where every argument is ANSI already.
bool ArgumentFitsCodePage(const std::string& ansi);

// The number of the system's ANSI code page, as text ("1252").
std::string AnsiCodePage();
