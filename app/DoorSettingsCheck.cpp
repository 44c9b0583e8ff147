#include "DoorSettingsCheck.h"

#include "ConsoleLoginSetting.h"
#include "DoorKeys.h"
#include "FtpLoginSettings.h"
#include "FtpPassivePorts.h"
#include "FtpTlsSettings.h"
#include "ListenSettings.h"
#include "SshSettings.h"
#include "WebSettings.h"

namespace {

// Each door's own check of its keys: empty when they read, else the message naming key and entry.
using DoorCheck = std::string (*)();

const DoorCheck kDoorChecks[] = {
    CheckDoorKeys,
    CheckFtpPassivePorts,
    CheckListenAndPeerSettings,
    consolelogin::Check,
    CheckFtpTlsSettings,
    CheckFtpLoginSettings,
    CheckSshSettings,
    CheckWebSettings,
    nullptr,  // the list's end
};

}  // namespace

std::string CheckDoorSettings()
{
    for (const DoorCheck check : kDoorChecks) {
        if (!check)
            break;
        std::string refused = check();
        if (!refused.empty())
            return refused;
    }
    return {};
}
