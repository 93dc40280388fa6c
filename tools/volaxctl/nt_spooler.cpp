#include "nt_spooler.h"

#include <stdio.h>

namespace {

// Looks up `name` in `module` into `*slot`; false when it is missing.
template <typename F>
bool Find(HMODULE module, const char* name, F* slot) {
    *slot = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : NULL;
    return *slot != NULL;
}

bool Load(NtSpoolerCALLS* calls, const char** missing) {
    // The high bit of GetVersion is set on the Windows 9x family, whose Unicode entries are stubs.
    if (GetVersion() & 0x80000000UL) {
        *missing = NULL;
        return false;
    }
    HMODULE spooler = LoadLibraryA("winspool.drv");
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    struct {
        HMODULE module;
        const char* name;
        bool found;
    } entries[] = {
        {spooler, "AddMonitorW", Find(spooler, "AddMonitorW", &calls->AddMonitorW)},
        {spooler, "DeleteMonitorW", Find(spooler, "DeleteMonitorW", &calls->DeleteMonitorW)},
        {spooler, "EnumPortsW", Find(spooler, "EnumPortsW", &calls->EnumPortsW)},
        {spooler, "AddPortW", Find(spooler, "AddPortW", &calls->AddPortW)},
        {spooler, "ConfigurePortW", Find(spooler, "ConfigurePortW", &calls->ConfigurePortW)},
        {spooler, "DeletePortW", Find(spooler, "DeletePortW", &calls->DeletePortW)},
        {spooler, "EnumPrinterDriversW", Find(spooler, "EnumPrinterDriversW", &calls->EnumPrinterDriversW)},
        {spooler, "GetPrinterDriverDirectoryW",
         Find(spooler, "GetPrinterDriverDirectoryW", &calls->GetPrinterDriverDirectoryW)},
        {spooler, "AddPrinterDriverW", Find(spooler, "AddPrinterDriverW", &calls->AddPrinterDriverW)},
        {spooler, "OpenPrinterW", Find(spooler, "OpenPrinterW", &calls->OpenPrinterW)},
        {spooler, "AddPrinterW", Find(spooler, "AddPrinterW", &calls->AddPrinterW)},
        {spooler, "SetDefaultPrinterW", Find(spooler, "SetDefaultPrinterW", &calls->SetDefaultPrinterW)},
        {spooler, "StartDocPrinterW", Find(spooler, "StartDocPrinterW", &calls->StartDocPrinterW)},
        {kernel, "CreateFileW", Find(kernel, "CreateFileW", &calls->CreateFileW)},
        {kernel, "lstrcmpiW", Find(kernel, "lstrcmpiW", &calls->lstrcmpiW)},
    };
    for (const auto& e : entries) {
        if (!e.found) {
            *missing = e.name;
            return false;
        }
    }
    return true;
}

}  // namespace

const NtSpoolerCALLS* NtSpooler() {
    static NtSpoolerCALLS calls;
    static int state = 0;  // 0 not yet looked up, 1 there, -1 missing
    if (state == 0) {
        const char* missing = NULL;
        state = Load(&calls, &missing) ? 1 : -1;
        if (state < 0) {
            if (missing)
                fprintf(stderr, "volaxctl: this needs Windows 2000 or later (the system has no %s)\n", missing);
            else
                fprintf(stderr, "volaxctl: this needs Windows 2000 or later\n");
        }
    }
    return state > 0 ? &calls : NULL;
}
