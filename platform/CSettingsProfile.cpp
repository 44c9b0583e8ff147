#include "CSettingsProfile.h"

#include "CSettingsLock.h"
#include "Cp1252.h"
#include "DoorKeys.h"
#include "PlatformTrace.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;  // g_file and the links
std::string g_file;
std::mutex g_writing;  // one write at a time in this process: the others wait here, not on the lock

// QSettings takes a lock file of its own, `<name>.lock`, when it writes: by name and without a
// bound, so a pipe put there blocks its open and a folder its retries, for ever. QSettings is
// therefore never given the profile's own name: it opens the profile through a link in a folder
// of this process (0700, in the temporary folder), where its lock lands and nobody else puts
// anything. The writers of the profile take turns through CSettingsLock at the profile's lock
// name instead. Reads go through the same link, so that QSettings' cache of the file, kept by the
// name opened, sees every write at once.
struct LinkFolder {
    std::string path;
    std::map<std::string, std::string> links;  // by the profile's absolute path
    unsigned made = 0;
    const pid_t owner = getpid();

    // Removed with the process; a child made by fork that ends by exit() leaves it alone.
    ~LinkFolder()
    {
        if (getpid() == owner)
            Remove();
    }
    void Remove()
    {
        for (const auto& [profile, link] : links)
            unlink(link.c_str());
        if (!path.empty())
            rmdir(path.c_str());
        links.clear();
        path.clear();
    }
};

std::string LinkTarget(const std::string& link)
{
    char target[4096];
    const ssize_t size = readlink(link.c_str(), target, sizeof target);
    return size > 0 ? std::string(target, size_t(size)) : std::string();
}

// The name QSettings opens `file` by: the link to it, made at the first call, and made again with
// its folder when something removed them (a cleaner of old temporary files, on a program that
// runs for weeks); empty when none can be made.
std::string LinkTo(const std::string& file)
{
    static LinkFolder folder;
    std::error_code error;
    const std::string profile = std::filesystem::absolute(file, error).string();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (const auto known = folder.links.find(profile); known != folder.links.end()) {
        if (LinkTarget(known->second) == profile)
            return known->second;
        unlink(known->second.c_str());
    }
    struct stat st;
    if (folder.path.empty() || lstat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        folder.Remove();
        std::string made = QDir::tempPath().toStdString() + "/kelonet-settings-XXXXXX";
        if (!mkdtemp(made.data()))
            return {};
        folder.path = made;
    }
    const std::string link = folder.path + '/' + std::to_string(folder.made++) + ".ini";
    if (symlink(profile.c_str(), link.c_str()) != 0)
        return {};
    return folder.links[profile] = link;
}

std::string DefaultFile()
{
    if (const char* env = getenv("KELONET_SETTINGS"); env && *env)
        return env;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + "/.config";
    return (folder + "/Kelo/Kelo.ini").toStdString();
}

// Profile texts are bytes (code page 1252 in files); Latin-1 keeps every byte as it is.
QString Key(const std::string& section, const std::string& key)
{
    return a_AnsiToQString(section) + '/' + a_AnsiToQString(key);
}

// Read by the profile's own name when no link can be made; never written by it.
QSettings Open(const std::string& file)
{
    const std::string link = LinkTo(file);
    return QSettings(link.empty() ? QString::fromStdString(file) : QFile::decodeName(link.c_str()),
                     QSettings::IniFormat);
}

// QSettings reads a line with unquoted commas as a list, whose toString() is empty: the text comes
// back as typed, entries joined by commas (an empty one stays empty).
std::string TextOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return a_QStringToAnsi(value.toStringList().join(','));
    return a_QStringToAnsi(value.toString());
}

// A write rewrites the whole file as QSettings read it: a door key given twice would keep only its
// last line and one whose value holds a `;` would lose what follows, widening a door that the
// start refused. "" when the rewrite keeps every door key as typed, else why not.
std::string RewriteChangesADoorKey(const std::string& file, const QSettings& read)
{
    const auto entries = ReadProfileEntries(file);
    if (!entries)
        return {};
    if (std::string refused = CheckDoorKeys(*entries); !refused.empty())
        return refused;
    for (const char* door : DoorKeys::ALL) {
        const std::string path = std::string(CSettingsProfile::SECTION) + '/' + door;
        const auto entry = std::find_if(entries->begin(), entries->end(), [&](const ProfileEntry& e) { return e.key == path; });
        if (entry == entries->end() || entry->value.find(';') == std::string::npos)
            continue;
        if (TextOf(read.value(QString::fromStdString(path))) != entry->value)
            return std::string(door) + ": '" + entry->value + "' holds a ';' that a rewrite would cut";
    }
    return {};
}

std::string CurrentFile()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file.empty())
        g_file = DefaultFile();
    return g_file;
}

}  // namespace

void CSettingsProfile::SetFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_file = path;
}

std::string CSettingsProfile::GetFile()
{
    return CurrentFile();
}

std::string CSettingsProfile::ReadString(const std::string& section, const std::string& key,
                                         const std::string& fallback)
{
    QSettings s = Open(CurrentFile());
    const QVariant v = s.value(Key(section, key));
    return v.isValid() ? TextOf(v) : fallback;
}

int CSettingsProfile::ReadInt(const std::string& section, const std::string& key, int fallback)
{
    QSettings s = Open(CurrentFile());
    bool ok = false;
    int value = s.value(Key(section, key)).toInt(&ok);
    return ok ? value : fallback;
}

std::string CSettingsProfile::Read(const ProfileSetting& setting)
{
    return ReadString(SECTION, setting.key, setting.fallback);
}

int CSettingsProfile::ReadNumber(const ProfileSetting& setting)
{
    return ReadInt(SECTION, setting.key, setting.FallbackNumber());
}

bool CSettingsProfile::Contains(const std::string& section, const std::string& key)
{
    QSettings s = Open(CurrentFile());
    return s.contains(Key(section, key));
}

bool CSettingsProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string file = CurrentFile();
    QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    const std::string link = LinkTo(file);
    if (link.empty()) {
        PlatformTrace("setting %s not written to %s: no link to it can be made in the temporary folder\n",
                      key.c_str(), file.c_str());
        return false;
    }
    std::lock_guard<std::mutex> writing(g_writing);
    const CSettingsLock lock(file);
    if (!lock.IsHeld()) {
        PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(), lock.Failure().c_str());
        return false;
    }
    QSettings s(QFile::decodeName(link.c_str()), QSettings::IniFormat);
    if (const std::string kept = RewriteChangesADoorKey(file, s); !kept.empty()) {
        PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(), kept.c_str());
        return false;
    }
    s.setValue(Key(section, key), a_AnsiToQString(value));
    s.sync();
    return s.status() == QSettings::NoError;
}

bool CSettingsProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}
