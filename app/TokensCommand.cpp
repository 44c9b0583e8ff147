/*
 * Runs --add-token, --list-tokens and --revoke-token on the web token file of the program folder.
 * Listing reads the file and its uses file without a lock and prints a table. Adding and revoking
 * check the name (and the user) first, then take the settings lock on the file, read it whole and
 * refuse it if any line does not read. They then change the list in memory and write it back. The
 * exit codes are 0 for done, 1 for a failure of the lock, the random generator, the write or the
 * output, and 2 for a refusal.
 */
#include "TokensCommand.h"

#include "CSettingsLock.h"
#include "CommandLine.h"
#include "ProgramFolderOption.h"
#include "WebTokenFile.h"
#include "WebTokenList.h"
#include "WebTokenTime.h"
#include "WebTokenUses.h"
#include "WipedText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int DONE = 0;
constexpr int FAILED = 1;
constexpr int REFUSED = 2;

int Refuse(const std::string& why)
{
    fprintf(stderr, "Kelonet: %s\n", why.c_str());
    return REFUSED;
}

// The file's tokens, read for a change: false, with the reasons said, when the file is refused or
// a line does not read (a change could let a line that does not read now read, a revoked name's
// second line among them).
bool ReadForChange(const std::string& path, WebTokenList& list)
{
    std::string text;
    if (const std::string refused = ReadWebTokenFile(path, text); !refused.empty()) {
        Refuse(path + " " + refused + "; nothing changed");
        return false;
    }
    list = WebTokenList(text);
    for (const std::string& error : list.Errors())
        Refuse(path + " " + error);
    // Every error is said first, then one closing line, with "lines" when there are more than one.
    if (!list.Errors().empty())
        Refuse("nothing changed: mend or remove the line" + std::string(list.Errors().size() > 1 ? "s" : "") +
               " first");
    return list.Errors().empty();
}

int Write(const std::string& path, const WebTokenList& list)
{
    if (const std::string failed = WriteWebTokenFile(path, list.Text()); !failed.empty()) {
        fprintf(stderr, "Kelonet: %s %s; nothing changed\n", path.c_str(), failed.c_str());
        return FAILED;
    }
    return DONE;
}

int AddToken(const std::string& path, const std::string& name, const std::string& user, WebTokenList& list)
{
    // Names are unique in the file, so a duplicate is refused before any token is made.
    if (list.Find(name))
        return Refuse("a token named " + name + " is in " + path + " already: revoke it first or take another name");
    // The plain token lives only in this string, while the file keeps its digest. The string is
    // wiped on every path once it holds a token.
    std::string token = MakeWebToken();
    if (token.empty()) {
        fprintf(stderr, "Kelonet: the system's random generator gave no token\n");
        return FAILED;
    }
    list.Add({name, user, DigestOfWebToken(token), WebTokenTimeText(std::chrono::system_clock::now())});
    // On a failed write the file is left unchanged and the token is never shown.
    if (const int written = Write(path, list); written != DONE) {
        Wipe(token);
        return written;
    }
    printf("%s\n", token.c_str());
    // The token counts as shown only when stdout flushed without error. Otherwise it sits in the
    // file but nobody holds it, hence the advice to revoke it.
    const bool shown = fflush(stdout) == 0 && !ferror(stdout);
    Wipe(token);
    if (!shown) {
        fprintf(stderr, "Kelonet: the token %s could not be shown; revoke it with --revoke-token %s\n", name.c_str(),
                name.c_str());
        return FAILED;
    }
    fprintf(stderr, "Kelonet: token %s for %s added to %s; it is shown this once only\n", name.c_str(), user.c_str(),
            path.c_str());
    return DONE;
}

int RevokeToken(const std::string& path, const std::string& name, WebTokenList& list)
{
    if (!list.Remove(name))
        return Refuse("no token named " + name + " in " + path);
    const int written = Write(path, list);
    if (written == DONE)
        fprintf(stderr, "Kelonet: token %s revoked; a running station refuses it from its next request on\n",
                name.c_str());
    return written;
}

// A change of the file under its lock, so that two commands at once both count.
int Change(const CommandLine& commandLine, const std::string& path)
{
    const std::string& name = commandLine.tokenName;
    // The name and the user are checked before the lock is taken, so a bad option neither waits on
    // the lock nor touches the file.
    if (const std::string problem = WebTokenList::NameProblem(name); !problem.empty())
        return Refuse("--" + std::string(commandLine.tokenAction == TokenAction::Add ? "add" : "revoke") +
                      "-token: " + problem);
    if (commandLine.tokenAction == TokenAction::Add)
        if (const std::string problem = WebTokenList::UserProblem(commandLine.tokenUser); !problem.empty())
            return Refuse("--user: " + problem);
    // The lock covers the read as well as the write. A read taken before it could miss another
    // command's change, which this write would then overwrite.
    const CSettingsLock lock(path);
    if (!lock.IsHeld()) {
        fprintf(stderr, "Kelonet: %s; nothing changed\n", lock.Failure().c_str());
        return FAILED;
    }
    WebTokenList list;
    if (!ReadForChange(path, list))
        return REFUSED;
    return commandLine.tokenAction == TokenAction::Add ? AddToken(path, name, commandLine.tokenUser, list)
                                                       : RevokeToken(path, name, list);
}

// The characters of UTF-8 text: its bytes but those that continue a character.
size_t Characters(const std::string& text)
{
    // ASCII and lead bytes are counted, but continuation bytes (10xxxxxx) are not: "é", bytes 0xC3
    // 0xA9, counts as 1.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The rows NAME USER CREATED LAST-USED in columns.
void PrintTable(const std::vector<std::vector<std::string>>& rows)
{
    // Rows always holds the header row, so front() exists. Each column's width is its widest cell,
    // counted in characters.
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Characters(row[i]));
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i] + std::string(widths[i] - Characters(row[i]) + 2, ' ') : row[i];
        printf("%s\n", line.c_str());
    }
}

int ListTokens(const std::string& path)
{
    std::string text;
    if (const std::string refused = ReadWebTokenFile(path, text); !refused.empty())
        return Refuse(path + " " + refused);
    const WebTokenList list(text);
    const std::string usesPath = WebTokenUsesPath(path);
    // A refused uses file does not stop the listing. Its uses are taken as empty, and LAST-USED
    // shows "?" rather than "never".
    const std::string usesRefused = ReadWebTokenFile(usesPath, text);
    const WebTokenUses uses(usesRefused.empty() ? text : std::string());
    std::vector<std::vector<std::string>> rows{{"NAME", "USER", "CREATED", "LAST-USED"}};
    for (const WebTokenEntry& entry : list.Entries()) {
        const std::string used = uses.LastUse(entry.digest);
        rows.push_back({entry.name, entry.user, entry.created, usesRefused.empty() ? (used.empty() ? "never" : used) : "?"});
    }
    PrintTable(rows);
    // Lines of the token file that do not read are reported after the table.
    for (const std::string& error : list.Errors())
        Refuse(path + " " + error + "; that line grants nothing");
    if (!usesRefused.empty())
        Refuse(usesPath + " " + usesRefused + ": the last uses are not known");
    // The exit code is 2 when a line did not read or the uses file was refused, even though the
    // table was printed.
    return list.Errors().empty() && usesRefused.empty() ? DONE : REFUSED;
}

}  // namespace

int RunTokenCommand(const CommandLine& commandLine)
{
    // The folder is applied first, since the token file's path is taken from it.
    if (!UseProgramFolderOption(commandLine.programFolder)) {
        fprintf(stderr, "%s\n", CommandLineUsage());
        return REFUSED;
    }
    const std::string path = WebTokenFilePath();
    // Any action other than List goes to Change, which takes everything but Add as a revoke.
    return commandLine.tokenAction == TokenAction::List ? ListTokens(path) : Change(commandLine, path);
}
