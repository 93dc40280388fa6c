#include "nt_spooler.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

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
    // Each entry's name once: looked up under that name into the member of that name.
#define NT_CALL(module, name) {#name, Find(module, #name, &calls->name)}
    const struct {
        const char* name;
        bool found;
    } entries[] = {
        NT_CALL(spooler, AddMonitorW),         NT_CALL(spooler, DeleteMonitorW),
        NT_CALL(spooler, EnumPortsW),          NT_CALL(spooler, AddPortW),
        NT_CALL(spooler, ConfigurePortW),      NT_CALL(spooler, DeletePortW),
        NT_CALL(spooler, EnumPrinterDriversW), NT_CALL(spooler, GetPrinterDriverDirectoryW),
        NT_CALL(spooler, AddPrinterDriverW),   NT_CALL(spooler, OpenPrinterW),
        NT_CALL(spooler, AddPrinterW),         NT_CALL(spooler, SetDefaultPrinterW),
        NT_CALL(spooler, StartDocPrinterW),    NT_CALL(kernel, CreateFileW),
        NT_CALL(kernel, lstrcmpiW),           NT_CALL(spooler, XcvDataW),
    };
#undef NT_CALL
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
            if (missing) ReportError(Say(IDS_CTL_NEEDS_WINDOWS_2000, {missing}));
            else ReportError(Say(IDS_CTL_NEEDS_WINDOWS_2000_PLAIN));
        }
    }
    return state > 0 ? &calls : NULL;
}
