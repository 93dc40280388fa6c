// Actions armed to run inside a registry call (host_registry_hooks.h).
#include "platform/host_registry_hooks.h"

#include "platform/host_internal.h"

namespace host {

namespace {

std::string hookFunction;
unsigned hookAt = 0;
unsigned hookSeen = 0;
std::function<void()> hookAction;

void ResetRegistryHook() {
    hookFunction.clear();
    hookAt = 0;
    hookSeen = 0;
    hookAction = nullptr;
}
internal::ResetHook resetRegistryHook(ResetRegistryHook);

}  // namespace

void BeforeRegistryCall(const std::string& function, unsigned n, std::function<void()> action) {
    hookFunction = function;
    hookAt = n;
    hookSeen = 0;
    hookAction = std::move(action);
}

namespace internal {

void RunRegistryCallHook(const char* function) {
    if (hookAt == 0) return;
    if (!hookFunction.empty() && hookFunction != function) return;
    if (++hookSeen != hookAt) return;
    std::function<void()> action = std::move(hookAction);
    ResetRegistryHook();  // disarmed before it runs, so the action may call the registry itself
    if (action) action();
}

}  // namespace internal
}  // namespace host
