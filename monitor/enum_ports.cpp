// EnumPorts: lists the subkeys of the ports key as PORT_INFO_1 or PORT_INFO_2 entries, written
// at the start of the caller's buffer with their strings packed downward from its end, in ANSI
// for the Windows 9x face and in UTF-16 for the NT face.
//
// One enumeration of the key adds up what the answer needs and keeps the names it found; when
// the answer fits, it is written from those names, so the registry is read once. Only when no
// memory can be had for the names is the key enumerated a second time to write the answer.
#include "monitor/enum_ports.h"

#include "core/heap_block.h"
#include "resources/res_str.h"

#include "core/record_sizes.h"

#include <string.h>

EnumPortsSTATE enumPortsState;
static const char kMonitorName[] = MONITOR_NAME;

static_assert(sizeof(PORT_INFO_1) == SIZE_PORT_INFO_1, "a level-1 entry is one pointer");
static_assert(sizeof(PORT_INFO_2) == SIZE_PORT_INFO_2, "a level-2 entry is three pointers and two words");

// Subkey names are read into this many bytes. A longer name is no port that this monitor can
// list; it is passed over and the ports after it are listed.
static const DWORD kPortNameSize = PORT_NAME_SIZE;
// The first size of the block that keeps the names of one enumeration; it doubles as needed.
static const DWORD kFirstNamesSize = 16384;

// Copies the port description into `description`, filling the cache from string 400 of the
// language module while it is empty. A missing module or string leaves it empty, and the next
// call tries again.
// The spooler also calls EnumPorts while a port dialog of this monitor is open, on this thread
// (the dialog's catalogue asks the spooler for its ports) or another; the module is held by
// count, so the dialog's module serves the string and stays loaded for the dialog.
static void LoadPortDescription(LPSTR description) {
    LockModuleState();
    char* cached = enumPortsState.portDescription;
    if (!cached[0] && LoadResourceModule()) {
        if (LoadStringA(ResourceModule(), IDS_PORT_DESCRIPTION, cached, RES_SHORT_TEXT) <= 0) cached[0] = 0;
        cached[RES_SHORT_TEXT - 1] = 0;
        FreeResourceModule();
    }
    lstrcpyA(description, cached);
    UnlockModuleState();
}

// The characters of the description and the monitor name, each with its NUL.
static const int kTailCharacters = 128;
static_assert(RES_SHORT_TEXT + sizeof kMonitorName <= kTailCharacters,
              "the tail holds the description and the monitor name with their NULs");

// What every entry of one answer shares: where it goes, the text its strings are in and, at
// level 2, the description and the monitor name. Reading down from the end of the buffer each
// port's strings stand as name, monitor name, description, so the last two lie side by side,
// and `tail` holds them that way: the description, its NUL, the monitor name, its NUL.
struct AnswerDATA {
    DWORD level;
    BOOL wide;
    DWORD entrySize;
    LPBYTE start;
    DWORD fixedBytes;  // an entry and, at level 2, the tail
    BYTE tail[kTailCharacters * sizeof(WCHAR)];
    DWORD tailBytes;      // both NULs included
    DWORD monitorOffset;  // where the monitor name starts in `tail`
};

// Copies the `bytes` bytes of a short text. Port names are a few bytes long: word moves and a
// byte loop cost less than a block move's start-up.
static inline void CopyShort(LPBYTE to, const BYTE* from, DWORD bytes) {
    for (; bytes >= 4; bytes -= 4, to += 4, from += 4) {
        DWORD word;
        memcpy(&word, from, 4);
        memcpy(to, &word, 4);
    }
    for (; bytes; --bytes) *to++ = *from++;
}

// Puts `text` (with its NUL) into `out`, `room` characters of the answer's text; returns the
// characters written. A text that cannot be converted is written empty.
static DWORD PutText(const AnswerDATA& answer, LPBYTE out, DWORD room, LPCSTR text) {
    if (!answer.wide) {
        DWORD bytes = (DWORD)lstrlenA(text) + 1;
        memcpy(out, text, bytes);
        return bytes;
    }
    int characters = MultiByteToWideChar(CP_ACP, 0, text, -1, (LPWSTR)out, (int)room);
    if (characters > 0) return (DWORD)characters;
    ((LPWSTR)out)[0] = 0;
    return 1;
}

static void PrepareAnswer(AnswerDATA* answer, DWORD level, BOOL wide, LPBYTE start, LPCSTR description) {
    answer->level = level;
    answer->wide = wide;
    answer->entrySize = level == 1 ? sizeof(PORT_INFO_1) : sizeof(PORT_INFO_2);
    answer->start = start;
    DWORD unit = wide ? sizeof(WCHAR) : 1;
    DWORD first = PutText(*answer, answer->tail, kTailCharacters, description);
    DWORD second = PutText(*answer, answer->tail + first * unit, kTailCharacters - first, kMonitorName);
    answer->monitorOffset = first * unit;
    answer->tailBytes = (first + second) * unit;
    answer->fixedBytes = answer->entrySize + (level == 2 ? answer->tailBytes : 0);
}

// Bytes that the port name `name` (of `length` characters) takes in the answer, NUL included.
// The text kind is a template argument, so that the ANSI answer of the Windows 9x face, the one
// that must be fast, carries no test of it per port.
template <BOOL wide>
static inline DWORD NameBytes(LPCSTR name, int length) {
    if (!wide) return (DWORD)length + 1;
    int characters = MultiByteToWideChar(CP_ACP, 0, name, length + 1, NULL, 0);
    return (characters > 0 ? (DWORD)characters : 1) * sizeof(WCHAR);
}

// Writes entry `index` for the port `name` (of `length` characters) and its strings below
// `*cursor`, when they fit in the room left between the entries and the strings; FALSE (and
// nothing written) when not.
template <BOOL wide>
static inline BOOL PlaceEntry(const AnswerDATA& answer, DWORD index, LPBYTE* cursor, LPCSTR name, int length) {
    LPBYTE entry = answer.start + index * answer.entrySize;
    DWORD nameBytes = NameBytes<wide>(name, length);
    DWORD room = (DWORD)(*cursor - entry);
    if (room < answer.fixedBytes || room - answer.fixedBytes < nameBytes) return FALSE;
    *cursor -= nameBytes;
    if (wide) PutText(answer, *cursor, nameBytes / sizeof(WCHAR), name);
    else CopyShort(*cursor, (const BYTE*)name, nameBytes);
    if (answer.level == 1) {
        ((PORT_INFO_1*)entry)->pName = (LPSTR)*cursor;
        return TRUE;
    }
    PORT_INFO_2* info = (PORT_INFO_2*)entry;
    info->pPortName = (LPSTR)*cursor;
    *cursor -= answer.tailBytes;
    CopyShort(*cursor, answer.tail, answer.tailBytes);
    info->pMonitorName = (LPSTR)*cursor + answer.monitorOffset;
    info->pDescription = (LPSTR)*cursor;
    info->fPortType = PORT_TYPE_WRITE;
    info->Reserved = 0;
    return TRUE;
}

// The names of one enumeration, one after the other: a length byte, the name and its NUL.
struct PortNamesDATA {
    LPBYTE bytes;   // a process-heap block, or null
    DWORD used;
    DWORD size;
    BOOL kept;      // every name of the enumeration is in the block
};

// Room for one more name of up to kPortNameSize bytes, its NUL included, and its length byte.
static BOOL RoomForName(PortNamesDATA* names) {
    return GrowHeapBlock((LPVOID*)&names->bytes, &names->size, names->used, kPortNameSize + 1, kFirstNamesSize);
}

static void ReleaseNames(PortNamesDATA* names) {
    if (names->bytes) HeapFree(GetProcessHeap(), 0, names->bytes);
    names->bytes = NULL;
    names->kept = FALSE;
}

// One enumeration of the ports key: the bytes the answer needs, and, while `names->kept` holds
// and memory can be had, every name found. A name that does not fit the name buffer is passed
// over; any other failure of the enumeration ends it.
template <BOOL wide>
static DWORD MeasurePorts(HKEY key, const AnswerDATA& answer, PortNamesDATA* names) {
    char own[kPortNameSize];
    DWORD needed = 0;
    for (DWORD i = 0;; ++i) {
        if (names->kept && names->size - names->used < kPortNameSize + 1 && !RoomForName(names)) ReleaseNames(names);
        LPSTR name = names->kept ? (LPSTR)names->bytes + names->used + 1 : own;
        LONG result = RegEnumKeyA(key, i, name, kPortNameSize);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        int length = 0;  // below kPortNameSize: the buffer held the name and its NUL
        while (name[length]) ++length;
        needed += answer.fixedBytes + NameBytes<wide>(name, length);
        if (names->kept) {
            names->bytes[names->used] = (BYTE)length;
            names->used += (DWORD)length + 2;
        }
    }
    return needed;
}

// Writes the answer from the kept names; returns the number of entries.
template <BOOL wide>
static DWORD WriteFromNames(const AnswerDATA& answer, LPBYTE cursor, const PortNamesDATA& names) {
    DWORD written = 0;
    for (DWORD at = 0; at < names.used; at += names.bytes[at] + 2u) {
        if (!PlaceEntry<wide>(answer, written, &cursor, (LPCSTR)names.bytes + at + 1, names.bytes[at])) break;
        ++written;
    }
    return written;
}

// Writes the answer from a second enumeration of the key. The key may have changed since it
// was measured: the first port that no longer fits ends the list, so the caller gets fewer
// entries and nothing beyond its buffer.
template <BOOL wide>
static DWORD WriteFromKey(HKEY key, const AnswerDATA& answer, LPBYTE cursor) {
    char name[kPortNameSize];
    DWORD written = 0;
    for (DWORD i = 0;; ++i) {
        LONG result = RegEnumKeyA(key, i, name, sizeof name);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        if (!PlaceEntry<wide>(answer, written, &cursor, name, lstrlenA(name))) break;
        ++written;
    }
    return written;
}

DWORD EnumeratePorts(DWORD level, PortTextKIND text, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    *needed = 0;
    *returned = 0;
    if (level != 1 && level != 2) return ERROR_INVALID_LEVEL;

    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ERROR_SUCCESS;  // no ports key: the monitor has no ports

    char description[RES_SHORT_TEXT];
    LoadPortDescription(description);

    BOOL wide = text == PORT_TEXT_WIDE;
    AnswerDATA answer;
    PrepareAnswer(&answer, level, wide, buffer, description);

    // The names are kept only when there is a buffer they might be written to.
    PortNamesDATA names = {NULL, 0, 0, buffer != NULL};
    DWORD bytes = wide ? MeasurePorts<TRUE>(key, answer, &names) : MeasurePorts<FALSE>(key, answer, &names);
    *needed = bytes;

    DWORD error = ERROR_SUCCESS;
    if (!buffer || bytes > size) {
        error = ERROR_INSUFFICIENT_BUFFER;
    } else {
        // UTF-16 strings start at an even byte; the answer's size is even, so it still fits.
        LPBYTE cursor = buffer + (wide ? size & ~(DWORD)1 : size);
        if (names.kept) *returned = wide ? WriteFromNames<TRUE>(answer, cursor, names) : WriteFromNames<FALSE>(answer, cursor, names);
        else *returned = wide ? WriteFromKey<TRUE>(key, answer, cursor) : WriteFromKey<FALSE>(key, answer, cursor);
    }
    ReleaseNames(&names);
    RegCloseKey(key);
    return error;
}
