// SendMessageTimeoutA of the host layer, and windows whose thread a test makes busy for a while
// (StallWindow): the sender waits on the virtual clock, gives up at its time-out, and the
// message still reaches the window when its thread is free again, as on Windows.
#include "platform/host_control.h"
#include "platform/host_internal.h"

#include <map>
#include <memory>
#include <vector>

namespace host {
namespace internal {
namespace {

struct Stall {
    DWORD start;   // tick count when it began
    DWORD length;  // milliseconds
};
std::map<HWND, Stall> stalls;

void ResetStalls() {
    stalls.clear();
}
ResetHook resetStalls(ResetStalls);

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

// Hands the window a message that its sender stopped waiting for, once `delay` has passed.
// The data of a WM_COPYDATA were copied when it was sent, as the system copies them.
void DeliverLate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD delay) {
    if (message == WM_COPYDATA && lParam) {
        const COPYDATASTRUCT* sent = (const COPYDATASTRUCT*)lParam;
        const BYTE* bytes = (const BYTE*)sent->lpData;
        auto data = std::make_shared<std::vector<BYTE>>();
        if (bytes) data->assign(bytes, bytes + sent->cbData);
        ULONG_PTR dwData = sent->dwData;
        DWORD cbData = sent->cbData;
        At(delay, [=] {
            COPYDATASTRUCT copy;
            copy.dwData = dwData;
            copy.cbData = cbData;
            copy.lpData = data->empty() ? NULL : data->data();
            if (IsWindow(window)) SendMessageA(window, message, wParam, (LPARAM)&copy);
        });
        return;
    }
    At(delay, [=] {
        if (IsWindow(window)) SendMessageA(window, message, wParam, lParam);
    });
}

}  // namespace
}  // namespace internal

using namespace internal;

void StallWindow(HWND window, DWORD milliseconds) {
    if (milliseconds == 0) stalls.erase(window);
    else stalls[window] = Stall{GetTickCount(), milliseconds};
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
    if (busy > timeout) {
        DeliverLate(window, message, wParam, lParam, busy);
        AdvanceClockBy(timeout);
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    if (busy) AdvanceClockBy(busy);
    if (!IsWindow(window)) {  // gone while its thread was busy
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT answer = SendMessageA(window, message, wParam, lParam);
    if (result) *result = (DWORD_PTR)answer;
    return 1;
}
