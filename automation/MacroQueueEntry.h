#pragma once
// One queued macro start. The origin serves the trace only; macros run by number.

enum MacroOrigin : int {
    MACRO_FROM_KEYWORD = 0,     // the document keyword "macro"
    MACRO_FROM_DAYPROGRAM = 1,
    MACRO_FROM_APPOINTMENT = 2,
    MACRO_FROM_TRIGGER = 3,
};

struct MacroQueueEntry {
    int number = 0;
    int origin = MACRO_FROM_KEYWORD;
};
