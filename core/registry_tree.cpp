/*
 * Deletes subkeys depth first, then the key itself, whose result is returned.
 */
#include "core/registry_tree.h"

static LONG DeleteTreeAt(HKEY parent, LPCSTR name, int depth) {
    HKEY key;
    if (depth < REGISTRY_TREE_DEPTH && RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        char child[256];
        DWORD index = 0;
        while (RegEnumKeyA(key, index, child, sizeof child) == ERROR_SUCCESS) {
            // After a deletion the next subkey takes the same index, so only a failure moves it
            // on.
            if (DeleteTreeAt(key, child, depth + 1) != ERROR_SUCCESS) ++index;  // step over what cannot go
        }
        RegCloseKey(key);
    }
    return RegDeleteKeyA(parent, name);
}

LONG DeleteKeyTree(HKEY parent, LPCSTR name) { return DeleteTreeAt(parent, name, 0); }
