// The About box of runhaven's window: the program and the product's version, in the language
// of the window's texts.
#pragma once

#include "jobmanager/window/window_texts.h"

#include <windows.h>

namespace runhaven {

void ShowAboutBox(HWND owner, const WindowTexts& texts);

}  // namespace runhaven
