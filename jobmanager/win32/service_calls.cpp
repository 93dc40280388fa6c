#include "jobmanager/win32/service_calls.h"

namespace runhaven {

namespace {

const char* missing = "";

template <typename F>
bool Find(HMODULE module, const char* name, F* slot) {
    *slot = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : NULL;
    if (!*slot && !missing[0]) missing = name;
    return *slot != NULL;
}

bool Load(ServiceCALLS* c) {
    // The high bit of GetVersion is set on the Windows 9x family.
    if (GetVersion() & 0x80000000UL) {
        missing = "the NT family";
        return false;
    }
    HMODULE k = GetModuleHandleA("kernel32.dll");
    HMODULE a = LoadLibraryA("advapi32.dll");
    bool all = true;
#define LATE(module, name) all = Find(module, #name, &c->name) && all
    LATE(k, CreateNamedPipeA);
    LATE(k, ConnectNamedPipe);
    LATE(k, DisconnectNamedPipe);
    LATE(k, GetOverlappedResult);
    LATE(k, CancelIo);
    LATE(k, WaitNamedPipeA);
    LATE(k, SetNamedPipeHandleState);
    LATE(k, ResetEvent);
    LATE(k, WaitForMultipleObjects);
    LATE(k, GetCurrentThread);
    LATE(k, GetEnvironmentVariableA);
    LATE(k, SetEnvironmentVariableA);
    LATE(a, StartServiceCtrlDispatcherA);
    LATE(a, RegisterServiceCtrlHandlerA);
    LATE(a, SetServiceStatus);
    LATE(a, OpenSCManagerA);
    LATE(a, CreateServiceA);
    LATE(a, OpenServiceA);
    LATE(a, DeleteService);
    LATE(a, ChangeServiceConfig2A);
    LATE(a, ChangeServiceConfigA);
    LATE(a, StartServiceA);
    LATE(a, ControlService);
    LATE(a, QueryServiceStatus);
    LATE(a, QueryServiceStatusEx);
    LATE(a, CloseServiceHandle);
    LATE(a, InitializeSecurityDescriptor);
    LATE(a, SetSecurityDescriptorDacl);
    LATE(a, InitializeAcl);
    LATE(a, AddAccessAllowedAce);
    LATE(a, AllocateAndInitializeSid);
    LATE(a, GetLengthSid);
    LATE(a, FreeSid);
    LATE(a, ImpersonateNamedPipeClient);
    LATE(a, RevertToSelf);
    LATE(a, OpenThreadToken);
    LATE(a, CheckTokenMembership);
#undef LATE
    return all;
}

}  // namespace

const ServiceCALLS* ServiceCalls() {
    static ServiceCALLS calls;
    static bool loaded = Load(&calls);
    return loaded ? &calls : NULL;
}

const char* MissingServiceCall() {
    ServiceCalls();
    return missing;
}

}  // namespace runhaven
