#include "CSettingsProfile.h"

#include "CSettingsLock.h"
#include "Cp1252.h"
#include "DoorKeys.h"
#include "PlainFile.h"
#include "PlatformTrace.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;  // g_file and the copies
std::string g_file;
std::mutex g_writing;  // one write at a time in this process: the others wait here, not on the lock

// QSettings opens its file by name, takes a lock file of its own, `<name>.lock`, by name when it
// writes, and waits on both without a bound: a pipe at either blocks it for good, a folder holds
// it in retries. QSettings therefore never gets a name that anyone but this process writes: the
// profile is opened through the plain-file opener, which refuses a pipe, a device, a folder or a
// link without waiting, and copied through the descriptor into a folder of this process (0700, in
// the temporary folder), where QSettings reads the copy and its lock lands. A write changes the
// copy and puts it in place of the profile by rename, under the profile's own lock
// (CSettingsLock). Each copy taken from a changed profile gets a new name, so that QSettings'
// cache, kept by name, never answers from an older one.
struct CopyFolder {
    struct Copy {
        std::string name;  // empty: none (the profile is missing or refused)
        struct stat of {};  // the profile it was taken from
        std::string refusal;  // why the profile was not read, as last traced
    };
    std::string path;
    std::map<std::string, Copy> copies;  // by the profile's absolute path
    unsigned made = 0;
    const pid_t owner = getpid();

    // Removed with the process; a child made by fork that ends by exit() leaves it alone.
    ~CopyFolder()
    {
        if (getpid() == owner)
            Remove();
    }
    void Remove()
    {
        for (const auto& [profile, copy] : copies)
            if (!copy.name.empty())
                unlink(copy.name.c_str());
        if (!path.empty())
            rmdir(path.c_str());
        copies.clear();
        path.clear();
    }
    // The folder, made again with its copies forgotten when something removed it (a cleaner of
    // old temporary files, on a program that runs for weeks); false when none can be made.
    bool Ensure()
    {
        struct stat st;
        if (!path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        Remove();
        std::string made = QDir::tempPath().toStdString() + "/kelonet-settings-XXXXXX";
        if (!mkdtemp(made.data()))
            return false;
        path = made;
        return true;
    }
    // A name in the folder that was never used.
    std::string FreshName() { return path + '/' + std::to_string(made++) + ".ini"; }
    // The name QSettings reads when there is no copy: never made, so it reads as empty.
    std::string None() const { return path + "/none.ini"; }
};

CopyFolder& Folder()
{
    static CopyFolder folder;
    return folder;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void Forget(CopyFolder::Copy& copy)
{
    if (!copy.name.empty())
        unlink(copy.name.c_str());
    copy.name.clear();
}

// Traced when the reason changes, not at every read: the profile is read some 30 times at the start.
void Refuse(CopyFolder::Copy& copy, const std::string& profile, const std::string& why)
{
    Forget(copy);
    if (copy.refusal != why)
        PlatformTrace("the settings file %s is not read (%s): the settings' defaults answer\n", profile.c_str(),
                      why.c_str());
    copy.refusal = why;
}

std::string Why(int error)
{
    switch (error) {
    case EINVAL:
        return "not a plain file";
    case ELOOP:
        return "a symbolic link";
    case EFBIG:
        return "larger than " + std::to_string(CSettingsProfile::FILE_BOUND) + " bytes";
    default:
        return strerror(error);
    }
}

// Under g_mutex: the name QSettings reads `profile` by, its copy taken again when the profile
// changed; the empty copy's name when the profile is missing or refused; empty when no folder can
// be made. `readable` is false when something that is not a profile stands at the name.
std::string CopyOf(const std::string& profile, bool* readable = nullptr)
{
    CopyFolder& folder = Folder();
    if (readable)
        *readable = false;
    if (!folder.Ensure())
        return {};
    CopyFolder::Copy& copy = folder.copies[profile];
    const UniqueFd fd = OpenPlainFile(profile.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!fd.IsOpen()) {
        if (errno != ENOENT) {
            Refuse(copy, profile, Why(errno));
            return folder.None();
        }
        Forget(copy);
        copy.refusal.clear();
        if (readable)
            *readable = true;
        return folder.None();
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0) {
        Refuse(copy, profile, Why(errno));
        return folder.None();
    }
    struct stat copied;
    if (!copy.name.empty() && SameFile(copy.of, st) && lstat(copy.name.c_str(), &copied) == 0) {
        if (readable)
            *readable = true;
        return copy.name;
    }
    const std::string name = folder.FreshName();
    if (!CopyPlainFile(fd.Get(), name.c_str(), CSettingsProfile::FILE_BOUND)) {
        Refuse(copy, profile, Why(errno));
        return folder.None();
    }
    Forget(copy);
    copy.name = name;
    copy.of = st;
    copy.refusal.clear();
    if (readable)
        *readable = true;
    return name;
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

std::string Absolute(const std::string& file)
{
    std::error_code error;
    return std::filesystem::absolute(file, error).string();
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

// The profile as QSettings reads it, through its copy; null when no copy can be made (every
// setting answers its default then).
std::unique_ptr<QSettings> Open(const std::string& file)
{
    const std::string profile = Absolute(file);
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string name = CopyOf(profile);
    if (name.empty())
        return nullptr;
    // Read here, under the lock: the copy can not go before it was read.
    return std::make_unique<QSettings>(QFile::decodeName(name.c_str()), QSettings::IniFormat);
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
    const std::unique_ptr<QSettings> s = Open(CurrentFile());
    const QVariant v = s ? s->value(Key(section, key)) : QVariant();
    return v.isValid() ? TextOf(v) : fallback;
}

int CSettingsProfile::ReadInt(const std::string& section, const std::string& key, int fallback)
{
    const std::unique_ptr<QSettings> s = Open(CurrentFile());
    bool ok = false;
    const int value = s ? s->value(Key(section, key)).toInt(&ok) : 0;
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
    const std::unique_ptr<QSettings> s = Open(CurrentFile());
    return s && s->contains(Key(section, key));
}

bool CSettingsProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string file = CurrentFile();
    const std::string profile = Absolute(file);
    QDir().mkpath(QFileInfo(QString::fromStdString(profile)).absolutePath());
    std::lock_guard<std::mutex> writing(g_writing);
    const CSettingsLock lock(file);
    if (!lock.IsHeld()) {
        PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(), lock.Failure().c_str());
        return false;
    }
    std::lock_guard<std::mutex> copies(g_mutex);
    bool readable = false;
    std::string name = CopyOf(profile, &readable);
    if (!readable) {
        PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(),
                      name.empty() ? "no copy of it can be made in the temporary folder" : "it is not read");
        return false;
    }
    CopyFolder& folder = Folder();
    CopyFolder::Copy& copy = folder.copies[profile];
    if (copy.name.empty())
        copy.name = name = folder.FreshName();  // a profile made new
    {
        QSettings s(QFile::decodeName(name.c_str()), QSettings::IniFormat);
        if (const std::string kept = RewriteChangesADoorKey(file, s); !kept.empty()) {
            PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(), kept.c_str());
            return false;
        }
        s.setValue(Key(section, key), a_AnsiToQString(value));
        s.sync();
        if (s.status() != QSettings::NoError) {
            PlatformTrace("setting %s not written to %s: its copy %s can not be written\n", key.c_str(),
                          file.c_str(), name.c_str());
            Forget(copy);
            return false;
        }
    }
    // The profile changes under this copy: the next read takes it again.
    copy.of = {};
    const UniqueFd written = OpenPlainFile(name.c_str());
    if (!written.IsOpen() || !CopyPlainFile(written.Get(), profile.c_str(), FILE_BOUND)) {
        PlatformTrace("setting %s not written to %s: %s\n", key.c_str(), file.c_str(), Why(errno).c_str());
        return false;
    }
    return true;
}

bool CSettingsProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}
