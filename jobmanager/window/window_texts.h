// The texts and menus of runhaven's window, from the language module beside runhaven.exe that
// jobmanager/core/language_choice.h picks (/LANG, else the system's language as the port monitor picks it, else
// "VOLAX.ENU"). Without any, runhaven's own resources, which hold the English ones; a text a
// module lacks comes from them too.
#pragma once

#include "jobmanager/window/job_rows.h"

#include <windows.h>

#include <string>
#include <vector>

namespace runhaven {

class WindowTexts {
public:
    // `own` is runhaven's own instance; `language` what /LANG named ("" for none).
    WindowTexts(HINSTANCE own, const std::string& language);
    ~WindowTexts();
    WindowTexts(const WindowTexts&) = delete;
    WindowTexts& operator=(const WindowTexts&) = delete;

    std::string Text(UINT id) const;
    // A string of texts separated by '|'.
    std::vector<std::string> List(UINT id) const;
    // The words of the rows: states, kinds, sizes.
    RowWORDS Words() const;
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
