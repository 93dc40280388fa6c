// A check list in a plain parent window that forwards WM_DRAWITEM to the painter and records the
// commands it is sent; posted commands stay in the queue for the test to read.
#pragma once

#include "host_fixture.h"

#include "dialog/check_list.h"
#include "tests/host/win32/host_ui.h"

#include <memory>
#include <string>
#include <vector>

class CheckListTest : public HostTest {
protected:
    static const int kListId = 501;

    void SetUp() override {
        HostTest::SetUp();
        sentCommands().clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "Check List Parent";
        ASSERT_NE(RegisterClassA(&wc), 0);
        parent = CreateWindowExA(0, "Check List Parent", "", WS_VISIBLE, 0, 0, 200, 200, NULL, NULL, NULL, NULL);
        ASSERT_NE(parent, nullptr);
    }

    // A list box as the dialog template makes it: 150 x 100 pixels, so that six entries of 16
    // pixels show whole and a seventh in part.
    HWND MakeList(HWND owner, int count, DWORD extraStyle = 0) {
        DWORD style = WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | extraStyle;
        if (owner) style |= WS_CHILD;
        HWND list = CreateWindowExA(0, "ListBox", "", style, 0, 0, 150, 100, owner, (HMENU)kListId, NULL, NULL);
        SubclassCheckList(list);
        for (int i = 0; i < count; ++i) {
            items.push_back(std::unique_ptr<GCheckListITEM>(new GCheckListITEM()));
            char label[16];
            wsprintfA(label, "PORT%d", i);
            items.back()->SetText(label);
            AddCheckListItem(list, items.back().get());
        }
        return list;
    }

    // Lines drawn among `calls` (as draw::Describe gives them): the tick's two strokes.
    static int TickStrokes(const std::vector<std::string>& calls) {
        int n = 0;
        for (const std::string& c : calls) n += c.compare(0, 5, "line ") == 0;
        return n;
    }

    // Messages posted to the parent (and removed from the queue).
    std::vector<MSG> TakePosted() {
        std::vector<MSG> posted;
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) posted.push_back(m);
        return posted;
    }

    static std::vector<MSG>& sentCommands() {
        static std::vector<MSG> commands;
        return commands;
    }

    static LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_DRAWITEM) {
            const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lp;
            DrawCheckListItem(d->hwndItem, d);
            return TRUE;
        }
        if (m == WM_COMMAND) sentCommands().push_back(MSG{w, m, wp, lp, 0, {0, 0}});
        return DefWindowProcA(w, m, wp, lp);
    }

    HWND parent = NULL;
    std::vector<std::unique_ptr<GCheckListITEM>> items;
};
