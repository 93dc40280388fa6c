// RAW: the job's bytes over one TCP connection, as a socket print server takes them. The
// delivery counts once every byte and the end of the stream went out; the server's close,
// awaited for IoTimeout, confirms it (a close not seen is noted, never sent again).
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"

namespace runhaven {

bool SendRaw(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note) {
    NetStream stream(options.socketSlot, options.failure);
    if (!stream.Connect(destination.address, destination.port, options.connectTimeout, options.ioTimeout, error))
        return false;
    auto send = [&stream](const BYTE* data, DWORD size, std::string* e) { return stream.SendAll(data, size, e); };
    return StreamDataFile(job, send, error, options.cancel, options.failure) && stream.Finish(error, note, options.streamEnded);
}

}  // namespace runhaven
