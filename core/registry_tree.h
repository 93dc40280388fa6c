// Deleting a registry key with everything below it, the same way on every Windows.
#pragma once

#include "winapi.h"

// Deeper trees than this are left to RegDeleteKeyA alone. The monitor's and the job manager's
// keys are a few levels deep; the limit only bounds the stack on a registry someone else filled.
#define REGISTRY_TREE_DEPTH 32

// Deletes the key `name` below `parent` together with everything below it. Windows 9x's
// RegDeleteKeyA removes a whole tree by itself; NT's (and Wine's) removes only a key without
// subkeys, so the subkeys go first; one that cannot go is stepped over. The result is that of
// deleting the key itself: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when there is no such key, or
// why it could not go.
LONG DeleteKeyTree(HKEY parent, LPCSTR name);
