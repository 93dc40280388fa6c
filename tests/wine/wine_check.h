// A small harness for the Wine tier: each test program counts its checks and closes with the
// line "N passed, N failed"; its exit code is non-zero when anything failed.
#pragma once

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace winecheck {

struct Counts {
    int passed = 0;
    int failed = 0;
};
inline Counts& counts() {
    static Counts c;
    return c;
}

inline void Record(bool ok, const char* what, const char* file, int line) {
    if (ok) {
        ++counts().passed;
    } else {
        ++counts().failed;
        printf("FAIL %s:%d: %s\n", file, line, what);
        fflush(stdout);
    }
}

inline int Finish(const char* program) {
    printf("%s: %d passed, %d failed\n", program, counts().passed, counts().failed);
    fflush(stdout);
    return counts().failed ? 1 : 0;
}

}  // namespace winecheck

#define CHECK(cond) winecheck::Record((cond) ? true : false, #cond, __FILE__, __LINE__)
#define CHECK_EQ(a, b) winecheck::Record((a) == (b), #a " == " #b, __FILE__, __LINE__)
#define CHECK_STREQ(a, b) winecheck::Record(strcmp((a), (b)) == 0, #a " equals " #b, __FILE__, __LINE__)

// The directory of the running test program, with a trailing backslash.
inline void ProgramDirectory(char* out, DWORD size) {
    DWORD n = GetModuleFileNameA(NULL, out, size);
    while (n > 0 && out[n - 1] != '\\') --n;
    out[n] = 0;
}
