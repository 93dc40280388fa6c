// The port dialog's OK with whatever the user types and ticks: names of any bytes and any
// length (backslashes, over 63 characters, taken names in another case), clicks, double clicks,
// space and arrow keys anywhere in the list, OK, Return and Cancel in any order, over a small
// machine of arbitrary printer ports, job manager ports and ports of this monitor. Either the
// real PortDialogProc runs on a record made here (adding or configuring), or the whole AddPort
// or ConfigurePort through the MONITOR table.
//
// After every step that leaves the dialog open, and after the run, the outcome is checked
// against a model of what the user did: a refused OK shows its message and leaves dialog,
// record and ticks alone; after OK `selected` is ascending, unique, inside the catalogue and
// exactly the ticked entries; the stored list is exactly the ticked names in catalogue order,
// under the confirmed name; everything the run took is given back.
#include "admin/manager_lists.h"
#include "admin/port_names.h"
#include "core/registry_layout.h"
#include "dialog/check_list.h"
#include "dialog/port_dialog.h"
#include "monitor/enum_ports.h"
#include "monitor/monitor_table.h"
#include "tests/module_reset.h"
#include "tests/host/win32/host_control.h"
#include "tests/host/win32/host_resources.h"
#include "tests/host/win32/host_spooler.h"
#include "tests/host/win32/host_ui.h"
#include "tests/host/win32/host_user_script.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#define CHECK(condition)                                                                               \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            fprintf(stderr, "port_dialog_ok_fuzz: %s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
            abort();                                                                                   \
        }                                                                                              \
    } while (0)

namespace {

const char kRoot[] = MONITOR_KEY;
const char kModulePath[] = "C:\\Velmora\\VOLAX.ENU";
const int kNameLimit = 63;  // what the name field takes; a longer name set from outside is refused

enum Mode { DialogAdding, DialogConfiguring, TableAddPort, TableConfigurePort, ModeCount };

enum Action {
    TypeName,      // the user types bytes into the name field
    SetNameText,   // a program puts any text into the name field
    TypeTakenName, // the user types a name that is taken, in another case
    ClickList,
    DoubleClickList,
    SpaceKey,
    MoveKey,       // an arrow, page or home/end key in the list
    OtherKey,
    PressOk,
    ReturnKey,     // the default button, OK
    PressCancel,
    EscapeKey,
    ActionCount
};

bool EndsWithOk(int action) {
    return action == PressOk || action == ReturnKey;
}
bool EndsWithCancel(int action) {
    return action == PressCancel || action == EscapeKey;
}

const host::Resources& EnglishModule() {
    static host::Resources resources;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        if (!host::ReadResourceFile(std::string(VOLAX_LANG_RES_DIR) + "/VOLAX.ENU.res", &resources, &error)) {
            fprintf(stderr, "port_dialog_ok_fuzz: %s\n", error.c_str());
            abort();
        }
        loaded = true;
    }
    return resources;
}

bool SameText(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}
bool IsKeyName(const std::string& name) {
    return !name.empty() && name.find('\\') == std::string::npos;
}
std::string Lower(std::string s) {
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
}
// A C string from the fuzzer: any bytes up to the first NUL.
std::string Text(FuzzedDataProvider& in, size_t most) {
    std::string s = in.ConsumeRandomLengthString(most);
    return s.substr(0, strlen(s.c_str()));
}
std::string KeyName(FuzzedDataProvider& in, size_t most) {
    std::string s = Text(in, most);
    std::string out;
    for (char c : s)
        if (c != '\\') out += c;
    return out.empty() ? "P" : out;
}
std::string FlipCase(FuzzedDataProvider& in, std::string s) {
    for (char& c : s)
        if (in.ConsumeBool()) c = isupper((unsigned char)c) ? (char)tolower((unsigned char)c) : (char)toupper((unsigned char)c);
    return s;
}

std::string PortsKey() {
    return std::string(kRoot) + "\\" PORTS_SUBKEY;
}

// The ports of this monitor as stored: lower-case name -> default value (type and bytes), or
// "-" for a key without one.
typedef std::map<std::string, std::string> PortTree;
std::string ValueText(const std::string& path) {
    DWORD type = 0;
    std::vector<unsigned char> data;
    if (!host::RegistryGetValue(path, "", &type, &data)) return "-";
    return std::to_string(type) + ":" + std::string(data.begin(), data.end());
}
PortTree StoredPorts() {
    PortTree tree;
    for (const std::string& name : host::RegistrySubkeys(PortsKey())) {
        CHECK(host::RegistrySubkeys(PortsKey() + "\\" + name).empty());
        tree[Lower(name)] = ValueText(PortsKey() + "\\" + name);
    }
    return tree;
}

// The machine the dialog runs on.
struct World {
    std::vector<std::string> printerPorts;  // every port the spooler lists itself, any monitor
    std::vector<std::string> catalogue;     // what the dialog is to offer (the table modes)
    std::vector<std::string> taken;         // every name a printer port or job manager port bears
    std::vector<std::string> ownPorts;      // this monitor's port keys
};

void BuildWorld(FuzzedDataProvider& in, World* world) {
    static const char* const kMonitors[] = {"Local Port", "TCPMON.DLL", MONITOR_NAME, "Velmora Prexa Port",
                                            "Other Monitor"};
    std::vector<std::string> destinations;
    int printers = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < printers; ++i) {
        std::string name = Text(in, 24);
        int kind = in.ConsumeIntegralInRange(0, 6);
        if (kind == 5) host::AddPrinterPort(name, std::nullopt);
        else if (kind == 6) host::AddPrinterPort(name, std::string("Local Port"), std::nullopt);
        else host::AddPrinterPort(name, std::string(kMonitors[kind]));
        world->printerPorts.push_back(name);
        world->taken.push_back(name);
        bool dropped = kind == 5 || kind == 6 || kind == 1 || kind == 2 || kind == 3 || SameText(name, "FILE:");
        if (!dropped) destinations.push_back(name);
    }
    for (const ManagerCategoryDATA& c : managerCategories) host::RegistryCreateKey(std::string(MANAGER_KEY) + c.suffix);
    int managerPorts = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < managerPorts; ++i) {
        int category = in.ConsumeIntegralInRange(0, MANAGER_CATEGORY_COUNT - 1);
        std::string key = std::string(MANAGER_KEY) + managerCategories[category].suffix + "\\" + KeyName(in, 24);
        host::RegistryCreateKey(key);
        if (managerCategories[category].requiredValue)
            host::RegistrySetString(key, managerCategories[category].requiredValue, "10.0.0.1");
    }
    // The job manager's ports follow the printer ports, category by category, each in the order
    // its subkeys enumerate (the host registry's creation order, names merged without case).
    for (const ManagerCategoryDATA& c : managerCategories) {
        for (const std::string& name : host::RegistrySubkeys(std::string(MANAGER_KEY) + c.suffix)) {
            destinations.push_back(name);
            world->taken.push_back(name);
        }
    }
    int ownPorts = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < ownPorts; ++i) {
        std::string name = i == 0 && in.ConsumeBool() ? "VOLAX1" : KeyName(in, kNameLimit);
        std::string stored = in.ConsumeRandomLengthString(48);
        host::RegistrySetValue(PortsKey() + "\\" + name, "", REG_MULTI_SZ,
                               std::vector<unsigned char>(stored.begin(), stored.end()));
    }
    host::RegistryCreateKey(PortsKey());
    world->ownPorts = host::RegistrySubkeys(PortsKey());
    for (const std::string& name : world->ownPorts) world->taken.push_back(name);
    world->catalogue = destinations;
}

// What PortNameExists is to find: any printer port, this monitor's ports and the job manager's
// ports bear the name, compared without case; an empty name is never taken.
bool Taken(const World& world, const std::string& name) {
    if (name.empty()) return false;
    for (const std::string& t : world.taken)
        if (SameText(t, name)) return true;
    return false;
}

// The names of a stored list, split as stored (see StoredSelection).
std::vector<std::string> StoredNames(const std::string& stored) {
    std::vector<std::string> names;
    size_t position = 0;
    for (int count = 0; count < 256; ++count) {
        size_t end = stored.find('\0', position);
        if (end == std::string::npos) end = stored.size();
        names.push_back(stored.substr(position, end - position));
        if (end + 1 >= stored.size() || stored[end + 1] == 0) break;
        position = end + 1;
    }
    return names;
}

// The catalogue indices that a stored list selects: its names split as stored (the first is
// always taken; a NUL followed by NUL or by the end ends the list; at most 256 names), each the
// first entry of exactly that name.
std::vector<int> StoredSelection(const std::string& stored, const std::vector<std::string>& catalogue) {
    std::vector<int> chosen;
    size_t position = 0;
    for (int names = 0; names < 256; ++names) {
        size_t end = stored.find('\0', position);
        if (end == std::string::npos) end = stored.size();
        std::string name = stored.substr(position, end - position);
        for (size_t i = 0; i < catalogue.size(); ++i) {
            if (catalogue[i] == name) {
                chosen.push_back((int)i);
                break;
            }
        }
        if (end + 1 >= stored.size() || stored[end + 1] == 0) break;
        position = end + 1;
    }
    return chosen;
}

// What the open dialog shows and holds, read as a person (and the record's owner) can.
struct DialogView {
    std::string nameText;       // the whole text of the name field
    std::vector<int> ticked;    // entries checked, with a name, in ascending order
    std::string portName;       // the record's name buffer
    std::vector<int> selected;  // the record's selection
    size_t messageBoxes = 0;
};

std::vector<int> Selection(const GetConfigDATA* config) {
    if (!config->selected) return {};
    return std::vector<int>(config->selected, config->selected + config->selectedCount);
}

DialogView View(HWND dialog) {
    DialogView view;
    HWND edit = GetDlgItem(dialog, IDC_PORT_NAME);
    int length = GetWindowTextLengthA(edit);
    std::string text(length + 1, '\0');
    GetWindowTextA(edit, &text[0], length + 1);
    view.nameText = text.substr(0, strlen(text.c_str()));
    const GetConfigDATA* config = GetPortDialogState(dialog)->config;
    CHECK(config != NULL);
    int entries = (int)SendMessageA(GetPortDialogState(dialog)->list, LB_GETCOUNT, 0, 0);
    int candidates = config->portCount > 0 && config->ports ? config->portCount : 0;
    CHECK(entries == candidates);
    for (int i = 0; i < entries; ++i) {
        GCheckListITEM* item = GetCheckListItem(GetPortDialogState(dialog)->list, i);
        CHECK(item == &GetPortDialogState(dialog)->items[i]);
        CHECK(item->state == CHECK_UNCHECKED || item->state == CHECK_CHECKED);
        CHECK(!item->threeState && !item->disabled);
        if (item->state == CHECK_CHECKED && config->ports[i].pPortName) view.ticked.push_back(i);
    }
    view.portName = config->portName;
    view.selected = Selection(config);
    view.messageBoxes = host::MessageBoxes().size();
    return view;
}

// One run: the world, the mode, and what the scripted user saw along the way.
struct Run {
    World world;
    int mode = DialogAdding;
    bool editable = false;
    std::string initialName;           // what the name field is to show at first
    std::vector<int> initialTicks;     // the entries to be ticked at first
    std::vector<std::string> offered;  // the catalogue the dialog shows (its record's ports)
    bool opened = false;
    int pending = -1;                  // the action under way; -1 when it left the dialog open
    DialogView before;                 // the dialog just before that action
};

void CheckOpening(Run* run, HWND dialog) {
    run->opened = true;
    const GetConfigDATA* config = GetPortDialogState(dialog)->config;
    run->offered.clear();
    for (int i = 0; config->ports && i < config->portCount; ++i)
        run->offered.push_back(config->ports[i].pPortName ? config->ports[i].pPortName : "<null>");
    if (run->mode == TableAddPort || run->mode == TableConfigurePort) {
        // The catalogue, then the stored names it lacks (not empty, once each, in stored order).
        std::vector<std::string> expected = run->world.catalogue;
        for (const std::string& own : run->world.ownPorts) {
            DWORD type = 0;
            std::vector<unsigned char> data;
            if (!SameText(own, run->initialName) || !host::RegistryGetValue(PortsKey() + "\\" + own, "", &type, &data))
                continue;
            for (const std::string& name : StoredNames(std::string(data.begin(), data.end())))
                if (!name.empty() && std::find(expected.begin(), expected.end(), name) == expected.end())
                    expected.push_back(name);
        }
        CHECK(run->offered == expected);
        if (run->mode == TableConfigurePort) {
            // The stored list of the port (its key found without case) gives the first ticks.
            for (const std::string& own : run->world.ownPorts) {
                if (!SameText(own, run->initialName)) continue;
                DWORD type = 0;
                std::vector<unsigned char> data;
                if (host::RegistryGetValue(PortsKey() + "\\" + own, "", &type, &data))
                    run->initialTicks = StoredSelection(std::string(data.begin(), data.end()), run->offered);
            }
        }
    }
    DialogView view = View(dialog);
    CHECK(view.nameText == run->initialName);
    CHECK(IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_NAME)) == (run->editable ? TRUE : FALSE));
    std::vector<int> expected;
    for (int i = 0; i < (int)run->offered.size(); ++i) {
        bool chosen = false;
        for (int k : run->initialTicks) chosen = chosen || k == i;
        if (chosen && config->ports[i].pPortName) expected.push_back(i);
    }
    CHECK(view.ticked == expected);
}

// A name the dialog refuses when a port is added: empty, holding a backslash or a comma (no
// port's name), or taken.
bool Refused(const World& world, const std::string& typed) {
    return typed.empty() || typed.find_first_of("\\,") != std::string::npos || Taken(world, typed);
}

// Checks after an action that left the dialog open.
void CheckStillOpen(Run* run, HWND dialog) {
    DialogView now = View(dialog);
    const DialogView& before = run->before;
    int action = run->pending;
    run->pending = -1;
    CHECK(!EndsWithCancel(action));
    if (EndsWithOk(action) && run->editable && before.nameText.size() > (size_t)kNameLimit) {
        // A name longer than the field takes (set from outside, past its limit) is refused
        // without a message, and nothing else changes.
        CHECK(now.messageBoxes == before.messageBoxes);
        CHECK(now.ticked == before.ticked);
        CHECK(now.nameText == before.nameText);
        CHECK(now.portName == before.portName);
        CHECK(now.selected == before.selected);
    } else if (EndsWithOk(action)) {
        // Otherwise only a refused name keeps the dialog open: its message, owned by the dialog,
        // and nothing else changed.
        std::string typed = before.nameText.substr(0, kNameLimit);
        CHECK(run->editable && Refused(run->world, typed));
        CHECK(now.messageBoxes == before.messageBoxes + 1);
        CHECK(host::MessageBoxes().back().owner == dialog);
        CHECK(host::MessageBoxes().back().text.find(typed) != std::string::npos);
        CHECK(now.ticked == before.ticked);
        CHECK(now.nameText == before.nameText);
        CHECK(now.portName == before.portName);
        CHECK(now.selected == before.selected);
    } else {
        CHECK(now.messageBoxes == before.messageBoxes);
        CHECK(now.portName == before.portName);
        CHECK(now.selected == before.selected);
    }
}

// Queues one action, with a look at the dialog before it and a check after it.
void Queue(Run* run, FuzzedDataProvider& in, int action) {
    static const UINT kMoveKeys[] = {VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
    host::user::Then([run, action](HWND dialog) {
        run->before = View(dialog);
        run->pending = action;
    });
    switch (action) {
    case TypeName:
        host::user::Type(IDC_PORT_NAME, in.ConsumeRandomLengthString(96));
        break;
    case SetNameText: {
        // Any length up to 320: a short pattern of any bytes, repeated.
        size_t length = in.ConsumeIntegralInRange<size_t>(0, 320);
        std::string pattern = Text(in, 12);
        if (pattern.empty()) pattern = "P";
        std::string text;
        while (text.size() < length) text += pattern;
        text.resize(length);
        host::user::Then([text](HWND dialog) { SetDlgItemTextA(dialog, IDC_PORT_NAME, text.c_str()); });
        break;
    }
    case TypeTakenName: {
        const std::vector<std::string>& taken = run->world.taken;
        std::string name = taken.empty() ? "LPT1:" : taken[in.ConsumeIntegralInRange<size_t>(0, taken.size() - 1)];
        host::user::Type(IDC_PORT_NAME, FlipCase(in, name));
        break;
    }
    case ClickList:
    case DoubleClickList: {
        // Mostly into the box column, where a press ticks; anywhere now and then.
        bool box = in.ConsumeBool();
        int x = box ? in.ConsumeIntegralInRange(0, 20) : in.ConsumeIntegralInRange(-8, 400);
        int y = in.ConsumeIntegralInRange(-8, 200);
        if (action == ClickList) host::user::Click(IDC_PORT_LIST, x, y);
        else host::user::DoubleClick(IDC_PORT_LIST, x, y);
        break;
    }
    case SpaceKey:
        host::user::Key(IDC_PORT_LIST, VK_SPACE);
        break;
    case MoveKey:
        host::user::Key(IDC_PORT_LIST, kMoveKeys[in.ConsumeIntegralInRange(0, 5)]);
        break;
    case OtherKey:
        host::user::Key(IDC_PORT_LIST, in.ConsumeIntegralInRange<UINT>('0', 'Z'));
        break;
    case PressOk:
        host::user::Ok();
        break;
    case ReturnKey:
        host::user::Key(IDC_PORT_LIST, VK_RETURN);
        break;
    case PressCancel:
        host::user::Cancel();
        break;
    case EscapeKey:
        host::user::Key(IDC_PORT_LIST, VK_ESCAPE);
        break;
    }
    host::user::Then([run](HWND dialog) { CheckStillOpen(run, dialog); });
}

void Script(Run* run, FuzzedDataProvider& in) {
    host::user::Then([run](HWND dialog) { CheckOpening(run, dialog); });
    for (int steps = 0; steps < 40 && in.remaining_bytes() > 0; ++steps) {
        int action = in.ConsumeIntegralInRange(0, ActionCount - 1);
        Queue(run, in, action);
        if (EndsWithCancel(action)) return;
    }
    Queue(run, in, PressCancel);  // the dialog never waits for a user who has nothing left to do
}

// The outcome of the dialog that the script ended: accepted with OK, or cancelled.
bool Accepted(const Run& run) {
    if (!run.opened) return false;
    CHECK(run.pending >= 0);  // the dialog ends only by one of the script's actions
    if (!EndsWithOk(run.pending)) {
        CHECK(EndsWithCancel(run.pending));
        return false;
    }
    CHECK(!run.editable || !Refused(run.world, run.before.nameText.substr(0, kNameLimit)));
    CHECK(!run.editable || run.before.nameText.size() <= (size_t)kNameLimit);
    return true;
}

std::string ListOf(const Run& run, const std::vector<int>& ticked) {
    std::string list;
    for (int i : ticked) {
        list += run.offered[i];
        list += '\0';
    }
    return list + '\0';
}

void RunDialog(Run* run, FuzzedDataProvider& in) {
    // A record as its owner makes it: any small catalogue (entries may lack a name), a selection
    // that may repeat indices or lie outside, and a name that fits the buffer.
    std::vector<std::string> names;
    std::vector<bool> nameless;
    int count = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        nameless.push_back(in.ConsumeIntegralInRange(0, 15) == 0);
        names.push_back(Text(in, 32));
    }
    std::vector<PORT_INFO_2A> ports(count);
    for (int i = 0; i < count; ++i) ports[i].pPortName = nameless[i] ? NULL : const_cast<LPSTR>(names[i].c_str());
    std::vector<int> initial;
    int selectedCount = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < selectedCount; ++i) initial.push_back(in.ConsumeIntegralInRange(-2, 13));
    char portName[64];
    lstrcpynA(portName, Text(in, kNameLimit).c_str(), sizeof portName);
    int shape = in.ConsumeIntegralInRange(0, 31);  // now and then no entries, or a negative count

    size_t heapBefore = host::LiveHeapBlocks();
    {
        GetConfigDATA config;
        config.title = run->mode == DialogAdding ? "Add Fanweave Port" : "Configure Fanweave Port";
        config.monitorName = MONITOR_NAME;
        config.portCount = shape == 0 ? -count : count;
        config.ports = shape == 1 ? NULL : ports.data();
        config.nameEditable = run->editable ? 1 : 0;
        config.portName = portName;
        config.nameCheck = PortNameExists;
        int* array = NULL;
        if (!initial.empty()) {
            array = (int*)HeapAlloc(GetProcessHeap(), 0, initial.size() * sizeof(int));
            CHECK(array != NULL);
            memcpy(array, initial.data(), initial.size() * sizeof(int));
        }
        StoreSelection(&config, array, (int)initial.size());
        run->initialName = portName;
        run->initialTicks = initial;
        std::string originalName = portName;

        Script(run, in);
        INT_PTR result = DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(IDD_PORT_DIALOG), NULL,
                                         PortDialogProc, (LPARAM)&config);
        CHECK(run->opened);
        bool accepted = Accepted(*run);
        CHECK(result == (accepted ? IDOK : IDCANCEL));
        if (accepted) {
            std::vector<int> selected = Selection(&config);
            CHECK(config.selectedCount == (int)selected.size());
            CHECK((config.selected == NULL) == selected.empty());
            for (size_t k = 0; k < selected.size(); ++k) {
                CHECK(selected[k] >= 0 && selected[k] < (int)run->offered.size());
                CHECK(k == 0 || selected[k - 1] < selected[k]);
            }
            CHECK(selected == run->before.ticked);
            std::string expectedName = run->editable ? run->before.nameText.substr(0, kNameLimit) : originalName;
            CHECK(std::string(portName) == expectedName);
        } else {
            CHECK(Selection(&config) == initial);
            CHECK(std::string(portName) == originalName);
        }
    }
    CHECK(host::LiveHeapBlocks() == heapBefore);
}

void RunEntry(Run* run, FuzzedDataProvider& in, MONITOR* table) {
    bool noDestinations = run->world.printerPorts.empty() && run->world.ownPorts.empty();
    std::string port;  // the port whose list is to be stored
    if (run->mode == TableAddPort) {
        for (int n = 1; n <= 1023 && port.empty(); ++n) {
            std::string name = "VOLAX" + std::to_string(n);
            if (!Taken(run->world, name)) port = name;
        }
        run->initialName = port;
    } else {
        const std::vector<std::string>& own = run->world.ownPorts;
        port = !own.empty() && in.ConsumeBool() ? FlipCase(in, own[in.ConsumeIntegralInRange<size_t>(0, own.size() - 1)])
                                                : Text(in, 80);
        run->initialName = port;
    }
    bool usableName = run->mode == TableAddPort || (IsKeyName(port) && port.size() <= (size_t)kNameLimit);

    Script(run, in);
    PortTree before = StoredPorts();
    size_t boxes = host::MessageBoxes().size();
    SetLastError(0);
    BOOL result = run->mode == TableAddPort ? table->pfnAddPort(NULL, NULL, NULL)
                                            : table->pfnConfigurePort(NULL, NULL, const_cast<LPSTR>(port.c_str()));
    DWORD error = GetLastError();
    PortTree after = StoredPorts();

    CHECK(run->opened == (usableName && !noDestinations));
    if (!usableName) CHECK(error == ERROR_INVALID_NAME);
    if (usableName && noDestinations) CHECK(host::MessageBoxes().size() == boxes + 1);  // the notice
    bool accepted = Accepted(*run);
    if (accepted && run->mode == TableAddPort) port = run->before.nameText.substr(0, kNameLimit);
    bool stored = accepted && IsKeyName(port);
    CHECK(result == (stored ? TRUE : FALSE));
    if (accepted && !stored && !port.empty()) CHECK(error == ERROR_INVALID_NAME);
    if (stored) {
        CHECK(run->mode == TableConfigurePort || !before.count(Lower(port)));  // a new port
        before[Lower(port)] = std::to_string(REG_MULTI_SZ) + ":" + ListOf(*run, run->before.ticked);
    }
    CHECK(after == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Reset();
    ResetModuleState();
    DllEntryPoint(host::OwnModuleHandle(), DLL_PROCESS_ATTACH, NULL);
    MONITOR table;
    memset(&table, 0, sizeof table);
    CHECK(InitializeMonitorEx(const_cast<LPSTR>(kRoot), &table));
    host::RegistrySetString(kRoot, MONITOR_VALUE_EXE_PATH, "C:\\Velmora\\runhaven.exe");
    host::InstallModule(kModulePath, EnglishModule());
    host::LoadPortMonitor(MONITOR_NAME, table.pfnEnumPorts);

    FuzzedDataProvider in(data, size);
    Run run;
    run.mode = in.ConsumeIntegralInRange(0, ModeCount - 1);
    run.editable = run.mode == DialogAdding || run.mode == TableAddPort;
    BuildWorld(in, &run.world);

    if (run.mode == DialogAdding || run.mode == DialogConfiguring) {
        LoadResourceModule();
        CHECK(ResourceModule() != moduleState.ownInstance);
        RunDialog(&run, in);
        FreeResourceModule();
    } else {
        RunEntry(&run, in, &table);
    }
    host::user::ForgetSteps();

    CHECK(host::LiveHeapBlocks() == 0);
    CHECK(host::LiveGlobalBlocks() == 0);
    CHECK(host::OpenRegistryKeys() == 0);
    CHECK(host::LiveGdiObjects() == 0);
    CHECK(host::WindowCount() == 0);
    CHECK(host::LoadedModuleCount() == 0);
    CHECK(ResourceModule() == moduleState.ownInstance);
    return 0;
}
