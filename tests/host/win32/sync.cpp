// Critical sections of the host layer: real locks between the host's threads, so that tests
// with several threads exercise the monitor's locking as Windows would.
#include "tests/host/win32/win_kernel.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

DWORD WINAPI GetCurrentThreadId() {
    return (DWORD)syscall(SYS_gettid);
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
    section->lockWord = 0;
    section->ownerThread = 0;
    section->recursionCount = 0;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
    InitializeCriticalSection(section);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
    DWORD self = GetCurrentThreadId();
    // Only the owner itself can find its own id here; for every other thread the value it
    // reads is someone else's or 0.
    if (__atomic_load_n(&section->ownerThread, __ATOMIC_RELAXED) == self) {
        ++section->recursionCount;
        return;
    }
    LONG expected = 0;
    while (!__atomic_compare_exchange_n(&section->lockWord, &expected, 1, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED)) {
        expected = 0;
        sched_yield();
    }
    __atomic_store_n(&section->ownerThread, self, __ATOMIC_RELAXED);
    section->recursionCount = 1;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (__atomic_load_n(&section->ownerThread, __ATOMIC_RELAXED) != GetCurrentThreadId() ||
        section->recursionCount <= 0)
        return;
    if (--section->recursionCount > 0) return;
    __atomic_store_n(&section->ownerThread, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&section->lockWord, 0, __ATOMIC_RELEASE);
}
