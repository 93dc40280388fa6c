// Actions that run at a given registry call (host_registry_events.h).
#include "tests/host/win32/host_registry_events.h"
#include "tests/host/win32/host_internal.h"

#include <vector>

namespace host {
namespace internal {
namespace {

struct PendingAction {
    std::string function;
    unsigned remaining;  // calls of `function` still to come, this one included
    std::function<void()> action;
};
std::vector<PendingAction> pending;

}  // namespace

void ObserveRegistryCall(const char* function) {
    std::vector<std::function<void()>> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->function.empty() || it->function == function) {
            if (--it->remaining == 0) {
                due.push_back(std::move(it->action));
                it = pending.erase(it);
                continue;
            }
        }
        ++it;
    }
    for (auto& action : due) action();
}

void ResetRegistryEvents() {
    pending.clear();
}

}  // namespace internal

void AtRegistryCall(const std::string& function, unsigned n, std::function<void()> action) {
    if (n == 0) return;
    internal::pending.push_back(internal::PendingAction{function, n, std::move(action)});
}

}  // namespace host
