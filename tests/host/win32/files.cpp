// Files, the event log and debug output of the host layer. Files live in memory, below folders a test made
// (host::CreateFolder); a file opens only in a folder that exists. Events are recorded.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

#include <map>
#include <set>

namespace host {
namespace internal {
namespace {

// Serves file paths and folder names alike. It folds only A to Z and leaves separators and other
// bytes unchanged, so "C:\Logs" and "c:\logs" give one key, but "c:\logs\" is a different one.
std::string FolderKey(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

// Entries must have no trailing backslash, because CreateFileA looks up the text before the last
// one. Adding a folder does not add its parents.
std::set<std::string> folders;               // lower case
std::map<std::string, std::string> files;    // lower-case path -> contents
struct OpenFile {
    std::string path;
    size_t position;
};
// A handle refers to its file by key, so two handles on one file share its contents but keep
// separate positions.
std::map<ULONG_PTR, OpenFile> openFiles;
// ResetFiles leaves this counter running, so a handle kept from before a reset never matches a
// newer file.
ULONG_PTR nextFileHandle = 0x00D00004;
std::vector<EventLogEntry> eventLog;
std::vector<std::string> debugLines;
std::map<ULONG_PTR, std::string> eventSources;
ULONG_PTR nextEventSource = 0x00C00004;

}  // namespace

void ResetFiles() {
    folders.clear();
    files.clear();
    openFiles.clear();
    eventLog.clear();
    debugLines.clear();
    eventSources.clear();
}

bool CloseFileHandle(HANDLE handle) {
    return openFiles.erase((ULONG_PTR)handle) != 0;
}

}  // namespace internal

void CreateFolder(const std::string& path) {
    internal::folders.insert(internal::FolderKey(path));
}

// Writes go straight into the map, so the text is current even while the file is still open. When
// there is no such file, `*text` keeps its old value.
bool FileText(const std::string& path, std::string* text) {
    auto it = internal::files.find(internal::FolderKey(path));
    if (it == internal::files.end()) return false;
    *text = it->second;
    return true;
}

size_t OpenFileHandles() {
    return internal::openFiles.size();
}

// The reference is to the live list: later calls extend it and ResetFiles empties it, so copy it
// to compare before and after.
const std::vector<std::string>& DebugLines() {
    return internal::debugLines;
}

const std::vector<EventLogEntry>& EventLog() {
    return internal::eventLog;
}

}  // namespace host

using namespace host::internal;

HANDLE WINAPI CreateFileA(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string name = FolderKey(path);
    // This must come before the folder check, which would otherwise answer ERROR_PATH_NOT_FOUND
    // for a pipe name.
    if (name.compare(0, 9, "\\\\.\\pipe\\") == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);  // no named pipe exists here (pipes.cpp)
        return INVALID_HANDLE_VALUE;
    }
    size_t slash = name.find_last_of('\\');
    // For "c:\logs\a.txt" the folder looked up is "c:\logs". A name without a backslash is
    // refused, as there is no current folder.
    if (slash == std::string::npos || !folders.count(name.substr(0, slash))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool exists = files.count(name) != 0;
    if (disposition == OPEN_EXISTING && !exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_ALWAYS empties an existing file; opening it any other way keeps its contents.
    if (disposition == CREATE_ALWAYS || !exists) files[name] = "";
    ULONG_PTR handle = nextFileHandle;
    nextFileHandle += 4;
    // Each handle starts at offset 0, so appending needs SetFilePointer with FILE_END first.
    openFiles[handle] = OpenFile{name, 0};
    return (HANDLE)handle;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG, DWORD method) {
    auto it = openFiles.find((ULONG_PTR)file);
    if (it == openFiles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    size_t base = method == FILE_END ? files[it->second.path].size() : method == FILE_BEGIN ? 0 : it->second.position;
    // A negative distance moves back: base 10 with -4 gives 6. Moving past the end does not grow
    // the file; the next WriteFile does.
    it->second.position = base + distance;
    return (DWORD)it->second.position;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPVOID) {
    auto it = openFiles.find((ULONG_PTR)file);
    if (it == openFiles.end() || (!data && size)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string& contents = files[it->second.path];
    // Fills the gap with zero bytes: with 3 bytes stored and position 5, the file first grows to
    // 5.
    if (contents.size() < it->second.position) contents.resize(it->second.position);
    // Overwrites what is there and extends past the end: 5 bytes at position 8 of a 10-byte file
    // replace the last 2 and leave 13.
    contents.replace(it->second.position, size, (const char*)data, size);
    it->second.position += size;
    if (written) *written = size;
    return TRUE;
}

// A tick count of 3661000 gives 01:01:01. After 24 hours the time wraps to 00:00:00 and the date
// stays the same.
void WINAPI GetLocalTime(LPSYSTEMTIME time) {
    // The layer's clock has no date: a fixed one, with the virtual tick count's seconds.
    DWORD seconds = GetTickCount() / 1000;
    *time = SYSTEMTIME{2024, 5, 3, 17, (WORD)(seconds / 3600 % 24), (WORD)(seconds / 60 % 60), (WORD)(seconds % 60), 0};
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    debugLines.push_back(text ? text : "");
    SetLastError(0x1234);  // the real call may change the code; the monitor must not rely on it
}

HANDLE WINAPI RegisterEventSourceA(LPCSTR server, LPCSTR source) {
    if (server || !source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    ULONG_PTR handle = nextEventSource;
    nextEventSource += 4;
    eventSources[handle] = source;
    return (HANDLE)handle;
}

BOOL WINAPI ReportEventA(HANDLE log, WORD type, WORD category, DWORD eventId, PSID, WORD stringCount, DWORD,
                         LPCSTR* strings, LPVOID) {
    auto it = eventSources.find((ULONG_PTR)log);
    if (it == eventSources.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    host::EventLogEntry entry{it->second, type, category, eventId, {}};
    // A null string is kept as an empty one, so the later strings keep their positions.
    for (WORD i = 0; i < stringCount; ++i) entry.strings.push_back(strings[i] ? strings[i] : "");
    eventLog.push_back(entry);
    return TRUE;
}

BOOL WINAPI DeregisterEventSource(HANDLE log) {
    if (!eventSources.erase((ULONG_PTR)log)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
