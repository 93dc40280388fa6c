// The printer driver that 'printer add' installs under Wine when it is missing: Wine's
// PostScript driver with a printer description of volaxctl's own, written to the spooler's
// driver folder. 'printer remove-driver' takes both away again.
#pragma once

const wchar_t kWinePostScript[] = L"Wine PostScript Driver";
const wchar_t kPpdFile[] = L"volaxps.ppd";
