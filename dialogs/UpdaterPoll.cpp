/*
 * Reduces one look at the transfer service to display changes. Each status field gets new text
 * only when its snapshot's changed flag is set. A receiver reporting success for a path ending in
 * .pn names the project for the next start.
 */
#include "UpdaterPoll.h"

namespace {

constexpr const char PROJECT_EXTENSION[] = ".pn";  // compared case-sensitively
constexpr const char SUCCESS[] = "success";

bool IsProjectFile(const std::string& path)
{
    const std::string extension = PROJECT_EXTENSION;
    return path.size() > 2 && path.size() >= extension.size() &&
           path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

std::optional<std::string> ReceiverText(const UpdateStatus& receiver)
{
    if (!receiver.status.empty())
        return receiver.status;
    if (receiver.peer.empty())
        return std::string("Listening");
    // A peer with no file yet is shown as "Client " followed by the peer.
    if (receiver.filePath.empty())
        return "Client " + receiver.peer;
    // With a peer, a file under way and no status, the receiver's field keeps its current text.
    return std::nullopt;
}

}  // namespace

UpdatePollResult PollUpdateSnapshots(const UpdateStatus& receiver, const UpdateStatus& sender)
{
    UpdatePollResult result;
    if (receiver.changed) {
        if (receiver.status == SUCCESS && IsProjectFile(receiver.filePath))
            result.lastProject = receiver.filePath;
        result.receiverText = ReceiverText(receiver);
    }
    if (sender.changed)
        result.senderText = sender.status;
    return result;
}
