// The file of tokens for machines as a person may edit it, and the file of their last uses beside
// it. Every token that reads has a name, user, digest and time that read on their own, unlike any
// other's; each line that does not read is named by its number, in order, in a message that
// repeats nothing of the line but a name; the text written back reads the same; and in a file
// whose lines all read, removing or adding a token changes that token alone.
#include "WebTokenList.h"
#include "WebTokenTime.h"
#include "WebTokenUses.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The longest message: its fixed words and two line numbers, with a name of 64 letters.
constexpr size_t MESSAGE_LIMIT = 200;

bool SameEntries(const std::vector<WebTokenEntry>& a, const std::vector<WebTokenEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WebTokenEntry& x, const WebTokenEntry& y) {
        return x.name == y.name && x.user == y.user && x.digest == y.digest && x.created == y.created;
    });
}

void CheckEntries(const WebTokenList& list)
{
    const auto& entries = list.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const WebTokenEntry& entry = entries[i];
        if (!WebTokenList::NameProblem(entry.name).empty() || !WebTokenList::UserProblem(entry.user).empty() ||
            !WebTokenTimeFromText(entry.created))
            abort();
        for (size_t j = 0; j < i; ++j)
            if (entries[j].name == entry.name || entries[j].digest == entry.digest)
                abort();
    }
}

void CheckErrors(const WebTokenList& list, std::string_view text)
{
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    unsigned long previous = 0;
    for (const std::string& error : list.Errors()) {
        if (error.rfind("line ", 0) != 0 || error.size() > MESSAGE_LIMIT)
            abort();
        const unsigned long number = std::strtoul(error.c_str() + 5, nullptr, 10);
        if (number <= previous || number > lines)
            abort();
        previous = number;
        if (std::any_of(error.begin(), error.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            abort();
    }
}

// In a file whose lines all read: each token removed leaves the others, and one added comes last.
void CheckEdits(const WebTokenList& list)
{
    if (!list.Errors().empty())
        return;
    for (const WebTokenEntry& removed : list.Entries()) {
        WebTokenList edited = list;
        if (!edited.Remove(removed.name))
            abort();
        const WebTokenList again(edited.Text());
        std::vector<WebTokenEntry> others;
        for (const WebTokenEntry& entry : list.Entries())
            if (entry.name != removed.name)
                others.push_back(entry);
        if (!again.Errors().empty() || !SameEntries(again.Entries(), others))
            abort();
    }
    WebTokenEntry added{"fuzz-added", "ops", DigestOfWebToken("fuzz"), "2026-12-18T00:29:57Z"};
    const bool taken = std::any_of(list.Entries().begin(), list.Entries().end(), [&](const WebTokenEntry& entry) {
        return entry.name == added.name || entry.digest == added.digest;
    });
    if (taken)
        return;
    WebTokenList edited = list;
    edited.Add(added);
    const WebTokenList again(edited.Text());
    if (!again.Errors().empty() || again.Entries().size() != list.Entries().size() + 1 ||
        again.Entries().back().name != added.name)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WebTokenList list(text);
    CheckEntries(list);
    CheckErrors(list, text);
    const WebTokenList again(list.Text());
    if (!SameEntries(again.Entries(), list.Entries()) || again.Errors() != list.Errors())
        abort();
    CheckEdits(list);
    const WebTokenUses uses(text);
    if (WebTokenUses(uses.Text()).Text() != uses.Text())
        abort();
    return 0;
}
