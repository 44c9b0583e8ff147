#pragma once
// The settings profile's lines as its file holds them, read apart from QSettings, which drops what
// follows a `;` in a value and keeps only the last of two lines of one key. Each `key=value` line
// gives its key as QSettings names it (the section before it, none for `General`; `\` a level;
// `%XX` and `%UXXXX` undone; a quote or a `\` carrying the line over a line break as QSettings
// carries it) and its value as typed.

#include "basalt_export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProfileEntry {
    std::string key;    // "Settings/AllowedPeers"
    std::string value;  // as typed, see ParseProfileEntries
    int line = 0;       // from 1
    // The line runs on over a line break, carried by a `\` at its end or a `"` left open: what
    // QSettings takes into it is no setting of its own (the key is empty for a section's line or
    // one without `=`).
    bool carried = false;
};

// Every entry of profile text `text`, in the file's order. A value is the text after the line's
// first `=` outside quotes up to the end of its physical line, with the blanks around it cut, `;`
// and `#` in it included; only a value in double quotes from end to end, as the program's own
// writes quote a value holding a comma or a `;`, loses the quotes and has `\"` and `\\` inside
// undone. Lines without `=` and lines that begin with `;` give none, but for a carried one.
BASALT_EXPORT std::vector<ProfileEntry> ParseProfileEntries(std::string_view text);
// The entries of the plain file `file`, none when it is missing; nothing when it is there but can
// not be read (no plain file, no permission, larger than any profile).
BASALT_EXPORT std::optional<std::vector<ProfileEntry>> ReadProfileEntries(const std::string& file);
