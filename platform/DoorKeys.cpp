/*
 * Checks the settings profile's entries against the door keys and reads one door key as typed.
 * CheckDoorKeys walks the entries in file order and stops at the first fault: a carried line, a
 * door key given twice, or a key that is neither a door key nor a program key yet matches one but
 * for case or within two edits. Names are compared as whole paths, section included. ReadDoorKey
 * rereads the file and runs that whole check before every lookup.
 */
#include "DoorKeys.h"

#include "CSettingsProfile.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

constexpr size_t MOST_EDITS = 2;

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Edits (a character inserted, removed, replaced, or two neighbours swapped) that turn `a` into
// `b`, counted up to MOST_EDITS + 1.
size_t Edits(std::string_view a, std::string_view b)
{
    // A length gap of three or more already needs that many insertions, so the table is skipped.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > MOST_EDITS)
        return MOST_EDITS + 1;
    // d[i][j] is the edits from a's first i characters to b's first j; the first row and column
    // are pure insertions or removals.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours costs one: for "ab" and "ba" the plain steps give d[2][2] = 2,
            // this step gives d[0][0] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return std::min(d[a.size()][b.size()], MOST_EDITS + 1);
}

std::string InSection(std::string_view key)
{
    return std::string(CSettingsProfile::SECTION) + '/' + std::string(key);
}

bool IsProgramKey(const std::string& path)
{
    const std::string prefix = InSection("");
    if (path.rfind(prefix, 0) != 0)
        return false;
    const std::string key = path.substr(prefix.size());
    // COM followed by one to three digits, the first not zero: COM1 and COM999 pass, COM0, COM01
    // and COM1000 do not.
    if (key.size() > 3 && key.size() <= 6 && key.rfind("COM", 0) == 0 && key[3] != '0' &&
        key.find_first_not_of("0123456789", 3) == std::string::npos)
        return true;
    return std::any_of(std::begin(DoorKeys::PROGRAM_KEYS), std::end(DoorKeys::PROGRAM_KEYS),
                       [&](const char* known) { return key == known; });
}

// The key as the owner wrote it: without the section when that is "Settings".
std::string Written(const std::string& path)
{
    const std::string prefix = InSection("");
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

// "" or why `entry` is taken for a misspelling of `door`.
std::string Misspelling(const ProfileEntry& entry, const char* door)
{
    // Both sides are lowered, so a difference of case costs no edit: "FTPport" is caught by the
    // equality, "FtpPrt" by one removal.
    const std::string lower = Lower(entry.key);
    const std::string target = Lower(InSection(door));
    const std::string where = " (line " + std::to_string(entry.line) + ")";
    if (lower == target)
        return Written(entry.key) + ": the door key " + door + " but for case" + where;
    if (Edits(lower, target) <= MOST_EDITS)
        return Written(entry.key) + ": no key of the program, but within two edits of the door key " + door + where;
    return {};
}

std::string Unreadable() { return "the settings file " + CSettingsProfile::GetFile() + " can not be read"; }

}  // namespace

std::string CheckDoorKeys(const std::vector<ProfileEntry>& entries)
{
    // Holds each door key's first line, so a second one can name both lines.
    std::map<std::string, int> given;  // door key path -> its first line
    for (const ProfileEntry& entry : entries) {
        // Stops at once: the keys of the lines it swallowed would not be checked.
        if (entry.carried)
            return "line " + std::to_string(entry.line) +
                   ": runs on into the next line (a '\\' at its end or a '\"' left open), so the settings below it "
                   "would not be read";
        // An exact match, case included; a near match falls through to Misspelling.
        const auto door = std::find_if(std::begin(DoorKeys::ALL), std::end(DoorKeys::ALL),
                                       [&](const char* key) { return entry.key == InSection(key); });
        if (door != std::end(DoorKeys::ALL)) {
            const auto [first, isNew] = given.emplace(entry.key, entry.line);
            if (!isNew)
                return std::string(*door) + ": a door key given twice (lines " + std::to_string(first->second) +
                       " and " + std::to_string(entry.line) + ")";
            continue;
        }
        // Known keys of the program are never taken for misspellings, however close they are.
        if (IsProgramKey(entry.key))
            continue;
        // The first door key the entry is close to is the one named.
        for (const char* key : DoorKeys::ALL)
            if (std::string refused = Misspelling(entry, key); !refused.empty())
                return refused;
    }
    return {};
}

std::string CheckDoorKeys()
{
    const auto entries = ReadProfileEntries(CSettingsProfile::GetFile());
    // A missing file reads as no entries and passes; only an unreadable one fails.
    return entries ? CheckDoorKeys(*entries) : Unreadable();
}

std::string ReadDoorKey(std::string_view key, std::optional<std::string>& value)
{
    // One bad key anywhere in the profile blocks reading every door key.
    const auto entries = ReadProfileEntries(CSettingsProfile::GetFile());
    if (!entries)
        return Unreadable();
    if (std::string refused = CheckDoorKeys(*entries); !refused.empty())
        return refused;
    const std::string path = InSection(key);
    const auto entry = std::find_if(entries->begin(), entries->end(), [&](const ProfileEntry& e) { return e.key == path; });
    // Duplicates were refused above, so the entry found is the only one.
    value = entry == entries->end() ? std::nullopt : std::optional(entry->value);
    return {};
}

std::string ReadDoorKey(const ProfileSetting& setting, std::string& value)
{
    std::optional<std::string> typed;
    std::string refused = ReadDoorKey(setting.key, typed);
    // `value` is changed only when the check passed.
    if (refused.empty())
        value = typed.value_or(setting.fallback);
    return refused;
}
