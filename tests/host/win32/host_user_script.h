// Test control of the host layer's scripted user (host_ui.h): dropping what a script still holds,
// for a test that runs several dialogs in a row on one layer and cannot tell beforehand how many
// steps a run takes (a run that fails before its dialog opens takes none).
#pragma once

namespace host {
namespace user {

// Drops the steps not yet taken and the message box answers not yet given.
void ForgetSteps();

}  // namespace user
}  // namespace host
