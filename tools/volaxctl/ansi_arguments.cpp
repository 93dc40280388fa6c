#include "ansi_arguments.h"

#include <windows.h>

#include <vector>

namespace {

// Splits a command line into words as the C runtime splits it for main(): blanks separate
// words outside quotes; 2n backslashes before a quote give n and the quote opens or closes a
// quoted part, 2n+1 give n and a literal quote; other backslashes stand as they are.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> words;
    const wchar_t* p = line;
    for (;;) {
        while (*p == L' ' || *p == L'\t') ++p;
        if (!*p) break;
        std::wstring word;
        bool quoted = false;
        while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
            size_t backslashes = 0;
            while (*p == L'\\') ++backslashes, ++p;
            if (*p == L'"') {
                word.append(backslashes / 2, L'\\');
                if (backslashes % 2) word += L'"';
                else quoted = !quoted;
                ++p;
            } else {
                word.append(backslashes, L'\\');
                if (*p && (quoted || (*p != L' ' && *p != L'\t'))) word += *p++;
            }
        }
        words.push_back(word);
    }
    return words;
}

std::string ToAnsi(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string text(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), &text[0], n, NULL, NULL);
    return text;
}

std::wstring FromAnsi(const std::string& text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], n);
    return wide;
}

}  // namespace

bool ArgumentFitsCodePage(const std::string& ansi) {
    // Looked up at run time: Windows 95 offers no Unicode command line to import.
    typedef LPWSTR(WINAPI * GetCommandLineWFn)(void);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    GetCommandLineWFn get = kernel ? (GetCommandLineWFn)(void*)GetProcAddress(kernel, "GetCommandLineW") : NULL;
    const wchar_t* line = get ? get() : NULL;
    if (!line || !*line) return true;
    for (const std::wstring& word : SplitCommandLine(line)) {
        std::string converted = ToAnsi(word);
        if (converted != ansi) continue;
        if (FromAnsi(converted) != word) return false;
    }
    return true;
}

std::string AnsiCodePage() {
    // GetLocaleInfoA rather than GetACP, which the programs' import lists do not hold.
    char page[8] = "";
    if (!GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, page, sizeof page)) return "?";
    return page;
}
