// The names in the registry and the window class are an interface with what lies outside this
// build: the spooler's key of monitors, keys and values that an installed system already holds,
// and the job manager found by its window. Every other test takes them from
// core/registry_layout.h; this one pins them to the text they must have.
#include <gtest/gtest.h>

#include "core/registry_layout.h"
#include "core/xcv_request.h"

#include <string>

namespace {

TEST(RegistryLayoutTest, NamesAsInstalledSystemsHoldThem) {
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"MONITOR_NAME", MONITOR_NAME, "Velmora Fanweave Port"},
        {"MONITOR_KEY", MONITOR_KEY, "System\\CurrentControlSet\\Control\\Print\\Monitors\\Velmora Fanweave Port"},
        {"PORTS_SUBKEY", PORTS_SUBKEY, "Ports"},
        {"MONITOR_VALUE_DRIVER", MONITOR_VALUE_DRIVER, "Driver"},
        {"MONITOR_VALUE_EXE_PATH", MONITOR_VALUE_EXE_PATH, "ExePath"},
        {"MONITOR_VALUE_MANAGER_TIMEOUT", MONITOR_VALUE_MANAGER_TIMEOUT, "ManagerTimeout"},
        {"XCV_MONITOR_NAME", XCV_MONITOR_NAME, ",XcvMonitor Velmora Fanweave Port"},
        {"MANAGER_KEY", MANAGER_KEY, "Software\\Velmora\\Velmora Runhaven"},
        {"MANAGER_SETTINGS_KEY", MANAGER_SETTINGS_KEY, "Software\\Velmora\\Velmora Runhaven\\Settings"},
        {"MANAGER_WINDOW_CLASS", MANAGER_WINDOW_CLASS, "Velmora Runhaven"},
        {"CATEGORY_RAW", CATEGORY_RAW, "TcpIp RAW Port"},
        {"CATEGORY_LPR", CATEGORY_LPR, "LPR Port"},
        {"CATEGORY_DEVICE", CATEGORY_DEVICE, "Device Ports"},
        {"CATEGORY_USER", CATEGORY_USER, "UserPorts"},
        {"CATEGORY_EXTEND", CATEGORY_EXTEND, "Extend Ports"},
        {"DEST_VALUE_ADDRESS", DEST_VALUE_ADDRESS, "Tcp/Ip address"},
        {"DEST_VALUE_PORT", DEST_VALUE_PORT, "Port Number"},
        {"DEST_VALUE_QUEUE", DEST_VALUE_QUEUE, "Queue"},
        {"DEST_VALUE_DEVICE", DEST_VALUE_DEVICE, "Device"},
        // The UI module and the monitor of another build speak these.
        {"XCV_ADD_PORT", XCV_ADD_PORT, "AddPort"},
        {"XCV_CONFIGURE_PORT", XCV_CONFIGURE_PORT, "ConfigurePort"},
        {"XCV_DELETE_PORT", XCV_DELETE_PORT, "DeletePort"},
        {"XCV_MONITOR_UI", XCV_MONITOR_UI, "MonitorUI"},
        {"MONITOR_UI_MODULE", MONITOR_UI_MODULE, "volaxui.dll"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

}  // namespace
