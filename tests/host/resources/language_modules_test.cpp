// The built language modules: their strings fit the buffers they are loaded into, and dialog
// template 1 holds the controls the port dialog needs, laid out without overlaps. Also the
// reader of .res files that brings them into the host layer.
#include "host_fixture.h"
#include "core/registry_layout.h"
#include "language_modules.h"

#include "resources/res_str.h"
#include "resources/resource_ids.h"
#include "jobmanager/core/failure_reasons.h"
#include "tools/volaxctl/text_table.h"

#include <stdio.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the built ENU and DEU language modules both as raw resource bytes and as loaded through
// the host layer. LanguageResources gives a map keyed by resource type and id; StoredString,
// MenuLabels and TemplateReader decode its string (6), menu (4) and dialog (5) entries, and the
// tests hold the results against fixed tables or one language against the other. The last tests
// run host::ReadResourceFile on the built file and on damaged copies in the temp directory. The
// order of this array matters: the result tables use row 0 as English and row 1 as German.
const char* const kLanguages[] = {"ENU", "DEU"};

// The sizes of the strings, as their users load them.
struct StringUse {
    UINT id;
    // Counted in characters with the closing NUL, so a text may have at most size - 1 of them.
    int size;
} const kStrings[] = {
    {IDS_PORT_DESCRIPTION, RES_SHORT_TEXT}, {IDS_MESSAGE_CAPTION, RES_SHORT_TEXT}, {IDS_NAME_TAKEN, RES_LONG_TEXT},
    {IDS_ADD_TITLE, RES_SHORT_TEXT},        {IDS_CONFIGURE_TITLE, RES_SHORT_TEXT}, {IDS_NO_DESTINATIONS, RES_LONG_TEXT},
};

// The UTF-16 code units of string `id` as the module stores it; empty when it is missing.
std::vector<unsigned> StoredString(const host::Resources& r, UINT id) {
    // Strings are stored in blocks of 16 under type 6, numbered from 1. Id 613 gives 613 / 16 + 1
    // = block 39, and 613 % 16 = 5 is its place within the block.
    auto it = r.find({6, (int)(id / 16 + 1)});
    std::vector<unsigned> units;
    if (it == r.end()) return units;
    const std::vector<unsigned char>& b = it->second;
    size_t pos = 0;
    // Strings have no index of their own: each is a 16-bit length followed by that many UTF-16
    // units, so the ones before it must be stepped over. A string of 3 units takes 2 + 2 * 3 = 8
    // bytes, and an unused slot just the 2 bytes of its zero length.
    for (UINT i = 0; i < id % 16 && pos + 2 <= b.size(); ++i) pos += 2 + 2 * (size_t)(b[pos] | (b[pos + 1] << 8));
    // A block that ends before the wanted slot gives the same empty result as a missing block or a
    // zero length; callers tell none of these apart and treat empty as missing.
    if (pos + 2 > b.size()) return units;
    unsigned len = b[pos] | (b[pos + 1] << 8);
    // The stored length is not relied on alone: the loop also ends where the block does, so a cut
    // string comes back shortened.
    for (unsigned k = 0; k < len && pos + 4 + 2 * k <= b.size(); ++k)
        units.push_back(b[pos + 2 + 2 * k] | (b[pos + 3 + 2 * k] << 8));
    return units;
}

// Keeps the low byte of each unit, which is exact only for units below 0x100.
// StringsFitTheirBuffers checks that range before it converts.
std::string Ansi(const std::vector<unsigned>& units) {
    std::string s;
    for (unsigned u : units) s += (char)u;
    return s;
}

class LanguageModuleTest : public HostTest {};

TEST_F(LanguageModuleTest, StringsFitTheirBuffers) {
    // Indexed by language, then by place in kStrings. The 2 and 6 here and in the loops are
    // written out, so a new language or string needs them changed too.
    std::string texts[2][6];
    for (int l = 0; l < 2; ++l) {
        host::Resources r = LanguageResources(kLanguages[l]);
        for (int i = 0; i < 6; ++i) {
            const StringUse& s = kStrings[i];
            SCOPED_TRACE(std::string(kLanguages[l]) + " string " + std::to_string(s.id));
            std::vector<unsigned> units = StoredString(r, s.id);
            // Fatal, because the checks after the loop work on these texts and an empty one would
            // only bring confusing follow-up failures.
            ASSERT_FALSE(units.empty());
            EXPECT_LE(units.size(), (size_t)s.size - 1) << "longer than its buffer";
            for (unsigned u : units)
                EXPECT_LT(u, 0x100u) << "only Latin-1 letters come through to ANSI unchanged";
            texts[l][i] = Ansi(units);
            // Windows-1252 letters, not UTF-8 bytes read as Windows-1252 ("\xC3\xA4" for a-umlaut).
            EXPECT_EQ(texts[l][i].find('\xC3'), std::string::npos) << texts[l][i];
        }
        // Index 2 is IDS_NAME_TAKEN by its place in kStrings; reordering that table would point
        // these checks at another string.
        const std::string& taken = texts[l][2];
        size_t placeholder = taken.find("%s");
        ASSERT_NE(placeholder, std::string::npos) << taken;
        EXPECT_EQ(taken.find('%', placeholder + 2), std::string::npos) << "exactly one placeholder";
        // Together with the check above, this makes the %s the only percent sign in the text; even
        // a doubled one would be refused.
        EXPECT_EQ(taken.find('%'), placeholder);
        // The two characters of %s go and up to 63 come in. The longest text that passes has 194
        // characters: 194 - 2 + 63 = 255, plus the NUL makes 256.
        EXPECT_LE(taken.size() - 2 + 63, 255u) << "formatted with a 63-character name it fits 256 bytes";
    }
    // The German module is German: every text but the caption (the product's name) differs.
    for (int i = 0; i < 6; ++i)
        if (kStrings[i].id != IDS_MESSAGE_CAPTION) EXPECT_NE(texts[0][i], texts[1][i]) << kStrings[i].id;
    // An a-umlaut as the single byte 0xE4 in the German port description shows that the letters
    // kept their Windows-1252 form.
    EXPECT_NE(texts[1][0].find("\xE4"), std::string::npos) << texts[1][0];
}

// Both modules are installed and the system language is set to DEU before LoadResourceModule, so
// getting the German title proves that the choice followed the language and not merely which file
// was there.
TEST_F(LanguageModuleTest, StringsLoadThroughTheModule) {
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\RH\\runhaven.exe");
    InstallLanguageModule("C:\\RH\\VOLAX.DEU", "DEU");
    InstallLanguageModule("C:\\RH\\VOLAX.ENU", "ENU");
    InitMonitor();
    host::SetSystemLanguage("DEU");
    LoadResourceModule();
    ResSTR title(IDS_ADD_TITLE, RES_SHORT_TEXT);
    // Freed before the comparison on purpose of the check below: title.text is read afterwards, so
    // it has to stay valid without the module.
    FreeResourceModule();
    EXPECT_EQ(std::string(title.text), Ansi(StoredString(LanguageResources("DEU"), IDS_ADD_TITLE)));
    EXPECT_NE(std::string(title.text).find("\xFC"), std::string::npos) << "u-umlaut as one Windows-1252 byte";
}

// Every text runhaven's window shows, in every module: there, within its buffer, with as many
// words or placeholders as the window takes; and in the German module German, so that no
// English word shows beside German ones.
TEST_F(LanguageModuleTest, RunhavenTextsInEveryModule) {
    struct Text {
        UINT id;
        int words;          // '|'-separated words; 0 for one text
        const char* holds;  // the placeholders, in order
        bool same;          // the same in every language (the product's name, units)
    } const texts[] = {
        {IDS_RH_TITLE, 0, "", true},
        {IDS_RH_JOB_COLUMNS, 9, "", false},
        {IDS_RH_MEMBER_COLUMNS, 7, "", false},
        {IDS_RH_TIP, 0, "%u%u%u", false},
        {IDS_RH_NO_JOB, 0, "", false},
        {IDS_RH_NOT_NOW, 0, "", false},
        {IDS_RH_NO_DESTINATION, 0, "", false},
        {IDS_RH_JOB_STATES, 6, "", false},
        {IDS_RH_MEMBER_STATES, 4, "", false},
        {IDS_RH_PAUSED, 0, "", false},
        {IDS_RH_KINDS, 7, "", false},
        {IDS_RH_SIZE_UNITS, 5, "", true},
        {IDS_RH_DECIMAL, 0, "", false},
        {IDS_RH_CANCEL_ASK, 0, "%u", false},
        {IDS_RH_NO_FOLDER, 0, "%s%l", false},
        {IDS_RH_NO_THREAD, 0, "%l", false},
        {IDS_RH_NO_WINDOW, 0, "%l", false},
        {IDS_RH_ABOUT_TITLE, 0, "", false},
        {IDS_RH_ABOUT, 0, "%s", false},
        {IDS_RH_SERVICE_DOWN, 0, "", false},
        {IDS_RH_ADMINS_ONLY, 0, "", false},
    };
    // Cuts at every bar and keeps empty pieces, so "a||b" gives three words and a trailing bar
    // gives an empty last one. An empty text gives one empty word. The checks for empty words
    // below depend on this.
    auto split = [](const std::string& text) {
        std::vector<std::string> words;
        size_t start = 0;
        for (;;) {
            size_t bar = text.find('|', start);
            words.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) return words;
            start = bar + 1;
        }
    };
    host::Resources english = LanguageResources("ENU"), german = LanguageResources("DEU");
    for (const Text& t : texts) {
        SCOPED_TRACE("string " + std::to_string(t.id));
        std::string in[2] = {Ansi(StoredString(english, t.id)), Ansi(StoredString(german, t.id))};
        for (const std::string& text : in) {
            ASSERT_FALSE(text.empty());
            EXPECT_LE(text.size(), (size_t)RES_LONG_TEXT - 1);
            EXPECT_EQ(text.find('\xC3'), std::string::npos) << "Windows-1252, not UTF-8: " << text;
            std::string holds;
            // Collects each percent sign with the character after it and goes on behind the pair,
            // so a text with %s and later %l gives "%s%l". Both the kinds and their order must
            // match, since the arguments are passed by position.
            for (size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p + 2)) holds += text.substr(p, 2);
            EXPECT_EQ(holds, t.holds) << text;
            std::vector<std::string> words = split(text);
            // With words 0 the text must split into exactly one piece, so a stray bar in a plain
            // text fails as well.
            EXPECT_EQ(words.size(), (size_t)(t.words ? t.words : 1)) << text;
            for (const std::string& w : words) EXPECT_FALSE(w.empty()) << text;
        }
        // The language comparison is skipped for these, but the checks above on length,
        // placeholders and word count have already run for both modules.
        if (t.same) continue;
        // German throughout: no word of a list is left in English.
        std::vector<std::string> en = split(in[0]), de = split(in[1]);
        // Bounded by both lists because the word count above is checked with EXPECT, which lets
        // the test go on with lists of different length. The decimal sign is left out here and
        // compared exactly after the loop.
        for (size_t i = 0; i < en.size() && i < de.size(); ++i)
            if (t.id != IDS_RH_DECIMAL) EXPECT_NE(en[i], de[i]) << "word " << i;
    }
    EXPECT_EQ(Ansi(StoredString(german, IDS_RH_DECIMAL)), ",");
    EXPECT_EQ(Ansi(StoredString(english, IDS_RH_DECIMAL)), ".");
}

// The labels of a menu resource (MENUITEMTEMPLATE), in order; separators give "".
std::vector<std::string> MenuLabels(const std::vector<unsigned char>& b) {
    // Walks the items in stored order and ignores nesting, so a popup's label comes right before
    // those of its items. The result is one flat list that can be compared by index between
    // languages.
    std::vector<std::string> labels;
    // Gives 0 past the end of the data, so reading a short header cannot run outside the vector.
    auto word = [&b](size_t p) { return p + 2 <= b.size() ? (unsigned)(b[p] | (b[p + 1] << 8)) : 0u; };
    // The second header word is the distance from the end of the 4-byte header to the first item;
    // with 0 the items start at byte 4.
    size_t at = 4 + word(2);  // the header and its offset
    while (at + 2 <= b.size()) {
        unsigned flags = word(at);
        at += 2;
        if (!(flags & 0x10)) at += 2;  // a command has its id; a popup has none
        std::string label;
        // Reads up to the NUL or the end of the data. The step of 2 after the loop passes the NUL;
        // if there was none it moves beyond the end, which also ends the outer loop.
        for (; at + 2 <= b.size(); at += 2) {
            unsigned c = word(at);
            if (!c) break;
            label += (char)c;
        }
        at += 2;
        labels.push_back(label);
    }
    return labels;
}

// The three menus of runhaven's window are German in the German module, item for item.
TEST_F(LanguageModuleTest, RunhavenMenusInEveryModule) {
    host::Resources english = LanguageResources("ENU"), german = LanguageResources("DEU");
    for (int id : {IDM_RH_JOB_MENU, IDM_RH_MEMBER_MENU, IDM_RH_TRAY_MENU}) {
        SCOPED_TRACE("menu " + std::to_string(id));
        // Checked before the lookups with [] below, which would quietly add an empty entry for a
        // missing menu.
        ASSERT_EQ(english.count({4, id}), 1u);
        ASSERT_EQ(german.count({4, id}), 1u);
        std::vector<std::string> en = MenuLabels(english[{4, id}]), de = MenuLabels(german[{4, id}]);
        // Fatal, since the loop below uses one index for both lists.
        ASSERT_EQ(en.size(), de.size());
        ASSERT_GE(en.size(), 3u);  // the popup and its commands
        // The popup's own name (item 0) is never shown; every command's label is.
        for (size_t i = 1; i < en.size(); ++i)
            if (!en[i].empty()) EXPECT_NE(en[i], de[i]) << en[i];
    }
}

// ---- Dialog template 1 ----

struct DialogItem {
    // One control as stored in the template. Its position and size are in dialog units relative to
    // the dialog, the same units as cx and cy of Dialog, so the layout test can compare them
    // directly.
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    int classAtom;  // -1 when the class is given by name
    std::string className;
    std::string text;
};
// Filled by TemplateReader::Read. The font and point size keep their defaults when the style lacks
// DS_SETFONT, and after a failed read the contents may be incomplete.
struct Dialog {
    DWORD style;
    short x, y, cx, cy;
    std::string caption;
    WORD pointSize = 0;
    std::string font;
    std::vector<DialogItem> items;
};

// Reads a classic DLGTEMPLATE (the extended form starts with 1, 0xFFFF and is refused).
class TemplateReader {
public:
    // Keeps a reference and makes no copy, so the bytes must outlive the reader.
    explicit TemplateReader(const std::vector<unsigned char>& bytes) : b(bytes) {}
    bool Read(Dialog* d) {
        // The fixed header is 18 bytes: style and extended style (4 each), item count (2), then x,
        // y, cx, cy (2 each). This one check covers all the direct reads up to offset 17.
        if (b.size() < 18) return false;
        if (Word(0) == 1 && Word(2) == 0xFFFF) return false;
        d->style = Dword(0);
        WORD count = Word(8);
        // The cast to short keeps the sign, so a coordinate stored as 0xFFFF reads as -1 and not
        // as 65535.
        d->x = (short)Word(10), d->y = (short)Word(12), d->cx = (short)Word(14), d->cy = (short)Word(16);
        at = 18;
        int atom;
        std::string name;
        // These two fields are read only to move past them, because their length varies and the
        // caption starts right behind them.
        if (!SzOrOrd(&atom, &name) || !SzOrOrd(&atom, &name)) return false;  // menu, class
        if (!Sz(&d->caption)) return false;
        if (d->style & 0x40) {  // DS_SETFONT
            if (!Need(2)) return false;
            d->pointSize = Word(at);
            at += 2;
            if (!Sz(&d->font)) return false;
        }
        for (WORD i = 0; i < count; ++i) {
            // Every item starts on a 4-byte boundary counted from the start of the template: an
            // offset of 46 becomes 48, while 48 stays. Without this the fields of an item after an
            // odd number of words would be read two bytes early.
            at = (at + 3) & ~(size_t)3;
            if (!Need(18)) return false;
            DialogItem item;
            item.style = Dword(at);
            item.x = (short)Word(at + 8), item.y = (short)Word(at + 10);
            item.cx = (short)Word(at + 12), item.cy = (short)Word(at + 14);
            item.id = Word(at + 16);
            at += 18;
            int textAtom;
            // Class comes before text, and either may be a name or an ordinal. An ordinal text
            // leaves item.text empty. The last test makes sure the length word of the creation
            // data can be read.
            if (!SzOrOrd(&item.classAtom, &item.className) || !SzOrOrd(&textAtom, &item.text) || !Need(2)) return false;
            // The word is taken as the length of the data behind it, so 0 moves on by just 2
            // bytes. A length past the end is caught by Need for the next item, or by the final
            // comparison after the last one.
            at += 2 + Word(at);  // creation data
            d->items.push_back(item);
        }
        return at <= b.size();
    }

private:
    // Word and Dword do no bounds check themselves, so a call to this has to come before each read
    // at a varying offset.
    bool Need(size_t n) const { return at + n <= b.size(); }
    unsigned Word(size_t p) const { return b[p] | (b[p + 1] << 8); }
    DWORD Dword(size_t p) const { return Word(p) | ((DWORD)Word(p + 2) << 16); }
    // Reads UTF-16 up to and including its NUL and keeps the low byte of each unit. Fails if the
    // data ends before the NUL.
    bool Sz(std::string* s) {
        s->clear();
        for (;;) {
            if (!Need(2)) return false;
            unsigned c = Word(at);
            at += 2;
            if (!c) return true;
            *s += (char)c;
        }
    }
    // A first word of 0xFFFF means that an ordinal follows: the words 0xFFFF, 0x0081 give atom
    // 0x81 (the edit class) and take 4 bytes. Anything else is read as text with atom -1; a field
    // left out is a lone zero word and gives empty text.
    bool SzOrOrd(int* atom, std::string* s) {
        if (!Need(2)) return false;
        if (Word(at) == 0xFFFF) {
            if (!Need(4)) return false;
            *atom = (int)Word(at + 2);
            s->clear();
            at += 4;
            return true;
        }
        *atom = -1;
        return Sz(s);
    }
    const std::vector<unsigned char>& b;
    size_t at = 0;
};

// List box style bits. The low bits of a style mean different things for each window class: 0x0001
// is kNotify on a list box but kDefPushButton on a button, so they are tested only once the
// control is known.
const DWORD kOwnerDrawFixed = 0x0010, kOwnerDrawVariable = 0x0020, kHasStrings = 0x0040, kSort = 0x0002,
            kNotify = 0x0001, kNoIntegralHeight = 0x0100;
const DWORD kSetFont = 0x40, kModalFrame = 0x80, kDefPushButton = 0x0001;
// The ordinals that stand for the predefined window classes in a dialog template.
const int kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83;

TEST_F(LanguageModuleTest, DialogTemplateHoldsThePortDialog) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        host::Resources r = LanguageResources(language);
        auto it = r.find({5, IDD_PORT_DIALOG});
        ASSERT_NE(it, r.end());
        Dialog d;
        ASSERT_TRUE(TemplateReader(it->second).Read(&d)) << "a whole classic DLGTEMPLATE";
        EXPECT_EQ(d.style & (WS_POPUP | WS_CAPTION | kModalFrame | kSetFont), WS_POPUP | WS_CAPTION | kModalFrame | kSetFont);
        EXPECT_EQ(d.font, "MS Sans Serif");
        EXPECT_EQ(d.pointSize, 8);

        struct Want {
            WORD id;
            int classAtom;
        } wanted[] = {{IDC_PORT_NAME, kEdit}, {IDC_MONITOR_NAME, kStatic}, {IDC_PORT_LIST, kListBox},
                      {IDOK, kButton},        {IDCANCEL, kButton}};
        // Counts the matches instead of stopping at the first, so a control that appears twice
        // fails just like a missing one.
        for (const Want& w : wanted) {
            int found = 0;
            for (const DialogItem& item : d.items) {
                if (item.id != w.id) continue;
                ++found;
                EXPECT_EQ(item.classAtom, w.classAtom) << "control " << w.id;
                if (w.id == IDOK) EXPECT_TRUE(item.style & kDefPushButton) << "OK is the default button";
                if (w.id == IDC_PORT_LIST) {
                    // All four bits are masked but only one is expected: fixed-height owner
                    // drawing, with no variable heights, no stored strings and no sorting. Without
                    // kHasStrings the list box holds a value per item, not its text.
                    EXPECT_EQ(item.style & (kOwnerDrawFixed | kOwnerDrawVariable | kHasStrings | kSort), kOwnerDrawFixed);
                    EXPECT_EQ(item.style & (kNotify | kNoIntegralHeight | WS_VSCROLL | WS_TABSTOP),
                              kNotify | kNoIntegralHeight | WS_VSCROLL | WS_TABSTOP);
                }
            }
            EXPECT_EQ(found, 1) << "control " << w.id;
        }

        // The focus goes first to the name field; every label says what it labels.
        for (const DialogItem& item : d.items) {
            // Tab order is the order of the items in the template, so only the first item with
            // WS_TABSTOP matters here.
            if (!(item.style & WS_TABSTOP)) continue;
            EXPECT_EQ(item.id, IDC_PORT_NAME) << "first control that takes the focus";
            break;
        }
        int labels = 0;
        for (const DialogItem& item : d.items) {
            EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), (DWORD)(WS_CHILD | WS_VISIBLE)) << item.id;
            // The monitor name is a static control too, but it is a field and not a label, so it
            // is neither counted nor required to have text.
            if (item.classAtom == kStatic && item.id != IDC_MONITOR_NAME) {
                ++labels;
                EXPECT_FALSE(item.text.empty());
            }
            if (item.classAtom == kButton) EXPECT_FALSE(item.text.empty());
        }
        EXPECT_EQ(labels, 3) << "name, monitor and destination list are labelled";

        // Inside the dialog, a margin from its edges, and no two controls overlap.
        for (size_t i = 0; i < d.items.size(); ++i) {
            const DialogItem& a = d.items[i];
            EXPECT_GE(a.x, 4);
            EXPECT_GE(a.y, 4);
            EXPECT_LE(a.x + a.cx, d.cx - 4) << "control " << a.id;
            EXPECT_LE(a.y + a.cy, d.cy - 4) << "control " << a.id;
            EXPECT_GT(a.cx, 0);
            EXPECT_GT(a.cy, 0);
            // Comparing only with earlier items takes each pair once and keeps a control from
            // being compared with itself.
            for (size_t j = 0; j < i; ++j) {
                const DialogItem& o = d.items[j];
                // Two rectangles are apart if one ends at or before the start of the other in
                // either direction. Touching is allowed: a control at x 4 with width 10 ends at
                // 14, and a neighbour may start at x 14.
                bool apart = a.x + a.cx <= o.x || o.x + o.cx <= a.x || a.y + a.cy <= o.y || o.y + o.cy <= a.y;
                EXPECT_TRUE(apart) << "items " << j << " and " << i << " overlap";
            }
        }
    }
}

// ---- The .res reader ----

class ResourceFileTest : public HostTest {
protected:
    // The stream is a temporary that is closed at the end of its statement, so the file is
    // complete when the path is returned. The path is noted in files for TearDown to delete.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::string path = ::testing::TempDir() + "volax_res_" + name;
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        files.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& f : files) remove(f.c_str());
    }
    // A file that cannot be opened gives an empty vector; the caller checks the size before it
    // cuts into the bytes.
    static std::vector<unsigned char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> files;
};

TEST_F(ResourceFileTest, ReadsTheBuiltModule) {
    host::Resources r;
    std::string error;
    ASSERT_TRUE(host::ReadResourceFile(LanguageResourceFile("ENU"), &r, &error)) << error;
    // The port dialog and its string block (ids 400 to 415 share block 26), runhaven's string
    // blocks (592 to 607: block 38, 608 to 623: block 39, 640 to 655: block 41) and its three
    // menus (type 4).
    std::pair<int, int> expected[] = {{5, IDD_PORT_DIALOG},    {6, 400 / 16 + 1},     {6, 600 / 16 + 1},
                                      {6, 608 / 16 + 1},       {6, 640 / 16 + 1},     {4, IDM_RH_JOB_MENU},
                                      {4, IDM_RH_MEMBER_MENU}, {4, IDM_RH_TRAY_MENU}};
    for (const auto& e : expected) EXPECT_EQ(r.count({e.first, e.second}), 1u) << e.first << " " << e.second;
    // volaxctl's string blocks (700 and up).
    std::set<int> volaxctlBlocks;
    for (unsigned i = 0; i < kCtlTextCount; ++i) volaxctlBlocks.insert((int)(kCtlTexts[i].id / 16 + 1));
    // The reasons of failed jobs (1400 and up), which runhaven and volaxctl show.
    for (const jobmanager::ReasonTEXT& t : jobmanager::ReasonTexts()) volaxctlBlocks.insert((int)(t.id / 16 + 1));
    for (int block : volaxctlBlocks) EXPECT_EQ(r.count({6, block}), 1u) << "string block " << block;
    // The sum holds only while the two groups share no block. A string in a new block, or a new
    // menu or dialog, must be added to the expected list or this count fails.
    EXPECT_EQ(r.size(), sizeof expected / sizeof expected[0] + volaxctlBlocks.size()) << "nothing but these";
}

TEST_F(ResourceFileTest, RefusesMalformedFiles) {
    std::vector<unsigned char> good = Bytes(LanguageResourceFile("ENU"));
    ASSERT_GT(good.size(), 64u);
    std::vector<unsigned char> truncated(good.begin(), good.end() - 8);  // into the last data
    // Drops the first 32 bytes, the empty entry that opens a .res file, so the file starts
    // directly with a real resource.
    std::vector<unsigned char> noMarker(good.begin() + 32, good.end());
    std::vector<unsigned char> hugeHeader = good;
    // The second entry starts at byte 32 with its data size (bytes 32 to 35), followed by its
    // header size (36 to 39), both little-endian. Setting the two low bytes makes the header at
    // least 65535 bytes long.
    hugeHeader[36] = 0xFF, hugeHeader[37] = 0xFF;  // header size of the second entry
    std::vector<unsigned char> hugeData = good;
    // Byte 35 is the highest byte of the data size, so the entry claims at least 0x7F000000 bytes,
    // far more than the file has.
    hugeData[35] = 0x7F;  // data size of the second entry
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", ::testing::TempDir() + "volax_res_missing"},
        {"empty", Write("empty", {})},
        {"truncated", Write("truncated", truncated)},
        {"without the leading marker", Write("nomarker", noMarker)},
        {"header past the end", Write("hugeheader", hugeHeader)},
        {"data past the end", Write("hugedata", hugeData)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Resources r;
        // Puts one entry in beforehand, so that the size check below notices both a cleared map
        // and entries added before the failure was found.
        host::AddString(r, 7, "kept");
        std::string error;
        EXPECT_FALSE(host::ReadResourceFile(c.path, &r, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(r.size(), 1u) << "a failed read leaves the resources as they were";
        EXPECT_FALSE(host::InstallModuleFromFile("C:\\X\\VOLAX.ENU", c.path));
    }
    // Every case tried to install under this same path, so a single load afterwards shows that
    // none of them left a module behind.
    EXPECT_EQ(LoadLibraryA("C:\\X\\VOLAX.ENU"), (HMODULE)NULL);
}

}  // namespace
