// The calls of the NT family that the job manager's service and pipe need (and volaxctl's
// service commands): Windows 95 lacks them, or has them as stubs that fail, and loads no program
// that imports a function its DLLs do not export. So runhaven.exe and volaxctl.exe import none
// of them; they are looked up once, at run time, and only on the NT family.
#pragma once

#include <windows.h>

namespace runhaven {

struct ServiceCALLS {
    // KERNEL32
    decltype(&::CreateNamedPipeA) CreateNamedPipeA;
    decltype(&::ConnectNamedPipe) ConnectNamedPipe;
    decltype(&::DisconnectNamedPipe) DisconnectNamedPipe;
    decltype(&::GetOverlappedResult) GetOverlappedResult;
    decltype(&::CancelIo) CancelIo;
    decltype(&::WaitNamedPipeA) WaitNamedPipeA;
    decltype(&::SetNamedPipeHandleState) SetNamedPipeHandleState;
    decltype(&::ResetEvent) ResetEvent;
    decltype(&::WaitForMultipleObjects) WaitForMultipleObjects;
    decltype(&::GetCurrentThread) GetCurrentThread;
    decltype(&::GetEnvironmentVariableA) GetEnvironmentVariableA;
    decltype(&::SetEnvironmentVariableA) SetEnvironmentVariableA;
    // ADVAPI32: the service control manager
    decltype(&::StartServiceCtrlDispatcherA) StartServiceCtrlDispatcherA;
    decltype(&::RegisterServiceCtrlHandlerA) RegisterServiceCtrlHandlerA;
    decltype(&::SetServiceStatus) SetServiceStatus;
    decltype(&::OpenSCManagerA) OpenSCManagerA;
    decltype(&::CreateServiceA) CreateServiceA;
    decltype(&::OpenServiceA) OpenServiceA;
    decltype(&::DeleteService) DeleteService;
    decltype(&::ChangeServiceConfig2A) ChangeServiceConfig2A;
    decltype(&::ChangeServiceConfigA) ChangeServiceConfigA;
    decltype(&::StartServiceA) StartServiceA;
    decltype(&::ControlService) ControlService;
    decltype(&::QueryServiceStatus) QueryServiceStatus;
    decltype(&::QueryServiceStatusEx) QueryServiceStatusEx;
    decltype(&::CloseServiceHandle) CloseServiceHandle;
    // ADVAPI32: the pipe's security and who is at its other end
    decltype(&::InitializeSecurityDescriptor) InitializeSecurityDescriptor;
    decltype(&::SetSecurityDescriptorDacl) SetSecurityDescriptorDacl;
    decltype(&::InitializeAcl) InitializeAcl;
    decltype(&::AddAccessAllowedAce) AddAccessAllowedAce;
    decltype(&::AllocateAndInitializeSid) AllocateAndInitializeSid;
    decltype(&::GetLengthSid) GetLengthSid;
    decltype(&::FreeSid) FreeSid;
    decltype(&::ImpersonateNamedPipeClient) ImpersonateNamedPipeClient;
    decltype(&::RevertToSelf) RevertToSelf;
    decltype(&::OpenThreadToken) OpenThreadToken;
    decltype(&::CheckTokenMembership) CheckTokenMembership;
};

// The calls, looked up on first use; null on the Windows 9x family or where one is missing.
const ServiceCALLS* ServiceCalls();
// The name of the first call that was missing, for a message; "" when none was.
const char* MissingServiceCall();

}  // namespace runhaven
