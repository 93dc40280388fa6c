// printer remove-driver: takes away what 'printer add' installed under Wine, the PostScript
// driver entry with volaxctl's printer description and the description's files in the
// spooler's driver folders, unless a printer still uses that driver.
#include "commands.h"
#include "nt_spooler.h"
#include "postscript_description.h"
#include "report.h"
#include "spooler_calls.h"
#include "text_ids.h"
#include "texts.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Whether the installed driver `name` describes its printers with volaxctl's description.
bool DriverUsesOurDescription(const std::wstring& name, bool* installed) {
    *installed = false;
    DWORD needed = 0, returned = 0;
    // Asks only for the size. The result is not looked at, because the second call decides whether
    // there is a list. Level 3 is needed for pDataFile, which the level 1 list does not have.
    NtSpooler()->EnumPrinterDriversW(NULL, NULL, 3, NULL, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_3W));
    if (!NtSpooler()->EnumPrinterDriversW(NULL, NULL, 3, buffer.data(), (DWORD)buffer.size(), &needed, &returned))
        return false;
    const DRIVER_INFO_3W* drivers = (const DRIVER_INFO_3W*)buffer.data();
    for (DWORD i = 0; i < returned; ++i) {
        // The first driver of that name decides the answer; names are compared without regard to
        // case.
        if (!drivers[i].pName || NtSpooler()->lstrcmpiW(drivers[i].pName, name.c_str()) != 0) continue;
        *installed = true;
        std::wstring data = drivers[i].pDataFile ? drivers[i].pDataFile : L"";
        // The spooler may give the data file with its full path, so only the part after the last
        // separator is compared: folder\3\NAME.PPD gives NAME.PPD, and a name without a separator
        // is taken whole.
        size_t slash = data.find_last_of(L"\\/");
        std::wstring file = slash == std::wstring::npos ? data : data.substr(slash + 1);
        return NtSpooler()->lstrcmpiW(file.c_str(), kPpdFile) == 0;
    }
    return false;
}

// The printers that use the driver `name`.
bool PrintersOfDriver(const std::wstring& name, std::vector<std::string>* printers) {
    DWORD needed = 0, returned = 0;
    SetLastError(0);
    // As the answer decides whether the driver may go, a list that cannot be read gives false, not
    // an empty result that would look like no printers.
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, NULL, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ReportSystemFailure(Say(IDS_CTL_REMOVE_DRIVER_NO_PRINTERS), GetLastError());
        return false;
    }
    std::vector<BYTE> buffer(needed + sizeof(PRINTER_INFO_2A));
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &returned)) {
        ReportSystemFailure(Say(IDS_CTL_REMOVE_DRIVER_NO_PRINTERS), GetLastError());
        return false;
    }
    // The printers are listed through the ANSI call, so the driver's name is converted once to be
    // compared in the same form.
    std::string driver = Narrow(name);
    const PRINTER_INFO_2A* list = (const PRINTER_INFO_2A*)buffer.data();
    for (DWORD i = 0; i < returned; ++i)
        if (list[i].pDriverName && lstrcmpiA(list[i].pDriverName, driver.c_str()) == 0 && list[i].pPrinterName)
            printers->push_back(list[i].pPrinterName);
    return true;
}

// Removes volaxctl's description from the driver folder and from the folder of each driver
// version below it, where the spooler copied it.
void RemoveDescriptionFiles() {
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    if (!NtSpooler()->GetPrinterDriverDirectoryW(NULL, NULL, 1, (LPBYTE)folder, sizeof folder, &needed)) return;
    std::string base = Narrow(folder);
    // The empty entry stands for the driver folder itself, the others for the version folders
    // below it. A folder without the file is passed over silently, because DeleteFileA fails there
    // and only files really deleted are reported.
    for (const char* below : {"", "\\3", "\\2", "\\0"}) {
        std::string path = base + below + "\\" + Narrow(kPpdFile);
        if (DeleteFileA(path.c_str())) SayLine(IDS_CTL_REMOVED_FILE, {path});
    }
}

}  // namespace

int PrinterRemoveDriverCommand(const CommandARGS&) {
    if (!NtSpooler()) return kExitFailed;
    typedef BOOL(WINAPI * DeleteDriverFn)(LPWSTR, LPWSTR, LPWSTR);
    // Looked up at run time, so a system without this call still runs the command; the null
    // pointer is handled where the driver would be deleted.
    DeleteDriverFn deleteDriver =
        (DeleteDriverFn)(void*)GetProcAddress(GetModuleHandleA("winspool.drv"), "DeletePrinterDriverW");
    std::wstring name = kWinePostScript;
    bool installed = false;
    bool ours = DriverUsesOurDescription(name, &installed);
    // There are three cases. An installed driver with volaxctl's description is removed if no
    // printer uses it. One with another description stays, and so do the files. With no such
    // driver found, only leftover files are looked for.
    if (installed && ours) {
        std::vector<std::string> printers;
        if (!PrintersOfDriver(name, &printers)) return kExitFailed;
        // A driver in use is kept along with its files, since its printers still need the
        // description. That counts as a normal outcome, so the exit code is kExitDone.
        if (!printers.empty()) {
            std::string list;
            // Each name is put in quotes, as printer names may hold spaces: two printers A and B
            // give "A", "B".
            for (const std::string& p : printers) list += (list.empty() ? "\"" : ", \"") + p + "\"";
            SayLine(IDS_CTL_DRIVER_KEPT, {Narrow(name), list});
            return kExitDone;
        }
        SetLastError(0);
        if (!deleteDriver || !deleteDriver(NULL, NULL, &name[0])) {
            // When the call does not exist there is no last error to read, so ERROR_PROC_NOT_FOUND
            // is reported in its place.
            ReportSystemFailure("printer remove-driver: DeletePrinterDriver", deleteDriver ? GetLastError() : ERROR_PROC_NOT_FOUND);
            return kExitFailed;
        }
        SayLine(IDS_CTL_DRIVER_REMOVED, {Narrow(name)});
    } else if (installed) {
        SayLine(IDS_CTL_DRIVER_STAYS, {Narrow(name)});
    }
    // The files go after the driver entry, never before it: a failed removal has already returned
    // above, which leaves the driver with its description.
    if (!installed || ours) RemoveDescriptionFiles();
    return kExitDone;
}
