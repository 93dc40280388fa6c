// printer add, printer delete and printer print: printers on the monitor's ports, through the
// system's spooler, for trying a port as any program prints to it.
#include "commands.h"
#include "nt_spooler.h"
#include "postscript_description.h"
#include "report.h"
#include "spooler_calls.h"
#include "system_width.h"
#include "text_ids.h"
#include "texts.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Wine's PostScript driver ships no printer description; this one describes a plain PostScript
// printer (A4, two fonts), which is all a port that passes the data on needs.
const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"VOLAXPS.PPD\"\n"
    "*Manufacturer: \"Velmora\"\n"
    "*Product: \"(Fanweave PostScript)\"\n"
    "*ModelName: \"Fanweave PostScript\"\n"
    "*ShortNickName: \"Fanweave PostScript\"\n"
    "*NickName: \"Fanweave PostScript\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n"
    "*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n"
    "*OpenUI *PageSize: PickOne\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"18 36 577 806\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*DefaultFont: Courier\n"
    "*Font Courier: Standard \"(002.004S)\" Standard ROM\n"
    "*Font Helvetica: Standard \"(001.006S)\" Standard ROM\n";

// The names of the installed printer drivers of `environment` (null: the spooler's own).
bool InstalledDrivers(std::vector<std::wstring>* names, const wchar_t* environment = NULL) {
    // The spooler's calls take the environment as a writable LPWSTR, although it is an input to
    // them. A null stays null and selects the spooler's own environment.
    LPWSTR env = const_cast<LPWSTR>(environment);
    names->clear();
    DWORD needed = 0, returned = 0;
    SetLastError(0);
    // This first call has no buffer and only asks for the size. With drivers present it fails with
    // ERROR_INSUFFICIENT_BUFFER, which is the expected answer; with none it may succeed and leave
    // needed at 0. The last error is cleared beforehand so that an old code cannot pass for this
    // call's.
    if (!NtSpooler()->EnumPrinterDriversW(NULL, env, 1, NULL, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ReportSystemFailure(Say(IDS_CTL_NO_DRIVER_LIST), GetLastError());
        return false;
    }
    // The spare record keeps the buffer from being empty when needed is 0, so data() still points
    // at real memory for the second call.
    std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_1W));
    if (!NtSpooler()->EnumPrinterDriversW(NULL, env, 1, buffer.data(), (DWORD)buffer.size(), &needed, &returned)) {
        ReportSystemFailure(Say(IDS_CTL_NO_DRIVER_LIST), GetLastError());
        return false;
    }
    // The records lie at the start of the buffer and their pName pointers lead to strings further
    // on in the same buffer, so each name is copied out before the buffer goes.
    const DRIVER_INFO_1W* drivers = (const DRIVER_INFO_1W*)buffer.data();
    for (DWORD i = 0; i < returned; ++i)
        if (drivers[i].pName) names->push_back(drivers[i].pName);
    return true;
}

// Builds the choices shown in error messages: two names A and B give "A, B", and an empty list
// gives a text that says so, so the message never ends in nothing.
std::string NameList(const std::vector<std::wstring>& names) {
    std::string list;
    for (const std::wstring& n : names) list += (list.empty() ? "" : ", ") + Narrow(n);
    return list.empty() ? Say(IDS_CTL_NONE) : list;
}

// Wine's PostScript driver with the description above, written to the spooler's driver folder,
// for `environment` (null: the spooler's own).
bool InstallWinePostScript(const wchar_t* environment = NULL) {
    LPWSTR env = const_cast<LPWSTR>(environment);
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    // The size is counted in bytes, not characters, so sizeof is right here: MAX_PATH is 260,
    // which makes 520 bytes of WCHAR.
    if (!NtSpooler()->GetPrinterDriverDirectoryW(NULL, env, 1, (LPBYTE)folder, sizeof folder, &needed)) {
        ReportSystemFailure(Say(IDS_CTL_NO_DRIVER_FOLDER), GetLastError());
        return false;
    }
    std::wstring ppd = std::wstring(folder) + L"\\" + kPpdFile;
    // CREATE_ALWAYS replaces a description left by an earlier run, so installing again starts from
    // the full text and not from an old one.
    HANDLE file = NtSpooler()->CreateFileW(ppd.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    // The - 1 leaves out the string's terminating zero, which is no part of the description. A
    // write that stores fewer bytes than asked counts as a failure too.
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, kPpd, sizeof kPpd - 1, &written, NULL) &&
              written == sizeof kPpd - 1;
    // The code is saved before CloseHandle, which may change the last error.
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_WRITE_DESCRIPTION, {Narrow(ppd)}), error);
        return false;
    }
    // The description must be on disk by now: the record names it without a path, and
    // AddPrinterDriverW looks for it in the driver folder just written to. Version 3 is also the
    // name of the subfolder the spooler keeps its copy in, one of those RemoveDescriptionFiles
    // goes through.
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = (LPWSTR)kWinePostScript;
    driver.pEnvironment = env;
    driver.pDriverPath = (LPWSTR)L"wineps.drv";
    driver.pDataFile = (LPWSTR)kPpdFile;
    driver.pConfigFile = (LPWSTR)L"wineps.drv";
    if (!NtSpooler()->AddPrinterDriverW(NULL, 3, (LPBYTE)&driver)) {
        ReportSystemFailure(Say(IDS_CTL_CANNOT_INSTALL_DRIVER), GetLastError());
        return false;
    }
    if (env) SayLine(IDS_CTL_DRIVER_INSTALLED_FOR, {Narrow(kWinePostScript), Narrow(env), Narrow(ppd)});
    else SayLine(IDS_CTL_DRIVER_INSTALLED, {Narrow(kWinePostScript), Narrow(ppd)});
    return true;
}

// The driver printer add uses: the one given, which must be installed, or under Wine its
// PostScript driver, installed when missing.
bool ChooseDriver(const CommandARGS& args, std::wstring* driver) {
    // This first list is for the spooler's own environment. It serves both to check a driver given
    // by name and to fill the error messages with what can be chosen.
    std::vector<std::wstring> drivers;
    if (!InstalledDrivers(&drivers)) return false;
    if (args.Has("--driver")) {
        *driver = Wide(args.Value("--driver"));
        // HasName ignores case, so a driver typed in other capitals is accepted, and *driver keeps
        // the spelling the user gave.
        if (HasName(drivers, *driver)) return true;
        ReportError(Say(IDS_CTL_NO_SUCH_DRIVER, {args.Value("--driver"), NameList(drivers)}));
        return false;
    }
    // Outside Wine nothing is installed on the user's behalf: a driver has to be named, and the
    // message lists the installed ones.
    if (!RunningUnderWine()) {
        ReportError(Say(IDS_CTL_GIVE_DRIVER, {NameList(drivers)}));
        return false;
    }
    *driver = kWinePostScript;
    // The installation runs only when the name is missing, because && stops at the first false
    // operand. The function fails only if that installation fails.
    if (!HasName(drivers, *driver) && !InstallWinePostScript()) return false;
    // On 64-bit Windows programs of both widths print to the printer, each through a spooler of
    // its own width that looks for the driver of its environment.
    if (SystemIs64Bit()) {
        // Each pass refills drivers for its own environment. An environment already served by the
        // step above shows the driver in its list and is not installed a second time.
        for (const wchar_t* environment : {kEnvironmentX64, kEnvironmentX86}) {
            if (!InstalledDrivers(&drivers, environment)) return false;
            if (!HasName(drivers, *driver) && !InstallWinePostScript(environment)) return false;
        }
    }
    return true;
}

// Everything that can refuse the request is checked before anything is changed: first the port,
// then the name, then the driver. ChooseDriver comes last because it may install a driver, which
// would be left behind if a mistyped port were found only afterwards.
int PrinterAdd(const CommandARGS& args) {
    const std::string& name = args.operands[0];
    std::vector<std::wstring> ports;
    // SpoolerPortNames has already reported its failure, so only the exit code is left to give.
    if (!SpoolerPortNames(&ports)) return kExitFailed;
    std::wstring port = Wide(args.Value("--port"));
    if (!HasName(ports, port)) {
        ReportError(Say(IDS_CTL_NO_SPOOLER_PORT, {args.Value("--port"), NameList(ports)}));
        return kExitFailed;
    }
    std::wstring printerName = Wide(name);
    HANDLE existing = NULL;
    // Opening is used as a test for the name: success means that it is taken, and the handle is
    // closed at once. A failed open is read as a free name, and AddPrinterW then has the last
    // word.
    if (NtSpooler()->OpenPrinterW(&printerName[0], &existing, NULL)) {
        ClosePrinter(existing);
        ReportError(Say(IDS_CTL_PRINTER_EXISTS, {name}));
        return kExitFailed;
    }
    std::wstring driver;
    if (!ChooseDriver(args, &driver)) return kExitFailed;

    // The record only points into printerName, port and driver, so these strings must stay alive
    // and unchanged until AddPrinterW returns. The fields not set below stay null or zero.
    PRINTER_INFO_2W info = {};
    info.pPrinterName = &printerName[0];
    info.pPortName = &port[0];
    info.pDriverName = &driver[0];
    // WinPrint passes RAW data (a PostScript driver's output included) to the port unchanged.
    info.pPrintProcessor = (LPWSTR)L"WinPrint";
    info.pDatatype = (LPWSTR)L"RAW";
    // A local printer is also what PRINTER_ENUM_LOCAL finds when 'printer remove-driver' looks for
    // printers that still use the driver.
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    SetLastError(0);
    HANDLE printer = NtSpooler()->AddPrinterW(NULL, 2, (LPBYTE)&info);
    if (!printer) {
        ReportSystemFailure(Say(IDS_CTL_PRINTER_NOT_ADDED, {name}), GetLastError());
        return kExitFailed;
    }
    // This gives back the handle only; the printer itself stays installed.
    ClosePrinter(printer);
    SayLine(IDS_CTL_PRINTER_ADDED, {name, args.Value("--port"), Narrow(driver)});
    if (args.Has("--default")) {
        // The printer exists by now and has been reported as added. A failure here does not take
        // it away again, but the command still ends with kExitFailed.
        if (!NtSpooler()->SetDefaultPrinterW(printerName.c_str())) {
            ReportSystemFailure(Say(IDS_CTL_NOT_MADE_DEFAULT, {name}), GetLastError());
            return kExitFailed;
        }
        SayLine(IDS_CTL_IS_DEFAULT, {name});
    }
    return kExitDone;
}

int PrinterDelete(const CommandARGS& args) {
    const std::string& name = args.operands[0];
    std::wstring printerName = Wide(name);
    PRINTER_DEFAULTSW defaults = {};
    // Opening without defaults asks only for the right to use a printer. DeletePrinter needs
    // administrative access, so it is requested when the handle is opened, and a user without it
    // is refused there.
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE printer = NULL;
    SetLastError(0);
    if (!NtSpooler()->OpenPrinterW(&printerName[0], &printer, &defaults)) {
        ReportSystemFailure(Say(IDS_CTL_DELETE_CANNOT_OPEN, {name}), GetLastError());
        return kExitFailed;
    }
    BOOL deleted = DeletePrinter(printer);
    // The code is read before ClosePrinter can change it. The handle is closed on both outcomes,
    // as DeletePrinter does not close it.
    DWORD error = GetLastError();
    ClosePrinter(printer);
    if (!deleted) {
        ReportSystemFailure(Say(IDS_CTL_PRINTER_NOT_DELETED, {name}), error);
        return kExitFailed;
    }
    SayLine(IDS_CTL_PRINTER_DELETED, {name});
    return kExitDone;
}

// The time since start, in seconds: with 10,000,000 ticks a second, a difference of 25,000,000
// ticks gives 2.5. A frequency of 0 gives 0.0 instead of a division by zero.
double Seconds(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart ? double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart) : 0.0;
}

// One RAW job: the file's bytes unchanged, as a program hands the spooler data its printer
// understands.
int PrinterPrint(const CommandARGS& args) {
    const std::string& name = args.operands[0];
    const std::string& path = args.operands[1];
    // The file is opened and tested before the spooler is asked for anything, so an unreadable or
    // empty file leaves no job to cancel.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        ReportSystemFailure(Say(IDS_CTL_PRINT_CANNOT_OPEN_FILE, {path}), GetLastError());
        return kExitFailed;
    }
    DWORD sizeHigh = 0;
    // GetFileSize returns only the low 32 bits, so the high half must be 0 as well. A file of
    // exactly 4,294,967,296 bytes has a low half of 0 and a high half of 1, and is printed.
    if (GetFileSize(file, &sizeHigh) == 0 && sizeHigh == 0) {
        CloseHandle(file);
        ReportEmptyFile("printer print", path);
        return kExitFailed;
    }
    std::wstring printerName = Wide(name);
    HANDLE printer = NULL;
    SetLastError(0);
    if (!NtSpooler()->OpenPrinterW(&printerName[0], &printer, NULL)) {
        ReportSystemFailure(Say(IDS_CTL_PRINT_CANNOT_OPEN, {name}), GetLastError());
        CloseHandle(file);
        return kExitFailed;
    }
    std::string document = args.Value("--document", LastPathPart(path));
    std::wstring documentName = Wide(document);
    DOC_INFO_1W doc = {&documentName[0], NULL, (LPWSTR)L"RAW"};
    LARGE_INTEGER start;
    // The clock starts before StartDocPrinterW and is read after EndDocPrinter, so the time
    // reported covers the whole hand-over to the spooler, not the printing behind it.
    QueryPerformanceCounter(&start);
    SetLastError(0);
    DWORD job = NtSpooler()->StartDocPrinterW(printer, 1, (LPBYTE)&doc);
    // A job number of 0 means that no job was started, so both handles are closed and there is
    // nothing to abort.
    if (job == 0) {
        ReportSystemFailure(Say(IDS_CTL_PRINT_NO_START, {name}), GetLastError());
        ClosePrinter(printer);
        CloseHandle(file);
        return kExitFailed;
    }
    // The file goes over in pieces of at most 65,536 bytes. One of 150,000 bytes takes writes of
    // 65,536, 65,536 and 18,928 bytes, and a fourth read that gets 0 bytes ends the loop.
    std::vector<char> buffer(64 * 1024);
    unsigned long long total = 0;
    // Serves as flag and text at once: it stays empty while all goes well, and otherwise names the
    // step that failed, with error holding its code.
    std::string failed;
    DWORD error = 0;
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(file, buffer.data(), (DWORD)buffer.size(), &got, NULL)) {
            failed = Say(IDS_CTL_CANNOT_READ, {path});
            error = GetLastError();
            break;
        }
        if (got == 0) break;
        SetLastError(0);
        // A short write is treated like a failed one, since going on would leave a gap in the
        // data. After this test written equals got, so total counts what the spooler took.
        if (!WritePrinter(printer, buffer.data(), got, &written) || written != got) {
            failed = "WritePrinter";
            error = GetLastError();
            break;
        }
        total += got;
    }
    CloseHandle(file);
    if (!failed.empty()) {
        AbortPrinter(printer);  // the job goes, not a part of it
        ClosePrinter(printer);
        ReportSystemFailure(Say(IDS_CTL_PRINT_CANCELLED, {failed}), error);
        return kExitFailed;
    }
    SetLastError(0);
    BOOL ended = EndDocPrinter(printer);
    // Saved before ClosePrinter, for the report below.
    error = GetLastError();
    ClosePrinter(printer);
    if (!ended) {
        ReportSystemFailure(Say(IDS_CTL_PRINT_NOT_ENDED), error);
        return kExitFailed;
    }
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%.2f", Seconds(start));
    SayLine(IDS_CTL_PRINTER_PRINTED, {path, name, std::to_string(job), document, std::to_string(total), seconds});
    return kExitDone;
}

}  // namespace

// The checks every printer command makes before it asks the spooler.
static int CheckPrinter(const CommandARGS& args) {
    // The name must not hold a comma or a backslash, which Windows does not allow in a local
    // printer's name. The backslash rule also turns away names of the form \\server\printer, so
    // these commands act on local printers only.
    const std::string& name = args.operands[0];
    if (name.empty() || name.find_first_of(",\\") != std::string::npos)
        return UsageError(args.command, Say(IDS_CTL_PRINTER_NAME_BAD, {args.command, name}));
    // The commands use NtSpooler() without testing it again, so this check has to come before any
    // of them.
    if (!NtSpooler()) return kExitFailed;
    return kExitDone;
}

int PrinterAddCommand(const CommandARGS& args) {
    if (args.Value("--port").empty())
        return UsageError(args.command, Say(IDS_CTL_PRINTER_NEEDS_PORT));
    // An empty --driver is an error of its own; it is not taken as a wish for the default driver.
    if (args.Has("--driver") && args.Value("--driver").empty())
        return UsageError(args.command, Say(IDS_CTL_DRIVER_NAME_EMPTY));
    // CheckPrinter's result is used as a truth value, which relies on kExitDone being 0 and the
    // other exit codes not.
    if (int bad = CheckPrinter(args)) return bad;
    return PrinterAdd(args);
}

int PrinterDeleteCommand(const CommandARGS& args) {
    if (int bad = CheckPrinter(args)) return bad;
    return PrinterDelete(args);
}

int PrinterPrintCommand(const CommandARGS& args) {
    // Mistakes in the command line are reported first, before the spooler is needed.
    if (args.operands[1].empty()) return UsageError(args.command, Say(IDS_CTL_FILE_NAME_EMPTY));
    if (int bad = CheckPrinter(args)) return bad;
    return PrinterPrint(args);
}
