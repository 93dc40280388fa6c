// The port dialog on the host: a language module with template 1 and the dialog's strings, a
// spooler with printer ports, the job manager's lists, and a record to run the dialog with.
#pragma once

#include "host_fixture.h"
#include "core/registry_layout.h"

#include "admin/catalogue.h"
#include "admin/port_names.h"
#include "dialog/check_list.h"
#include "dialog/port_dialog.h"
#include "tests/host/win32/host_spooler.h"
#include "tests/host/win32/host_ui.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <string>
#include <vector>

// Template 1 as a language module lays it out, and the strings the dialog uses.
inline host::Resources PortDialogResources(const std::string& nameTaken = "The port %s already exists.") {
    host::DialogTemplate t("", 0, 0, 220, 150);
    t.Control("Static", -1, "Port name:", WS_VISIBLE, 7, 9, 40, 8)
        .Control("Edit", IDC_PORT_NAME, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 12)
        .Control("Static", IDC_MONITOR_NAME, "", WS_VISIBLE, 7, 24, 150, 8)
        .Control("ListBox", IDC_PORT_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY |
                     LBS_NOINTEGRALHEIGHT,
                 7, 36, 150, 100)
        .Control("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 163, 7, 50, 14)
        .Control("Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 163, 24, 50, 14);
    host::Resources r;
    host::AddDialog(r, IDD_PORT_DIALOG, t.Classic());
    host::AddString(r, IDS_MESSAGE_CAPTION, MONITOR_NAME);
    host::AddString(r, IDS_NAME_TAKEN, nameTaken);
    host::AddString(r, IDS_NAME_UNUSABLE, "No \\ or , in %s.");
    host::AddString(r, IDS_NAME_EMPTY, "Type a name.");
    return r;
}

class PortDialogTest : public HostTest {
protected:
    static constexpr const char* kModule = "C:\\Velmora\\VOLAX.ENU";

    void SetUp() override {
        HostTest::SetUp();
        InitMonitor();
        host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
        host::AddPrinterPort("LPT1:");
        host::AddPrinterPort("COM1:");
        host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_DEVICE "\\DevPort");
        Install(PortDialogResources());
        names = {"LPT1:", "COM1:", "COM2:", "\\\\server\\laser", "RAW1", "DevPort", "LPT2:", "LPT3:", "USB1"};
        lstrcpyA(portName, "VOLAX2");
    }
    void TearDown() override {
        StoreSelection(&config, NULL, 0);
        FreeResourceModule();
        EXPECT_EQ(host::LiveHeapBlocks(), 0u) << "items, labels and strings are all released";
        EXPECT_EQ(host::LiveGdiObjects(), 0u);
        EXPECT_EQ(host::OpenRegistryKeys(), 0u);
    }
    void Install(const host::Resources& resources) {
        FreeResourceModule();
        host::InstallModule(kModule, resources);
        LoadResourceModule();
        ASSERT_NE(ResourceModule(), ownInstance);
    }

    // Fills the record as RunPortDialog does and runs the dialog; the selection is copied into a
    // heap array as ReadDestinationList leaves it.
    INT_PTR Run(int editable, const std::vector<int>& selected = {}, HWND owner = NULL) {
        Fill(editable, selected);
        return DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(IDD_PORT_DIALOG), owner, PortDialogProc,
                               (LPARAM)&config);
    }
    void Fill(int editable, const std::vector<int>& selected) {
        ports.assign(names.size(), PORT_INFO_2A());
        for (size_t i = 0; i < names.size(); ++i) ports[i].pPortName = const_cast<LPSTR>(names[i].c_str());
        config.title = editable ? "Add Velmora Port" : "Configure Velmora Port";
        config.monitorName = MONITOR_NAME;
        config.portCount = (int)ports.size();
        config.ports = ports.data();
        config.nameEditable = editable;
        config.portName = portName;
        config.nameCheck = PortNameExists;
        int* array = NULL;
        if (!selected.empty()) {
            array = (int*)HeapAlloc(GetProcessHeap(), 0, selected.size() * sizeof(int));
            for (size_t i = 0; i < selected.size(); ++i) array[i] = selected[i];
        }
        StoreSelection(&config, array, (int)selected.size());
    }

    std::vector<int> Selected() const {
        return config.selected ? std::vector<int>(config.selected, config.selected + config.selectedCount)
                               : std::vector<int>();
    }
    // The ticks of the open dialog's list.
    static std::vector<int> Ticked(HWND dialog) {
        HWND list = GetPortDialogState(dialog)->list;
        std::vector<int> ticked;
        for (int i = 0; GetCheckListItem(list, i); ++i)
            if (GetCheckListItem(list, i)->state == CHECK_CHECKED) ticked.push_back(i);
        return ticked;
    }
    // The middle of entry i's row in the list (16-pixel entries, the first one at the top).
    static int EntryY(int i) { return i * 16 + 8; }

    std::vector<std::string> names;
    std::vector<PORT_INFO_2A> ports;
    char portName[64];
    GetConfigDATA config;
};
