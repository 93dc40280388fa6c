// The Unicode calls of the spooler and the system that the NT commands need (install --nt,
// add/configure/delete --nt, printer). Windows 9x lacks them or has them only as stubs that
// fail, and Windows 9x loads no program that imports a function its DLLs do not export, so
// volaxctl imports none of them: they are looked up once, at run time, on the NT family only.
#pragma once

#include <windows.h>
#include <winspool.h>

struct NtSpoolerCALLS {
    decltype(&::AddMonitorW) AddMonitorW;
    decltype(&::DeleteMonitorW) DeleteMonitorW;
    decltype(&::EnumPortsW) EnumPortsW;
    decltype(&::AddPortW) AddPortW;
    decltype(&::ConfigurePortW) ConfigurePortW;
    decltype(&::DeletePortW) DeletePortW;
    decltype(&::XcvDataW) XcvDataW;
    decltype(&::EnumPrinterDriversW) EnumPrinterDriversW;
    decltype(&::GetPrinterDriverDirectoryW) GetPrinterDriverDirectoryW;
    decltype(&::AddPrinterDriverW) AddPrinterDriverW;
    decltype(&::OpenPrinterW) OpenPrinterW;
    decltype(&::AddPrinterW) AddPrinterW;
    decltype(&::SetDefaultPrinterW) SetDefaultPrinterW;
    decltype(&::StartDocPrinterW) StartDocPrinterW;
    decltype(&::CreateFileW) CreateFileW;
    decltype(&::lstrcmpiW) lstrcmpiW;
};

// The calls, looked up on first use. Null on the Windows 9x family, or where one of them is
// missing, after saying on stderr that the command needs Windows 2000 or later.
const NtSpoolerCALLS* NtSpooler();
