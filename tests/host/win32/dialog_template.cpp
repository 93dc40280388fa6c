// Builds RT_DIALOG resources for tests, byte for byte as the resource compiler lays them out.
#include "tests/host/win32/host_ui.h"
#include "tests/host/win32/host_internal.h"

namespace host {
namespace {

using internal::AppendDword;
using internal::AppendWord;
// Each byte becomes one 16-bit character, and a zero word ends the string: "OK" takes three words,
// an empty string one. The unsigned char keeps bytes above 0x7F from turning negative.
void String(std::vector<unsigned char>& out, const std::string& s) {
    for (unsigned char c : s) AppendWord(out, c);
    AppendWord(out, 0);
}
// Counts from the start of the template, which is where out begins: a size of 30 grows to 32, and
// 32 stays.
void Align(std::vector<unsigned char>& out) {
    while (out.size() % 4) out.push_back(0);
}

// The place in the list is the atom: "EDIT", compared without regard to case, is entry 1 and gives
// 0x81. The order is therefore fixed. Any other name gives -1 and is written out as a string.
int PredefinedAtom(const std::string& className) {
    static const char* names[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    std::string lower;
    for (char c : className) lower.push_back((char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    for (int i = 0; i < 6; ++i)
        if (lower == names[i]) return 0x80 + i;
    return -1;
}

void ClassField(std::vector<unsigned char>& out, const std::string& className) {
    int atom = PredefinedAtom(className);
    if (atom >= 0) {
        // The word 0xFFFF tells a reader that a number follows in place of a name.
        AppendWord(out, 0xFFFF);
        AppendWord(out, (unsigned)atom);
    } else {
        String(out, className);
    }
}

}  // namespace

DialogTemplate::DialogTemplate(const std::string& caption, int x, int y, int cx, int cy, DWORD style)
    : caption_(caption), x_(x), y_(y), cx_(cx), cy_(cy), style_(style) {}

// Controls are written in the order of these calls. WS_CHILD is added here, and returning the
// template lets calls be chained.
DialogTemplate& DialogTemplate::Control(const std::string& className, int id, const std::string& text,
                                        DWORD style, int x, int y, int cx, int cy, DWORD exStyle) {
    items_.push_back(Item{className, text, id, style | WS_CHILD, exStyle, x, y, cx, cy});
    return *this;
}

// The DLGTEMPLATE form: the style comes before the extended style, both for the dialog and for
// each control, and a control's id is one word.
std::vector<unsigned char> DialogTemplate::Classic() const {
    std::vector<unsigned char> out;
    AppendDword(out, style_);
    AppendDword(out, 0);
    AppendWord(out, (unsigned)items_.size());
    AppendWord(out, (unsigned)x_);
    AppendWord(out, (unsigned)y_);
    AppendWord(out, (unsigned)cx_);
    AppendWord(out, (unsigned)cy_);
    AppendWord(out, 0);  // no menu
    AppendWord(out, 0);  // the dialog class
    String(out, caption_);
    // The style bit is the reader's only sign that font fields follow, so the two must agree or
    // everything behind them is read at the wrong place.
    if (style_ & DS_SETFONT) {
        AppendWord(out, 8);
        String(out, "MS Sans Serif");
    }
    for (const Item& item : items_) {
        // Each control starts on a multiple of four, whatever length the strings before it had.
        Align(out);
        AppendDword(out, item.style);
        AppendDword(out, item.exStyle);
        AppendWord(out, (unsigned)item.x);
        AppendWord(out, (unsigned)item.y);
        AppendWord(out, (unsigned)item.cx);
        AppendWord(out, (unsigned)item.cy);
        AppendWord(out, (unsigned)item.id);
        ClassField(out, item.className);
        String(out, item.text);
        AppendWord(out, 0);  // no creation data
    }
    return out;
}

// The DLGTEMPLATEEX form: help ids are added, the extended style comes before the style, and a
// control's id is a double word.
std::vector<unsigned char> DialogTemplate::Extended() const {
    std::vector<unsigned char> out;
    // These two words, 1 and 0xFFFF, are how ParseTemplate tells this form from the classic one.
    AppendWord(out, 1);
    AppendWord(out, 0xFFFF);
    AppendDword(out, 0);  // help id
    AppendDword(out, 0);  // extended style
    AppendDword(out, style_);
    AppendWord(out, (unsigned)items_.size());
    AppendWord(out, (unsigned)x_);
    AppendWord(out, (unsigned)y_);
    AppendWord(out, (unsigned)cx_);
    AppendWord(out, (unsigned)cy_);
    AppendWord(out, 0);
    AppendWord(out, 0);
    String(out, caption_);
    if (style_ & DS_SETFONT) {
        AppendWord(out, 8);
        AppendWord(out, 400);
        // Italic and character set take a byte each, together one word, so the typeface still
        // starts on an even offset.
        out.push_back(0);
        out.push_back(1);
        String(out, "MS Shell Dlg");
    }
    for (const Item& item : items_) {
        Align(out);
        AppendDword(out, 0);
        AppendDword(out, item.exStyle);
        AppendDword(out, item.style);
        AppendWord(out, (unsigned)item.x);
        AppendWord(out, (unsigned)item.y);
        AppendWord(out, (unsigned)item.cx);
        AppendWord(out, (unsigned)item.cy);
        AppendDword(out, (DWORD)item.id);
        ClassField(out, item.className);
        String(out, item.text);
        // No creation data: in this form the word is the number of bytes that follow it.
        AppendWord(out, 0);
    }
    return out;
}

void AddDialog(Resources& resources, int id, const std::vector<unsigned char>& dialogTemplate) {
    // Resource type 5 is RT_DIALOG, the type DialogBoxParamA asks for. A template already stored
    // under this id is replaced.
    resources[{5, id}] = dialogTemplate;
}

}  // namespace host
