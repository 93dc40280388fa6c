// The language resource module and the strings taken from it.
#pragma once

#include "winapi.h"

// Loads the language module that lies beside the job manager's executable ("ExePath"):
// "VOLAX.<system language>", else "VOLAX.ENU". On success resourceModule holds it; on failure
// nothing changes and nothing is reported.
void LoadResourceModule();
// Releases a loaded language module and returns resourceModule to the monitor's own instance.
void FreeResourceModule();

// One string loaded from resourceModule at construction, owned alone. `text` always points to a
// terminated string: empty when the module lacks the string or no memory could be had.
class ResSTR {
public:
    ResSTR(UINT id, int size);
    ~ResSTR();
    ResSTR(const ResSTR&) = delete;
    ResSTR& operator=(const ResSTR&) = delete;

    char* text;
};
