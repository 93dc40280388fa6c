#include "jobmanager/window/about_box.h"

#include "product_version.h"
#include "resources/resource_ids.h"

#include <string>

namespace runhaven {

void ShowAboutBox(HWND owner, const WindowTexts& texts) {
    // The module's text gets the version in place of its "%s"; it is no format of its own, so
    // a text with other '%' signs cannot make anything read past the one argument.
    std::string text = texts.Text(IDS_RH_ABOUT);
    size_t at = text.find("%s");
    if (at == std::string::npos) text = "Velmora Runhaven " VOLAX_VERSION;
    else text.replace(at, 2, VOLAX_VERSION);
    std::string title = texts.Text(IDS_RH_ABOUT_TITLE);
    MessageBoxA(owner, text.c_str(), title.empty() ? "Velmora Runhaven" : title.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace runhaven
