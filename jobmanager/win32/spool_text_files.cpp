#include "jobmanager/win32/spool_text_files.h"

#include "jobmanager/win32/spool_replace.h"

#include <windows.h>

namespace runhaven {

bool WriteTextFile(const std::string& path, const std::string& text, bool append, bool flush) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (append) SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL) && n == text.size();
    if (ok && flush && !FlushFileBuffers(h)) ok = FALSE;
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}

bool ReadTextFile(const std::string& path, std::string* text) {
    // On the NT family a reader lets runhaven move a new record over the one it reads; Windows
    // 9x knows no FILE_SHARE_DELETE and refuses a call that asks for it.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | ((GetVersion() & 0x80000000UL) ? 0 : FILE_SHARE_DELETE);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, NULL);
    bool ok = size != INVALID_FILE_SIZE && size < (1u << 20);
    if (ok) {
        text->assign(size, '\0');
        DWORD n = 0;
        ok = size == 0 || (ReadFile(f, &(*text)[0], size, &n, NULL) && n == size);
    }
    CloseHandle(f);
    return ok;
}

bool AppendLogLine(const std::string& path, const std::string& line, unsigned long most) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0, size = GetFileSize(h, &high);
    if (size != INVALID_FILE_SIZE && (high != 0 || (size > 0 && size + line.size() > most))) {
        // The full log becomes the previous one; a reader holding it open only delays that.
        CloseHandle(h);
        ReplaceWith(path, path + ".1");
        h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE) return false;
    }
    SetFilePointer(h, 0, NULL, FILE_END);
    DWORD n = 0;
    BOOL ok = WriteFile(h, line.data(), (DWORD)line.size(), &n, NULL) && n == line.size();
    if (!CloseHandle(h)) ok = FALSE;
    return ok != FALSE;
}

}  // namespace runhaven
