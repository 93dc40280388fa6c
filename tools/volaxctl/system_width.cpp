#include "system_width.h"

#include <windows.h>

const wchar_t kEnvironmentX64[] = L"Windows x64";
const wchar_t kEnvironmentX86[] = L"Windows NT x86";

namespace {

// The calls exist from Windows XP on; volaxctl also loads on systems without them, so they are
// looked up at run time.
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, PBOOL);
typedef UINT(WINAPI* GetSystemWow64DirectoryFn)(LPSTR, UINT);

FARPROC Kernel(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : NULL;
}

}  // namespace

bool RunningAs32BitOn64Bit() {
    if (sizeof(void*) == 8) return false;
    IsWow64ProcessFn isWow64 = (IsWow64ProcessFn)(void*)Kernel("IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool SystemIs64Bit() {
    return sizeof(void*) == 8 || RunningAs32BitOn64Bit();
}

std::string Wow64SystemDirectory() {
    if (!SystemIs64Bit()) return "";
    GetSystemWow64DirectoryFn get = (GetSystemWow64DirectoryFn)(void*)Kernel("GetSystemWow64DirectoryA");
    char folder[MAX_PATH];
    UINT n = get ? get(folder, sizeof folder) : 0;
    if (n == 0 || n >= sizeof folder) return "";
    return folder;
}
