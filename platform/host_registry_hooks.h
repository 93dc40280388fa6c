// Test control of the host layer: an action that runs inside a registry call, for changes made
// "by another process" while the code under test is between two of its calls.
#pragma once

#include "platform/host_control.h"

#include <functional>
#include <string>

namespace host {

// Runs `action` once, just before the n-th call from now (1 = the next one) of the named
// registry function does its work (an empty name counts every registry function). The action
// may use the registry helpers of host_control.h. A new call replaces an armed one; Reset
// disarms it.
void BeforeRegistryCall(const std::string& function, unsigned n, std::function<void()> action);

namespace internal {
// Called by every registry function of the layer as it starts.
void RunRegistryCallHook(const char* function);
}  // namespace internal

}  // namespace host
