/*
 * Parses and checks the two FTP login keys: ReadFtpLogin reads FtpLogin and then FtpUsers from the
 * profile and hands both texts to FtpParseLogin, which maps the mode through a name table, splits
 * the user list into account names and fills the caller's FtpLogin only when everything reads.
 */
#include "FtpLoginSettings.h"

#include "DoorKeys.h"
#include "NamedValue.h"

#include <cctype>

namespace {

constexpr NamedValue<FtpLoginMode> kModes[] = {
    {"system", FtpLoginMode::System},
    {"project", FtpLoginMode::Project},
};

// Longest account name the system's tools make.
constexpr size_t kMaxAccountName = 32;

// An account name as the system's tools make them: letters, digits, '.', '_' and '-', not first.
bool IsAccountName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxAccountName || name[0] == '-')
        return false;
    // isalnum gets an unsigned char, so bytes above 127 are tested without undefined behaviour.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// The names of a list separated by commas or blanks; false at the first that is none.
bool SplitNames(const std::string& text, std::vector<std::string>& names, std::string& bad)
{
    names.clear();
    std::string name;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A virtual comma after the last character flushes the final name; runs of separators such
        // as ", " give empty names that are skipped, so "ann, bob" yields ann and bob.
        const char c = i < text.size() ? text[i] : ',';
        if (c != ',' && c != ' ' && c != '\t') {
            name += c;
            continue;
        }
        if (name.empty())
            continue;
        if (!IsAccountName(name)) {
            bad = name;
            return false;
        }
        names.push_back(name);
        name.clear();
    }
    return true;
}

} // namespace

std::string FtpParseLogin(const std::string& modeText, const std::string& usersText, FtpLogin& login)
{
    using namespace FtpLoginSettings;
    // Filled in a copy: on any refusal `login` keeps its old value; an empty mode text keeps the
    // System default.
    FtpLogin read;
    if (!modeText.empty()) {
        const std::optional<FtpLoginMode> mode = ReadNamedValue(modeText, kModes);
        if (!mode)
            return MODE.Refusal(modeText, "is neither system nor project");
        read.mode = *mode;
    }
    std::string bad;
    if (!SplitNames(usersText, read.users, bad))
        return USERS.Refusal(usersText, "names '" + bad + "', which is no account name");
    if (read.mode == FtpLoginMode::Project && !read.users.empty())
        return USERS.Refusal(usersText, "names system accounts, but FtpLogin is project");
    login = std::move(read);
    return {};
}

std::string ReadFtpLogin(FtpLogin& login)
{
    using namespace FtpLoginSettings;
    std::string mode, users;
    std::string refused = ReadDoorKey(MODE, mode);
    // FtpUsers is read only when FtpLogin was; the first refusal is the one returned.
    if (refused.empty())
        refused = ReadDoorKey(USERS, users);
    return refused.empty() ? FtpParseLogin(mode, users, login) : refused;
}

std::string CheckFtpLoginSettings()
{
    FtpLogin login;
    return ReadFtpLogin(login);
}
