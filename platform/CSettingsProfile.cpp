#include "CSettingsProfile.h"

#include "Cp1252.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_file;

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

QSettings Open(const std::string& file)
{
    return QSettings(QString::fromStdString(file), QSettings::IniFormat);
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
    QVariant v = s.value(Key(section, key));
    return v.isValid() ? a_QStringToAnsi(v.toString()) : fallback;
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
    QSettings s = Open(file);
    s.setValue(Key(section, key), a_AnsiToQString(value));
    s.sync();
    return s.status() == QSettings::NoError;
}

bool CSettingsProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}
