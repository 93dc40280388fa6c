// The language resource module and the strings taken from it.
#pragma once

#include "winapi.h"

// The language module that strings and the dialog come from, shared by every thread of the
// spooler: loaded by the first holder, freed when the last one lets go. Guarded by the module
// lock.
struct ResourceSTATE {
    HINSTANCE loadedModule;  // the language module while it has holders
    int holders;             // holds taken by LoadResourceModule and not yet released
};

extern ResourceSTATE resourceState;

// Where strings and the dialog come from now: the language module while it is held, else this
// module's own instance (which holds neither).
HINSTANCE ResourceModule();

// Takes a hold on the language module that lies beside the job manager's executable
// ("ExePath"): "VOLAX.<system language>", else "VOLAX.ENU", loaded when nobody holds it yet.
// TRUE when a hold was taken; then ResourceModule() is that module until the matching
// FreeResourceModule. FALSE (nothing held, nothing reported) when no module could be loaded.
BOOL LoadResourceModule();
// Lets go of one hold; the last one frees the module. Nothing happens when nobody holds it.
void FreeResourceModule();

// One string loaded from ResourceModule() at construction, owned alone. `text` always points to a
// terminated string: empty when the module lacks the string or no memory could be had.
class ResSTR {
public:
    ResSTR(UINT id, int size);
    ~ResSTR();
    ResSTR(const ResSTR&) = delete;
    ResSTR& operator=(const ResSTR&) = delete;

    char* text;
};
