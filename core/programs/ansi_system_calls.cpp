// Linked into every shipped program (runhaven.exe, volaxctl.exe), not into the monitor DLLs.
//
// The C and C++ runtimes these programs link call three Unicode functions of KERNEL32:
// CreateSemaphoreW (the runtime's own locks), GetModuleHandleW and LoadLibraryW (finding
// msvcrt.dll's locale functions and the system's random source). Windows 95, 98 and Me export
// them only as stubs that fail, so a lock under contention would not wait and the look-ups would
// find nothing. This file gives the programs their own entries for the three, which take the
// ANSI calls that every Windows has: the runtime's calls then work alike on both families, and
// the programs import none of the three.
#include <windows.h>

namespace {

// `wide` in the ANSI code page; false when it does not fit `size` bytes with its end.
bool ToAnsi(LPCWSTR wide, char* ansi, int size) {
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, size, NULL, NULL);
    return n > 0;
}

HANDLE WINAPI AnsiCreateSemaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCWSTR name) {
    char ansi[MAX_PATH];
    if (name && !ToAnsi(name, ansi, sizeof ansi)) {
        SetLastError(ERROR_INVALID_NAME);
        return NULL;
    }
    return CreateSemaphoreA(security, initial, maximum, name ? ansi : NULL);
}

HMODULE WINAPI AnsiGetModuleHandle(LPCWSTR name) {
    char ansi[MAX_PATH];
    if (name && !ToAnsi(name, ansi, sizeof ansi)) {
        SetLastError(ERROR_INVALID_NAME);
        return NULL;
    }
    return GetModuleHandleA(name ? ansi : NULL);
}

HMODULE WINAPI AnsiLoadLibrary(LPCWSTR name) {
    char ansi[MAX_PATH];
    if (!name || !ToAnsi(name, ansi, sizeof ansi)) {
        SetLastError(ERROR_INVALID_NAME);
        return NULL;
    }
    return LoadLibraryA(ansi);
}

}  // namespace

// The import slots the runtime's code calls through, filled here instead of by the loader.
extern "C" {
extern void* const importCreateSemaphoreW __asm__("__imp__CreateSemaphoreW@16");
extern void* const importGetModuleHandleW __asm__("__imp__GetModuleHandleW@4");
extern void* const importLoadLibraryW __asm__("__imp__LoadLibraryW@4");
void* const importCreateSemaphoreW = (void*)&AnsiCreateSemaphore;
void* const importGetModuleHandleW = (void*)&AnsiGetModuleHandle;
void* const importLoadLibraryW = (void*)&AnsiLoadLibrary;
}
