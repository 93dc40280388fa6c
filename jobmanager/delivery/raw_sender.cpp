// RAW: the job's bytes over one TCP connection, as a socket print server takes them. The
// delivery counts when the server, having read our end of the stream, closes its side.
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"

namespace runhaven {

bool SendRaw(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error) {
    NetStream stream;
    if (!stream.Connect(destination.address, destination.port, options.connectTimeout, options.ioTimeout, error))
        return false;
    auto send = [&stream](const BYTE* data, DWORD size, std::string* e) { return stream.SendAll(data, size, e); };
    return StreamDataFile(job, send, error, options.cancel) && stream.Finish(error);
}

}  // namespace runhaven
