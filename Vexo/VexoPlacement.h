#pragma once
// What a placement on a front unit's grid did: the control it placed, why it placed nothing or
// less than was asked, and whether the unit changed on the way (a refused placement may already
// have removed the cell's old control). The model shows no window: whoever placed shows the
// reason's message.

struct VexoPanelControl;

enum class VexoPlaceReason {
    Placed,                     // the control stands as asked
    Emptied,                    // "not used": the cell is empty
    NoCell,                     // no front unit in the slot, or the row or column is out of range
    NoGroup,                    // no radio group or channel selection stands in the cell
    NotFirstColumn,             // a channel selection stands in the first column only
    BeyondChannels,             // the unit's channel selection has fewer channels than the column
    NoRoomForRadioGroup,        // the cell below is taken or the row is the last
    SecondChannelSelection,     // the unit has a channel selection already
    NoRoomForChannelSelection,  // the row is the last
    RadioGroupCut,              // the group takes fewer rows than asked: the rows below are taken
    ChannelSelectionCut,
};

struct VexoPlacement {
    VexoPanelControl* control = nullptr;
    VexoPlaceReason reason = VexoPlaceReason::NoCell;
    bool changed = false;
};

// The message box text of a reason; null for the reasons that show none.
const char* VexoPlaceMessage(VexoPlaceReason reason);
