// SendMessageTimeoutA of the host layer, and windows whose thread a test makes busy for a while
// (StallWindow). The sender waits on the virtual clock and gives up at its time-out. As on
// Windows (and Wine), a message that the window's thread had not taken by then is cancelled and
// never delivered; one whose handling was under way (a stall that began while the window
// procedure ran) runs to its end, and only its answer is lost.
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_internal.h"

#include <map>

namespace host {
namespace internal {
namespace {

struct Stall {
    DWORD start;   // tick count when it began
    DWORD length;  // milliseconds
    unsigned long long number;
};
std::map<HWND, Stall> stalls;
unsigned long long stallsBegun = 0;

// Milliseconds until the window's thread is free; 0 when it is.
DWORD BusyFor(HWND window) {
    auto it = stalls.find(window);
    if (it == stalls.end()) return 0;
    DWORD elapsed = GetTickCount() - it->second.start;
    if (elapsed >= it->second.length) {
        stalls.erase(it);
        return 0;
    }
    return it->second.length - elapsed;
}

}  // namespace

void ResetStalls() {
    stalls.clear();
    stallsBegun = 0;
}

}  // namespace internal

using namespace internal;

void StallWindow(HWND window, DWORD milliseconds) {
    if (milliseconds == 0) stalls.erase(window);
    else stalls[window] = Stall{GetTickCount(), milliseconds, ++stallsBegun};
}

}  // namespace host

using namespace host;
using namespace host::internal;

LRESULT WINAPI SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                                   PDWORD_PTR result) {
    if (result) *result = 0;
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD busy = BusyFor(window);
    if (busy > timeout) {  // not taken in time: cancelled
        AdvanceClockBy(timeout);
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    if (busy) AdvanceClockBy(busy);
    if (!IsWindow(window)) {  // gone while its thread was busy
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    unsigned long long begunBefore = stallsBegun;
    LRESULT answer = SendMessageA(window, message, wParam, lParam);
    // A stall that began during the call is the window procedure taking that long.
    auto it = stalls.find(window);
    if (stallsBegun != begunBefore && it != stalls.end() && it->second.number > begunBefore) {
        DWORD handling = BusyFor(window);
        if (handling > timeout) {
            AdvanceClockBy(timeout);
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        AdvanceClockBy(handling);
    }
    if (result) *result = (DWORD_PTR)answer;
    return 1;
}
