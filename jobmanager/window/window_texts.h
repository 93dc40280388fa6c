// The texts and menus of runhaven's window, from the language module beside runhaven.exe:
// "VOLAX.<the system's language>" (as the port monitor picks it), else "VOLAX.ENU". Without
// either, runhaven's own resources, which hold the English ones.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace runhaven {

class WindowTexts {
public:
    // `own` is runhaven's own instance.
    explicit WindowTexts(HINSTANCE own);
    ~WindowTexts();
    WindowTexts(const WindowTexts&) = delete;
    WindowTexts& operator=(const WindowTexts&) = delete;

    std::string Text(UINT id) const;
    // A string of texts separated by '|'.
    std::vector<std::string> List(UINT id) const;
    // Menu `id`, whose first popup is the menu to show (DestroyMenu it after); NULL when missing.
    HMENU Menu(UINT id) const;
    // The module's file name, "" when runhaven's own resources are used.
    const std::string& ModuleName() const { return name_; }

private:
    HINSTANCE own_;
    HINSTANCE module_ = NULL;
    std::string name_;
};

}  // namespace runhaven
