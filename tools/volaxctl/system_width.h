// 64-bit Windows as volaxctl meets it: its spooler is a 64-bit process and loads 64-bit monitors
// from the system folder; 32-bit programs have a system folder of their own (SysWOW64), and a
// 32-bit program's writes to the system folder are redirected there. Under Wine each program
// loads the spooler of its own width, so a monitor is needed in both folders.
#pragma once

#include <string>

// The spooler environments whose drivers a printer needs: 64-bit programs print with the
// first, 32-bit ones with the second.
extern const wchar_t kEnvironmentX64[];
extern const wchar_t kEnvironmentX86[];

// True when this Windows is 64-bit, whichever width this program is.
bool SystemIs64Bit();
// True when this is a 32-bit program on 64-bit Windows.
bool RunningAs32BitOn64Bit();
// The system folder of 32-bit programs on 64-bit Windows; "" on 32-bit Windows or when the
// system cannot say.
std::string Wow64SystemDirectory();
