#include "port_policy.h"
#include "text_ids.h"
#include "texts.h"

#include "core/registry_layout.h"
#include "jobmanager/core/destinations.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool.h"

#include <windows.h>

namespace {

std::string PolicyKey(const std::string& port) { return std::string(MANAGER_PORTS_KEY "\\") + port; }

}  // namespace

bool PolicyNamed(const std::string& text, std::string* policy) {
    jobmanager::Policy p;
    if (!jobmanager::ParsePolicy(text, &p)) return false;
    *policy = jobmanager::PolicyText(p);
    return true;
}

std::string PolicyChoices() {
    using jobmanager::Policy;
    return std::string(jobmanager::PolicyText(Policy::kRoundRobin)) + ", " + jobmanager::PolicyText(Policy::kFailover) +
           " " + Say(IDS_CTL_OR) + " " + jobmanager::PolicyText(Policy::kCopies);
}

unsigned long StorePortPolicy(const std::string& port, const std::string& policy) {
    HKEY key;
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, PolicyKey(port).c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             NULL, &key, NULL);
    if (r != ERROR_SUCCESS) return (unsigned long)r;
    r = RegSetValueExA(key, MANAGER_PORT_VALUE_POLICY, 0, REG_SZ, (const BYTE*)policy.c_str(), (DWORD)policy.size() + 1);
    RegCloseKey(key);
    return (unsigned long)r;
}

std::string PortPolicyText(const std::string& port) {
    const std::string byDefault = Say(IDS_CTL_POLICY_DEFAULT, {jobmanager::PolicyText(jobmanager::Policy::kRoundRobin)});
    // Read as runhaven reads it.
    std::string text;
    jobmanager::StoredPolicy stored = jobmanager::ReadStoredPolicy(port, &text);
    if (stored == jobmanager::StoredPolicy::kNone) return byDefault;
    std::string used = jobmanager::PolicyText(jobmanager::Policy::kRoundRobin);
    if (stored == jobmanager::StoredPolicy::kNotText) return Say(IDS_CTL_POLICY_UNREADABLE, {used, MANAGER_PORT_VALUE_POLICY});
    std::string policy;
    if (PolicyNamed(text, &policy)) return policy;
    return Say(IDS_CTL_POLICY_UNKNOWN, {used, jobmanager::EscapeText(text), PolicyChoices()});
}

void ForgetPortPolicy(const std::string& port) {
    if (port.empty() || port.find('\\') != std::string::npos) return;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PolicyKey(port).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // The port's key holds its policy alone; a key with anything else in it is left as it is.
    // (Windows 95 deletes a key with all below it, so what it holds is counted first.)
    DWORD subkeys = 0, values = 0;
    bool onlyPolicy = RegQueryInfoKeyA(key, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL) ==
                          ERROR_SUCCESS &&
                      subkeys == 0 && values <= 1;
    if (onlyPolicy && values == 1) onlyPolicy = RegQueryValueExA(key, MANAGER_PORT_VALUE_POLICY, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (onlyPolicy) RegDeleteKeyA(HKEY_LOCAL_MACHINE, PolicyKey(port).c_str());
}
