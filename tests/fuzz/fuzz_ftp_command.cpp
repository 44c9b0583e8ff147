// The command lines an FTP client sends on its control connection: one session, logged in or not
// as the lines say, serving a fresh folder of the temporary program folder; no data connection is
// ever made.
#include "FtpFuzzSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    fuzz::RunFtpSession(FtpTls(), [&](const CSocket& client) { client.SendAll(data, size); });
    return 0;
}
