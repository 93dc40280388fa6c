/*
 * Carries port keys between the monitor's registry root and a holding key, both below
 * HKEY_LOCAL_MACHINE. Either way the port names are listed first with Subkeys, then each key goes
 * through CopyKey, which leaves the values to CopyValues. The holding key is the only state that
 * links the two directions: KeepPortsForLater has it deleted before filling it, and
 * RestoreKeptPorts has it deleted after going through the kept ports. The first copy that fails
 * ends the run.
 */
#include "kept_ports.h"

#include "report.h"

#include "core/registry_layout.h"
#include "core/registry_tree.h"
#include "text_ids.h"
#include "texts.h"

#include <windows.h>

#include <stdio.h>

namespace {

// Copies the values of `from` to `to` (no subkeys: a port key has none).
LONG CopyValues(HKEY from, HKEY to) {
    DWORD count = 0, longestName = 0, longestData = 0;
    LONG result = RegQueryInfoKeyA(from, NULL, NULL, NULL, NULL, NULL, NULL, &count, &longestName, &longestData, NULL, NULL);
    if (result != ERROR_SUCCESS) return result;
    // The longest name is reported without its ending zero, so the buffer must be larger than
    // that: a longest name of 20 gives 22 bytes.
    std::vector<char> name(longestName + 2);
    std::vector<BYTE> data(longestData + 2);
    for (DWORD i = 0; i < count; ++i) {
        // RegEnumValueA overwrites both sizes with what it returned, so they are set back to the
        // full buffers each time; otherwise a short value would leave too little room for a longer
        // one after it.
        DWORD nameSize = (DWORD)name.size(), dataSize = (DWORD)data.size(), type = 0;
        result = RegEnumValueA(from, i, name.data(), &nameSize, NULL, &type, data.data(), &dataSize);
        // The count was taken before the loop, so values removed since then end the copy early
        // without an error.
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) return result;
        result = RegSetValueExA(to, name.data(), 0, type, data.data(), dataSize);
        if (result != ERROR_SUCCESS) return result;
    }
    return ERROR_SUCCESS;
}

// The names of the subkeys of `path` below HKEY_LOCAL_MACHINE.
std::vector<std::string> Subkeys(const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    // A key that cannot be opened gives the same empty list as a key without subkeys.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
    RegCloseKey(key);
    return names;
}

// Copies the key `from` (its values) to `to`, both below HKEY_LOCAL_MACHINE; `to` is made.
LONG CopyKey(const std::string& from, const std::string& to) {
    HKEY source, target;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, from.c_str(), 0, KEY_READ, &source);
    if (result != ERROR_SUCCESS) return result;
    // A target that exists is opened, not emptied, so values it has beyond the source's would
    // stay. The callers therefore delete the old copy or skip ports already present first.
    result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, to.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                             &target, NULL);
    if (result == ERROR_SUCCESS) {
        result = CopyValues(source, target);
        RegCloseKey(target);
    }
    RegCloseKey(source);
    return result;
}

bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace

bool KeepPortsForLater(const std::string& root, std::vector<std::string>* kept) {
    kept->clear();
    const std::string ports = root + "\\" PORTS_SUBKEY;
    // A copy kept earlier and not yet put back gives way to the ports as they are now.
    DeleteKeyTree(HKEY_LOCAL_MACHINE, MANAGER_KEPT_PORTS_KEY);
    for (const std::string& port : Subkeys(ports)) {
        LONG result = CopyKey(ports + "\\" + port, std::string(MANAGER_KEPT_PORTS_KEY "\\") + port);
        if (result != ERROR_SUCCESS) {
            ReportSystemFailure(Say(IDS_CTL_CANNOT_KEEP_PORT, {port, MANAGER_KEPT_PORTS_KEY}), (DWORD)result);
            return false;
        }
        // Added only after a full copy, so on failure the list names just the ports done before
        // it.
        kept->push_back(port);
    }
    return true;
}

bool RestoreKeptPorts(const std::string& root) {
    std::vector<std::string> kept = Subkeys(MANAGER_KEPT_PORTS_KEY);
    if (kept.empty()) {
        DeleteKeyTree(HKEY_LOCAL_MACHINE, MANAGER_KEPT_PORTS_KEY);
        return true;
    }
    const std::string ports = root + "\\" PORTS_SUBKEY;
    std::vector<std::string> restored, present;
    for (const std::string& port : kept) {
        // A port that exists again wins: copying over it would replace its values of the same name
        // with the older ones.
        if (KeyExists(ports + "\\" + port)) {
            present.push_back(port);
            continue;
        }
        LONG result = CopyKey(std::string(MANAGER_KEPT_PORTS_KEY "\\") + port, ports + "\\" + port);
        if (result != ERROR_SUCCESS) {
            ReportSystemFailure(Say(IDS_CTL_CANNOT_PUT_BACK, {port}), (DWORD)result);
            // Returns before the holding key is deleted, so ports not yet put back are still kept
            // there.
            return false;
        }
        restored.push_back(port);
    }
    if (!restored.empty())
        SayLine(IDS_CTL_PUT_BACK_PORTS, {Names(restored)});
    if (!present.empty()) SayLine(IDS_CTL_KEPT_PORTS_THERE, {Names(present)});
    DeleteKeyTree(HKEY_LOCAL_MACHINE, MANAGER_KEPT_PORTS_KEY);
    return true;
}
