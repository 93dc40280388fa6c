// Device Ports: the bytes written to what CreateFileA opens under the port's "Device" name: a
// printer share (\\server\printer), a device (LPT1), or a file, which then holds the last job.
#include "jobmanager/delivery/senders.h"

namespace runhaven {

bool SendToDevice(const std::string& device, const DeliveryJOB& job, const DeliveryOPTIONS& options, std::string* error) {
    HANDLE out = CreateFileA(device.c_str(), GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out == INVALID_HANDLE_VALUE) {
        jobmanager::SetFailure(error, options.failure, "device-cannot-open", {device, std::to_string(GetLastError())});
        return false;
    }
    if (GetFileType(out) == FILE_TYPE_DISK) SetEndOfFile(out);  // a file: this job replaces the last
    auto write = [out, &device](const BYTE* data, DWORD size, std::string* e) {
        DWORD done = 0;
        while (done < size) {
            DWORD n = 0;
            if (!WriteFile(out, data + done, size - done, &n, NULL) || n == 0) {
                *e = "writing to the device " + device + " failed (error " + std::to_string(GetLastError()) + ")";
                return false;
            }
            done += n;
        }
        return true;
    };
    bool ok = StreamDataFile(job, write, error, options.cancel, options.failure);
    if (ok && !FlushFileBuffers(out) && GetFileType(out) == FILE_TYPE_DISK) {
        jobmanager::SetFailure(error, options.failure, "device-no-end", {device, std::to_string(GetLastError())});
        ok = false;
    }
    CloseHandle(out);
    return ok;
}

}  // namespace runhaven
