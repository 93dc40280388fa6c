#include "jobmanager/window/queue_client.h"

#include "core/registry_layout.h"
#include "jobmanager/win32/manager_log.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/core/language_choice.h"
#include "jobmanager/window/pipe_feed.h"
#include "jobmanager/window/queue_window.h"
#include "resources/resource_ids.h"

#include <string>

namespace runhaven {

namespace {

// Session-local (no Global\ prefix): one window of the service per user's session.
const char kClientMutex[] = MANAGER_MUTEX_NAME " window";

// Opens the window of the client already running in this session, which may still be making
// it; a hidden start (the Start-up entry) opens nothing.
int OpenRunningClient(bool hidden) {
    HWND view = NULL;
    for (int i = 0; i < 100 && !view; ++i) {  // up to 5 s
        view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        if (!view) Sleep(50);
    }
    if (view && !hidden) PostMessageA(view, WM_COMMAND, IDC_RH_OPEN, 0);
    return 0;
}

}  // namespace

int RunQueueClient(HINSTANCE instance, const char* commandLine, bool hidden, int show) {
    HANDLE single = CreateMutexA(NULL, TRUE, kClientMutex);
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(single);
        return OpenRunningClient(hidden);
    }
    // The monitor's key, and what the folder keeps, for the rows; the folder itself is the
    // service's and is not read here.
    Settings settings = LoadSettings(false);
    PipeFeed feed;
    if (!feed.Start()) {
        ManagerLog("the window of the service cannot start its thread (error " + std::to_string(GetLastError()) + ")");
        if (single) CloseHandle(single);
        return 1;
    }
    int code = 0;
    {
        QueueWindow view(instance, &feed, settings, NULL, hidden, jobmanager::LanguageOption(commandLine));
        if (view.Create(show)) {
            MSG msg;
            while (GetMessageA(&msg, NULL, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            view.Destroy();
        } else {
            ManagerLog("the window of the service cannot be created (error " + std::to_string(GetLastError()) + ")");
            code = 1;
        }
    }
    if (single) CloseHandle(single);
    return code;
}

}  // namespace runhaven
