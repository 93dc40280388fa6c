// Test control of the host layer: actions that run at a given registry call, for tests of code
// that must cope with a registry that other programs change between two of its calls.
#pragma once

#include "tests/host/win32/windows_host.h"

#include <functional>
#include <string>

namespace host {

// Runs `action` once, just before the n-th call (1 = the next one) of the named registry
// function, counted from now; an empty name counts every registry function. The action may
// change the registry through the helpers of host_control.h. Several actions may be pending.
void AtRegistryCall(const std::string& function, unsigned n, std::function<void()> action);

}  // namespace host
