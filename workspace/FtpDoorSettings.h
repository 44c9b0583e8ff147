#pragma once
// The FTP server's door keys in the settings profile, read the same way by the start's check and
// where the server starts.

#include "FtpPassivePorts.h"

#include <string>

// Reads FtpPassivePorts into `range`: "" when it reads, else the message naming the key and entry.
std::string ReadFtpPassivePorts(FtpPortRange& range);
// The start's check of the same key.
std::string CheckFtpPassivePorts();
