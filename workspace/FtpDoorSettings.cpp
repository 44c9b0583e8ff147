/*
 * Reads the FTP passive port range from the settings profile; the check reads into a range it then
 * discards.
 */
#include "FtpDoorSettings.h"

#include "CSettingsProfile.h"

std::string ReadFtpPassivePorts(FtpPortRange& range)
{
    return FtpParsePassivePorts(CSettingsProfile::ReadString(CSettingsProfile::SECTION, FTP_PASSIVE_PORTS_KEY), range);
}

std::string CheckFtpPassivePorts()
{
    FtpPortRange range;
    return ReadFtpPassivePorts(range);
}
