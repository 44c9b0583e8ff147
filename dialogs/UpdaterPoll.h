#pragma once
// What the Update Mode dialog shows after one look at the transfer service: the texts of its
// two status fields and the project a completed transfer leaves for the next start. No widgets:
// the dialog's timer and the tests feed it the same snapshots.

#include "UpdateStatusBoard.h"

#include <optional>
#include <string>

struct UpdatePollResult {
    std::optional<std::string> receiverText;  // none: the receiver's field keeps its text
    std::optional<std::string> senderText;    // none: the sender's field keeps its text
    std::optional<std::string> lastProject;   // the project to open at the next start
};

// `receiver` and `sender` as taken from their contexts, each with its changed flag.
UpdatePollResult PollUpdateSnapshots(const UpdateStatus& receiver, const UpdateStatus& sender);
