// runhaven's lists as a user's tools see them, from another process.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

// A list view of another process, read and steered through memory of that process, as
// LVM_GETITEMTEXT and LVM_SETITEMSTATE take pointers.
class RemoteList {
public:
    explicit RemoteList(HWND list) : list_(list) {
        DWORD pid = 0;
        GetWindowThreadProcessId(list, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        memory_ = process_ ? (char*)VirtualAllocEx(process_, NULL, 4096, MEM_COMMIT, PAGE_READWRITE) : NULL;
    }
    ~RemoteList() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    bool Usable() const { return list_ && memory_; }
    int Count() const { return (int)SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0); }
    std::string Text(int row, int column) const {
        if (!memory_) return "";
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = memory_ + 512;
        item.cchTextMax = 1024;
        char text[1024] = "";
        SIZE_T n = 0;
        if (!WriteProcessMemory(process_, memory_, &item, sizeof item, &n)) return "";
        SendMessageA(list_, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)memory_);
        if (!ReadProcessMemory(process_, memory_ + 512, text, sizeof text, &n)) return "";
        text[sizeof text - 1] = 0;
        return text;
    }
    // The first row whose `column` reads `text`, or -1.
    int Find(int column, const std::string& text) const {
        for (int row = 0, n = Count(); row < n; ++row)
            if (Text(row, column) == text) return row;
        return -1;
    }
    // Selects `row` alone, as a click on it does.
    void Select(int row) const {
        SetState(-1, 0);
        SetState(row, LVIS_SELECTED | LVIS_FOCUSED);
    }
    int ColumnWidth(int column) const { return (int)SendMessageA(list_, LVM_GETCOLUMNWIDTH, (WPARAM)column, 0); }
    int Columns() const {
        HWND header = (HWND)SendMessageA(list_, LVM_GETHEADER, 0, 0);
        return header ? (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    }
    // The heading of `column`.
    std::string Heading(int column) const {
        if (!memory_) return "";
        LVCOLUMNA c = {};
        c.mask = LVCF_TEXT;
        c.pszText = memory_ + 512;
        c.cchTextMax = 1024;
        char text[1024] = "";
        SIZE_T n = 0;
        if (!WriteProcessMemory(process_, memory_, &c, sizeof c, &n)) return "";
        if (!SendMessageA(list_, LVM_GETCOLUMNA, (WPARAM)column, (LPARAM)memory_)) return "";
        if (!ReadProcessMemory(process_, memory_ + 512, text, sizeof text, &n)) return "";
        text[sizeof text - 1] = 0;
        return text;
    }
    // The width of `text` in the list's font, as the list measures it.
    int StringWidth(const std::string& text) const {
        SIZE_T n = 0;
        if (!memory_ || text.size() >= 1024 || !WriteProcessMemory(process_, memory_ + 512, text.c_str(), text.size() + 1, &n))
            return 0;
        return (int)SendMessageA(list_, LVM_GETSTRINGWIDTHA, 0, (LPARAM)(memory_ + 512));
    }
    DWORD ExtendedStyle() const { return (DWORD)SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
    // The row a click in the middle of cell (`row`, `column`) lands on, as the list finds it;
    // -1 for none, -2 when it cannot be asked.
    int RowHitIn(int row, int column) const {
        if (!memory_) return -2;
        RECT r = {LVIR_BOUNDS, column, 0, 0};
        SIZE_T n = 0;
        if (!WriteProcessMemory(process_, memory_, &r, sizeof r, &n) ||
            !SendMessageA(list_, LVM_GETSUBITEMRECT, (WPARAM)row, (LPARAM)memory_) ||
            !ReadProcessMemory(process_, memory_, &r, sizeof r, &n))
            return -2;
        LVHITTESTINFO hit = {};
        hit.pt.x = (r.left + r.right) / 2;
        hit.pt.y = (r.top + r.bottom) / 2;
        if (!WriteProcessMemory(process_, memory_, &hit, sizeof hit, &n)) return -2;
        return (int)SendMessageA(list_, LVM_HITTEST, 0, (LPARAM)memory_);
    }
    HWND Handle() const { return list_; }
    void SetColumnWidth(int column, int width) const {
        SendMessageA(list_, LVM_SETCOLUMNWIDTH, (WPARAM)column, MAKELPARAM(width, 0));
    }

private:
    void SetState(int row, UINT state) const {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = state;
        SIZE_T n = 0;
        if (WriteProcessMemory(process_, memory_, &item, sizeof item, &n))
            SendMessageA(list_, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)memory_);
    }
    HWND list_;
    HANDLE process_ = NULL;
    char* memory_ = NULL;
};
