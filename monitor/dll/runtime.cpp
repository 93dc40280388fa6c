// What the compiler expects from a C runtime, for a DLL that links none: memory copy and fill
// (the compiler emits calls to them for struct copies and zeroing), a string's length, and
// operator new/delete on the process heap. Exceptions and RTTI are off, so nothing else is needed.
#include "winapi.h"

#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    unsigned char* d = (unsigned char*)to;
    const unsigned char* s = (const unsigned char*)from;
    while (n--) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    unsigned char* d = (unsigned char*)to;
    const unsigned char* s = (const unsigned char*)from;
    if (d < s) {
        while (n--) *d++ = *s++;
    } else {
        d += n;
        s += n;
        while (n--) *--d = *--s;
    }
    return to;
}

void* memset(void* to, int value, size_t n) {
    unsigned char* d = (unsigned char*)to;
    while (n--) *d++ = (unsigned char)value;
    return to;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

// The x86_64 compiler turns a loop that counts a string's bytes into a call of strlen.
size_t strlen(const char* text) {
    const char* end = text;
    while (*end) ++end;
    return (size_t)(end - text);
}

// Pure virtual calls cannot happen (the code has no virtual functions); kept for the linker.
void __cxa_pure_virtual() {}

}  // extern "C"

// Without exceptions a failed allocation gives null; the code is built with -fcheck-new.
void* operator new(size_t n) { return HeapAlloc(GetProcessHeap(), 0, n); }
void* operator new[](size_t n) { return HeapAlloc(GetProcessHeap(), 0, n); }
void operator delete(void* p) noexcept {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete[](void* p) noexcept {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete(void* p, size_t) noexcept {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete[](void* p, size_t) noexcept {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}
