// Builds RT_DIALOG resources for tests, byte for byte as the resource compiler lays them out.
#include "platform/host_ui.h"

namespace host {
namespace {

// Low byte first, as resources are little-endian. Only the low 16 bits are kept, so an id of -1
// comes out as FF FF.
void Word(std::vector<unsigned char>& out, unsigned v) {
    out.push_back((unsigned char)(v & 0xFF));
    out.push_back((unsigned char)((v >> 8) & 0xFF));
}
void Dword(std::vector<unsigned char>& out, DWORD v) {
    Word(out, v & 0xFFFF);
    Word(out, v >> 16);
}
// Each byte becomes one UTF-16 unit with a zero high byte, which is right for ASCII and Latin-1
// text only. An empty string is a single zero word.
void String(std::vector<unsigned char>& out, const std::string& s) {
    for (unsigned char c : s) Word(out, c);
    Word(out, 0);
}
// Padding is counted from the start of the vector, so the template must begin at its first byte. A
// length of 30 gets two zero bytes.
void Align(std::vector<unsigned char>& out) {
    while (out.size() % 4) out.push_back(0);
}

// The array order is the order of the predefined class atoms, from 0x80 for button to 0x85 for
// combobox, so entries can't be rearranged. Any other class gives -1.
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
        // 0xFFFF tells the dialog loader that an atom follows instead of a class name string.
        Word(out, 0xFFFF);
        Word(out, (unsigned)atom);
    } else {
        String(out, className);
    }
}

}  // namespace

DialogTemplate::DialogTemplate(const std::string& caption, int x, int y, int cx, int cy, DWORD style)
    : caption_(caption), x_(x), y_(y), cx_(cx), cy_(cy), style_(style) {}

DialogTemplate& DialogTemplate::Control(const std::string& className, int id, const std::string& text,
                                        DWORD style, int x, int y, int cx, int cy, DWORD exStyle) {
    // Items are written in the order of these calls, which is also the order in which the dialog
    // manager creates the controls and tabs through them.
    items_.push_back(Item{className, text, id, style | WS_CHILD, exStyle, x, y, cx, cy});
    return *this;
}

std::vector<unsigned char> DialogTemplate::Classic() const {
    std::vector<unsigned char> out;
    Dword(out, style_);
    Dword(out, 0);
    Word(out, (unsigned)items_.size());
    Word(out, (unsigned)x_);
    Word(out, (unsigned)y_);
    Word(out, (unsigned)cx_);
    Word(out, (unsigned)cy_);
    Word(out, 0);  // no menu
    Word(out, 0);  // the dialog class
    String(out, caption_);
    // The loader expects font fields exactly when DS_SETFONT is set; writing them without it would
    // shift all that follows.
    if (style_ & DS_SETFONT) {
        Word(out, 8);
        String(out, "MS Sans Serif");
    }
    for (const Item& item : items_) {
        // Each item must start on a DWORD boundary, and the strings before it can end on any word.
        Align(out);
        Dword(out, item.style);
        Dword(out, item.exStyle);
        Word(out, (unsigned)item.x);
        Word(out, (unsigned)item.y);
        Word(out, (unsigned)item.cx);
        Word(out, (unsigned)item.cy);
        Word(out, (unsigned)item.id);
        ClassField(out, item.className);
        String(out, item.text);
        Word(out, 0);  // no creation data
    }
    return out;
}

std::vector<unsigned char> DialogTemplate::Extended() const {
    std::vector<unsigned char> out;
    Word(out, 1);
    // 0xFFFF in the second word marks the extended layout; in a classic template that place holds
    // the high half of the style.
    Word(out, 0xFFFF);
    Dword(out, 0);  // help id
    Dword(out, 0);  // extended style
    Dword(out, style_);
    Word(out, (unsigned)items_.size());
    Word(out, (unsigned)x_);
    Word(out, (unsigned)y_);
    Word(out, (unsigned)cx_);
    Word(out, (unsigned)cy_);
    Word(out, 0);
    Word(out, 0);
    String(out, caption_);
    if (style_ & DS_SETFONT) {
        Word(out, 8);
        // The extended layout adds weight, italic and character set between point size and face
        // name: here normal weight, not italic, default character set.
        Word(out, 400);
        out.push_back(0);
        out.push_back(1);
        String(out, "MS Shell Dlg");
    }
    for (const Item& item : items_) {
        Align(out);
        // Unlike a classic item, this one opens with a help id, puts the extended style before the
        // style and has a 32-bit control id.
        Dword(out, 0);
        Dword(out, item.exStyle);
        Dword(out, item.style);
        Word(out, (unsigned)item.x);
        Word(out, (unsigned)item.y);
        Word(out, (unsigned)item.cx);
        Word(out, (unsigned)item.cy);
        Dword(out, (DWORD)item.id);
        ClassField(out, item.className);
        String(out, item.text);
        Word(out, 0);
    }
    return out;
}

void AddDialog(Resources& resources, int id, const std::vector<unsigned char>& dialogTemplate) {
    // 5 is the resource type RT_DIALOG; a dialog already stored under this id is replaced.
    resources[{5, id}] = dialogTemplate;
}

}  // namespace host
