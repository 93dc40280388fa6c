// Writing the values that a Wine test sets up below HKEY_LOCAL_MACHINE, creating the key as
// needed, and removing them again.
#pragma once

#include <windows.h>

#include <string>

inline void SetString(const std::string& key, const char* name, const std::string& value) {
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &k) != ERROR_SUCCESS) return;
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(k);
}

inline void SetDword(const std::string& key, const char* name, DWORD value) {
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &k) != ERROR_SUCCESS) return;
    RegSetValueExA(k, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(k);
}

// `bytes` as they are: each string with its NUL, and the closing NUL.
inline void SetMultiString(const std::string& key, const char* name, const std::string& bytes) {
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &k) != ERROR_SUCCESS) return;
    RegSetValueExA(k, name, 0, REG_MULTI_SZ, (const BYTE*)bytes.data(), (DWORD)bytes.size());
    RegCloseKey(k);
}

inline void DeleteValue(const std::string& key, const char* name) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, name);
    RegCloseKey(k);
}
