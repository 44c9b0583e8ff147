#include "VexoPlacement.h"

namespace {

struct PlaceMessage {
    VexoPlaceReason reason;
    const char* text;
};

// Every message is a plain message box with an OK button, shown also while a project is read.
constexpr PlaceMessage kMessages[] = {
    {VexoPlaceReason::NoRoomForRadioGroup, "Not enough space for a Radio Button"},
    {VexoPlaceReason::SecondChannelSelection, "Channel Selection Button already exist!"},
    {VexoPlaceReason::NoRoomForChannelSelection, "Not enough space for Button Group"},
    {VexoPlaceReason::RadioGroupCut, "Not enough space for Radio Button"},
    {VexoPlaceReason::ChannelSelectionCut, "Not enough space for Button Group"},
};

}  // namespace

const char* VexoPlaceMessage(VexoPlaceReason reason)
{
    for (const PlaceMessage& message : kMessages)
        if (message.reason == reason)
            return message.text;
    return nullptr;
}
