// Port names become registry key names below the ports key.
#pragma once

#include "winapi.h"

// TRUE when `name` names exactly one key below the ports key: not null, not empty, and without
// a backslash, which would reach another port's subkeys or keys outside "Ports".
BOOL IsPortKeyName(LPCSTR name);
