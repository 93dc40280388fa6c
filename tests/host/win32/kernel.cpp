// Kernel part of the host layer: last error, global memory, heap, strings, clock, programs,
// modules and locale.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>

namespace host {
namespace internal {
namespace {

thread_local DWORD lastError = 0;

// ---- Faults ----
unsigned allocationFaultAt = 0;  // 0: disarmed
unsigned allocationsSeen = 0;
unsigned allocationCount = 0;

// ---- Global memory ----
// Handles are numbers of their own, never the block's address, and are never reused, so a
// freed or invented handle always leads to no block.
struct GlobalBlock {
    unsigned char* data;
    SIZE_T size;
    bool moveable;
    unsigned locks;
};
std::map<ULONG_PTR, GlobalBlock> globalBlocks;
ULONG_PTR nextGlobalHandle = 0x00A00004;

// ---- Heap ----
std::map<void*, SIZE_T> heapBlocks;
char processHeap;  // its address is the heap handle

// ---- Clock ----
DWORD tickCount = 0;
struct TimedEvent {
    unsigned long long due;  // on the unwrapped clock
    unsigned long long order;
    std::function<void()> action;
};
std::vector<TimedEvent> events;
unsigned long long unwrappedNow = 0;
unsigned long long eventOrder = 0;
unsigned long long sleptTotal = 0;
unsigned sleepCalls = 0;

// ---- Programs ----
struct Program {
    std::string path;
    std::function<void(const std::string&)> run;
};
std::vector<Program> programs;
std::vector<Launch> launches;

// ---- Modules ----
struct Module {
    std::string path;
    Resources resources;
    int references;
};
std::map<ULONG_PTR, Module> modules;  // by handle
std::map<std::string, Resources> installed;  // by lower-case path
std::vector<ModuleCall> moduleCalls;
const ULONG_PTR kFirstModuleHandle = 0x00C00000;
ULONG_PTR nextModuleHandle = kFirstModuleHandle;
const ULONG_PTR ownModuleHandle = 0x00BF0000;
ULONG_PTR NextModuleHandle(ULONG_PTR handle) {
    return handle + 0x10000 >= 0x80000000UL ? kFirstModuleHandle : handle + 0x10000;
}

// A resource located by FindResourceA: an index into the table below, valid until Reset.
struct FoundResource {
    const std::vector<unsigned char>* data;
};
std::vector<FoundResource> foundResources;

// ---- Locale, version ----
std::string language = "ENU";
DWORD version = 0xC3B60004;  // Windows 95: 4.0, build 950, high bit set for the 9x family

}  // namespace

bool AllocationAllowed() {
    ++allocationCount;
    if (allocationFaultAt == 0) return true;
    if (++allocationsSeen == allocationFaultAt) {
        allocationFaultAt = 0;
        return false;
    }
    return true;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = (char)tolower((unsigned char)c);
    return out;
}

void AdvanceClockBy(DWORD milliseconds) {
    unsigned long long target = unwrappedNow + milliseconds;
    // Fire due events in time order; an event may schedule further events.
    for (;;) {
        auto next = std::min_element(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == events.end() || next->due > target) break;
        TimedEvent ev = std::move(*next);
        events.erase(next);
        tickCount += (DWORD)(ev.due - unwrappedNow);
        unwrappedNow = ev.due;
        ev.action();
    }
    tickCount += (DWORD)(target - unwrappedNow);
    unwrappedNow = target;
}

void ResetKernel() {
    lastError = 0;
    allocationFaultAt = 0;
    allocationsSeen = 0;
    allocationCount = 0;
    for (auto& b : globalBlocks) free(b.second.data);
    globalBlocks.clear();
    for (auto& b : heapBlocks) free(b.first);
    heapBlocks.clear();
    tickCount = 0;
    unwrappedNow = 0;
    events.clear();
    sleptTotal = 0;
    sleepCalls = 0;
    programs.clear();
    launches.clear();
    modules.clear();
    nextModuleHandle = kFirstModuleHandle;  // 0x10000 apart, the handles would wrap to 0 in a long run
    installed.clear();
    moduleCalls.clear();
    foundResources.clear();
    language = "ENU";
    version = 0xC3B60004;
}

}  // namespace internal

using namespace internal;

void Reset() {
    ResetKernel();
    ResetFiles();
    ResetPrintJobs();
    ResetRegistry();
    ResetRegistryEvents();
    ResetSpooler();
    ResetXcvSpooler();
    ResetUser();
    ResetWindowState();
    ResetPaint();
    ResetGdi();
    ResetDialogs();
    ResetScriptedUser();
    ResetProcesses();
    ResetStalls();
    EnsureControlClasses();
}

void SetTickCount(DWORD now) {
    tickCount = now;
}
void At(DWORD delay, std::function<void()> action) {
    events.push_back(TimedEvent{unwrappedNow + delay, eventOrder++, std::move(action)});
}
unsigned long long SleptMilliseconds() {
    return sleptTotal;
}
unsigned SleepCalls() {
    return sleepCalls;
}

void RegisterProgram(const std::string& path, std::function<void(const std::string&)> run) {
    programs.push_back(Program{path, std::move(run)});
}
const std::vector<Launch>& Launches() {
    return launches;
}

void AddString(Resources& resources, UINT id, const std::string& text) {
    // An RT_STRING block holds 16 counted UTF-16 strings; this layer stores ANSI bytes widened.
    std::vector<unsigned char>& block = resources[{6, (int)(id / 16 + 1)}];
    std::vector<std::vector<unsigned short>> strings(16);
    size_t pos = 0;
    for (int i = 0; i < 16 && pos + 2 <= block.size(); ++i) {
        unsigned len = ReadWord(&block[pos]);
        pos += 2;
        for (unsigned k = 0; k < len && pos + 2 <= block.size(); ++k, pos += 2)
            strings[i].push_back((unsigned short)ReadWord(&block[pos]));
    }
    strings[id % 16].clear();
    for (unsigned char c : text) strings[id % 16].push_back(c);
    block.clear();
    for (auto& s : strings) {
        AppendWord(block, (unsigned)s.size());
        for (unsigned short w : s) AppendWord(block, w);
    }
}

void InstallModule(const std::string& path, const Resources& resources) {
    installed[Lower(path)] = resources;
}
void UninstallModule(const std::string& path) {
    installed.erase(Lower(path));
}
HINSTANCE OwnModuleHandle() {
    return (HINSTANCE)ownModuleHandle;
}
const std::vector<ModuleCall>& ModuleCalls() {
    return moduleCalls;
}
int LoadedModuleCount() {
    int n = 0;
    for (auto& m : modules) n += m.second.references;
    return n;
}

void SetSystemLanguage(const std::string& abbreviation) {
    language = abbreviation;
}
void SetVersion(DWORD v) {
    version = v;
}

void FailAllocation(unsigned n) {
    allocationFaultAt = n;
    allocationsSeen = 0;
}
unsigned AllocationCount() {
    return allocationCount;
}
void CountAllocationsFrom() {
    allocationCount = 0;
}

size_t LiveHeapBlocks() {
    return heapBlocks.size();
}
size_t LiveGlobalBlocks() {
    return globalBlocks.size();
}

}  // namespace host

using namespace host;
using namespace host::internal;

DWORD WINAPI GetLastError() {
    return lastError;
}
void WINAPI SetLastError(DWORD code) {
    lastError = code;
}

// ---- Global memory ----

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (!AllocationAllowed()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    unsigned char* data = (unsigned char*)malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (flags & GMEM_ZEROINIT) memset(data, 0, bytes);
    else memset(data, 0xCD, bytes);  // make reliance on unrequested zeroing visible
    ULONG_PTR handle = nextGlobalHandle;
    nextGlobalHandle += 8;
    globalBlocks[handle] = GlobalBlock{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
    return (HGLOBAL)handle;
}

// A handle that leads to no block (never allocated, or freed) gives null. Windows itself only
// detects this for moveable blocks; the layer is stricter so that tests catch stale handles.
LPVOID WINAPI GlobalLock(HGLOBAL block) {
    auto it = globalBlocks.find((ULONG_PTR)block);
    if (it == globalBlocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    if (it->second.moveable) ++it->second.locks;
    return it->second.data;
}

// As on Windows: a fixed block has no lock count and always gives TRUE without touching the last
// error; a moveable one gives FALSE and sets NO_ERROR when its count drops to 0.
BOOL WINAPI GlobalUnlock(HGLOBAL block) {
    auto it = globalBlocks.find((ULONG_PTR)block);
    if (it == globalBlocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!it->second.moveable) return TRUE;
    if (it->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--it->second.locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL block) {
    auto it = globalBlocks.find((ULONG_PTR)block);
    if (it == globalBlocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    free(it->second.data);
    globalBlocks.erase(it);
    return NULL;
}

SIZE_T WINAPI GlobalSize(HGLOBAL block) {
    auto it = globalBlocks.find((ULONG_PTR)block);
    if (it == globalBlocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

// ---- Heap ----

HANDLE WINAPI GetProcessHeap() {
    return &processHeap;
}

LPVOID WINAPI HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
    if (!AllocationAllowed()) return NULL;
    void* p = malloc(bytes ? bytes : 1);
    if (!p) return NULL;
    if (flags & HEAP_ZERO_MEMORY) memset(p, 0, bytes);
    else memset(p, 0xCD, bytes);
    heapBlocks[p] = bytes;
    return p;
}

LPVOID WINAPI HeapReAlloc(HANDLE, DWORD flags, LPVOID block, SIZE_T bytes) {
    auto it = heapBlocks.find(block);
    if (it == heapBlocks.end()) return NULL;
    if (!AllocationAllowed()) return NULL;
    SIZE_T old = it->second;
    void* p = malloc(bytes ? bytes : 1);
    if (!p) return NULL;
    memcpy(p, block, old < bytes ? old : bytes);
    if (bytes > old) memset((char*)p + old, (flags & HEAP_ZERO_MEMORY) ? 0 : 0xCD, bytes - old);
    free(block);
    heapBlocks.erase(it);
    heapBlocks[p] = bytes;
    return p;
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID block) {
    if (!block) return TRUE;
    auto it = heapBlocks.find(block);
    if (it == heapBlocks.end()) {
        // Freeing what the heap never gave out is a fault in the caller: stop the test here.
        fprintf(stderr, "host layer: HeapFree of a block that is not live (%p)\n", block);
        abort();
    }
    free(block);
    heapBlocks.erase(it);
    return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE, DWORD, LPCVOID block) {
    auto it = heapBlocks.find(const_cast<LPVOID>(block));
    return it == heapBlocks.end() ? (SIZE_T)-1 : it->second;
}

// ---- Strings ----
// The lstr functions accept null pointers as Windows does (it guards them with an exception
// handler): a null string has length 0 and a copy to or from null does nothing.

int WINAPI lstrlenA(LPCSTR s) {
    return s ? (int)strlen(s) : 0;
}

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from) {
    if (!to || !from) return NULL;
    memmove(to, from, strlen(from) + 1);
    return to;
}

LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int size) {
    if (!to || !from || size <= 0) return to;
    int i = 0;
    for (; i < size - 1 && from[i]; ++i) to[i] = from[i];
    to[i] = 0;
    return to;
}

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from) {
    if (!to || !from) return NULL;
    memmove(to + strlen(to), from, strlen(from) + 1);
    return to;
}

// Windows compares linguistically: letters first without case, then lower before upper case.
// Equality, the one use the monitor makes of it, is exact in both functions.
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    int r = strcasecmp(a, b);
    if (r == 0) {
        for (size_t i = 0; a[i] || b[i]; ++i) {
            if (a[i] != b[i]) return islower((unsigned char)a[i]) ? -1 : 1;
        }
        return 0;
    }
    return r < 0 ? -1 : 1;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    int r = strcasecmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int __attribute__((cdecl)) wsprintfA(LPSTR out, LPCSTR format, ...) {
    char buffer[1025];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) n = 0;
    if (n > 1023) n = 1023;
    memcpy(out, buffer, n);
    out[n] = 0;
    return n;
}

// ---- Clock ----

DWORD WINAPI GetTickCount() {
    return tickCount;
}

void WINAPI Sleep(DWORD milliseconds) {
    ++sleepCalls;
    sleptTotal += milliseconds;
    AdvanceClockBy(milliseconds);
}

// ---- Programs ----

namespace host {
namespace internal {

bool StartProgram(const Launch& launch) {
    launches.push_back(launch);
    // A program path in quotes is the text between them, as Windows reads it.
    std::string line = launch.commandLine;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        if (close == std::string::npos) return false;
        std::string rest = line.substr(close + 1);
        if (!rest.empty() && rest[0] != ' ') return false;
        line = line.substr(1, close - 1) + rest;
    }
    const Program* best = NULL;
    for (const Program& p : programs) {
        if (line.size() < p.path.size()) continue;
        if (!SameName(line.substr(0, p.path.size()), p.path)) continue;
        if (line.size() > p.path.size() && line[p.path.size()] != ' ') continue;
        if (!best || p.path.size() > best->path.size()) best = &p;
    }
    if (!best) return false;
    std::string arguments = line.size() > best->path.size() ? line.substr(best->path.size() + 1) : "";
    auto run = best->run;  // the stand-in may register further programs
    NewProcess();
    run(arguments);
    return true;
}

}  // namespace internal
}  // namespace host

UINT WINAPI WinExec(LPCSTR commandLine, UINT show) {
    Launch launch;
    launch.commandLine = commandLine ? commandLine : "";
    launch.show = show;
    return StartProgram(launch) ? 33 : ERROR_FILE_NOT_FOUND;
}

// ---- Modules ----

HMODULE WINAPI LoadLibraryA(LPCSTR path) {
    std::string p = path ? path : "";
    auto it = installed.find(Lower(p));
    if (it == installed.end() || !AllocationAllowed()) {
        moduleCalls.push_back(ModuleCall{p, true, false});
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    moduleCalls.push_back(ModuleCall{p, true, true});
    for (auto& m : modules) {
        if (SameName(m.second.path, p)) {
            ++m.second.references;
            return (HMODULE)m.first;
        }
    }
    // Handles step through [0x00C00000, 0x80000000) and start again at its bottom, skipping
    // those in use: a long run (a fuzzer loads a module on every input) never reaches 0 or the
    // module's own handle, which would make a loaded module look like no module at all.
    ULONG_PTR handle = nextModuleHandle;
    while (modules.count(handle)) handle = NextModuleHandle(handle);
    nextModuleHandle = NextModuleHandle(handle);
    modules[handle] = Module{p, it->second, 1};
    return (HMODULE)handle;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    auto it = modules.find((ULONG_PTR)module);
    if (it == modules.end()) {
        moduleCalls.push_back(ModuleCall{"", false, false});
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    moduleCalls.push_back(ModuleCall{it->second.path, false, true});
    if (--it->second.references == 0) modules.erase(it);
    return TRUE;
}

static const Resources* ResourcesOf(HMODULE module) {
    auto it = modules.find((ULONG_PTR)module);
    return it == modules.end() ? NULL : &it->second.resources;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    const Resources* resources = ResourcesOf(module);
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return NULL;
    }
    auto it = resources->find({(int)(ULONG_PTR)type, (int)(ULONG_PTR)name});
    if (it == resources->end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    foundResources.push_back(FoundResource{&it->second});
    return (HRSRC)(ULONG_PTR)foundResources.size();
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    ULONG_PTR i = (ULONG_PTR)resource;
    if (i == 0 || i > foundResources.size()) return NULL;
    return (HGLOBAL)const_cast<unsigned char*>(foundResources[i - 1].data->data());
}

LPVOID WINAPI LockResource(HGLOBAL resource) {
    return resource;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    ULONG_PTR i = (ULONG_PTR)resource;
    if (i == 0 || i > foundResources.size()) return 0;
    return (DWORD)foundResources[i - 1].data->size();
}

// Copies at most size - 1 characters and a NUL; a missing string gives 0 and an empty buffer.
int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const Resources* resources = ResourcesOf((HMODULE)module);
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    auto it = resources->find({6, (int)(id / 16 + 1)});
    if (it == resources->end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const std::vector<unsigned char>& block = it->second;
    size_t pos = 0;
    for (UINT i = 0; i < id % 16 && pos + 2 <= block.size(); ++i)
        pos += 2 + 2 * (size_t)ReadWord(&block[pos]);
    if (pos + 2 > block.size()) return 0;
    unsigned len = ReadWord(&block[pos]);
    pos += 2;
    int n = 0;
    for (unsigned k = 0; k < len && n < size - 1 && pos + 2 <= block.size(); ++k, pos += 2) {
        unsigned w = ReadWord(&block[pos]);
        buffer[n++] = w < 256 ? (char)w : '?';
    }
    buffer[n] = 0;
    return n;
}

// ---- Locale and version ----

int WINAPI GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size) {
    if (type != LOCALE_SABBREVLANGNAME || language.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int needed = (int)language.size() + 1;
    if (size == 0) return needed;
    if (!data || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(data, language.c_str(), needed);
    return needed;
}

DWORD WINAPI GetVersion() {
    return version;
}
