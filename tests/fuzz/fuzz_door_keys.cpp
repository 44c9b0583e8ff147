// The settings profile's lines as the start's door-key check reads them, against QSettings itself:
// every key QSettings reads from the text that names a door key, in another case or within two
// edits (and is none of the program's own keys), must either end the start or be the door key
// itself, written once, so that no door key QSettings acts on passes the check unseen.
#include "DoorKeys.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Whether a single change of case, one edit or two turn `key` into the door key's name; the
// check's own counting is what is tested, so this one is the plain recursive form.
bool Near(std::string_view a, std::string_view b, int edits)
{
    if (a == b)
        return true;
    if (edits == 0)
        return false;
    if (!a.empty() && !b.empty() && a[0] == b[0])
        return Near(a.substr(1), b.substr(1), edits);
    if (a.size() >= 2 && b.size() >= 2 && a[0] == b[1] && a[1] == b[0] && Near(a.substr(2), b.substr(2), edits - 1))
        return true;
    return (!a.empty() && Near(a.substr(1), b, edits - 1)) || (!b.empty() && Near(a, b.substr(1), edits - 1)) ||
           (!a.empty() && !b.empty() && Near(a.substr(1), b.substr(1), edits - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const std::string text = fuzz::Text(data, size);
    const auto entries = ParseProfileEntries(text);
    if (!CheckDoorKeys(entries).empty())
        return 0;
    // QSettings keeps what it read of a file and reads it again only when its size or its time
    // (in milliseconds) changed: an input as long as the one before, written within the same
    // millisecond, would be judged by the keys of the one before. Each input's file gets a time
    // of its own.
    static long long inputs = 0;
    const std::string file = fuzz::Folder().file("Kelo.ini");
    {
        QFile out(QString::fromStdString(file));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.data(), qint64(text.size())) < 0)
            abort();
    }
    const timespec times[2] = {{++inputs, 0}, {inputs, 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        abort();
    const QStringList keys = QSettings(QString::fromStdString(file), QSettings::IniFormat).allKeys();
    for (const QString& read : keys) {
        const std::string key = read.toLatin1().toStdString();
        for (const char* door : DoorKeys::ALL) {
            const std::string path = std::string("Settings/") + door;
            if (key == path) {
                const auto count = std::count_if(entries.begin(), entries.end(),
                                                 [&](const ProfileEntry& entry) { return entry.key == path; });
                if (count != 1)
                    abort();  // QSettings reads a door key the check saw not once
            } else if (Near(Lower(key), Lower(path), 2) &&
                       std::none_of(std::begin(DoorKeys::PROGRAM_KEYS), std::end(DoorKeys::PROGRAM_KEYS),
                                    [&](const char* own) { return key == std::string("Settings/") + own; }) &&
                       key.rfind("Settings/COM", 0) != 0) {
                abort();  // a misspelt door key that QSettings reads passed the check
            }
        }
    }
    return 0;
}
