// The shared pictures: one KeloBitmap per file, counted by the objects that hold it.

#include "CPictureFile.h"
#include "KeloBitmap.h"
#include "PictureReader.h"
#include "PlainFile.h"
#include "basalt.h"

#include <QImageReader>
#include <QString>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The file a name opened: every name of one file (a spelling, a hard or a symbolic link) gives the
// same device and inode, and a file written anew since gives another size or change time.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t changeSeconds;
    long changeNanoseconds;

    explicit FileIdentity(const struct stat& status)
        : device(status.st_dev), inode(status.st_ino), size(status.st_size), changeSeconds(status.st_ctim.tv_sec),
          changeNanoseconds(status.st_ctim.tv_nsec)
    {
    }
    auto operator<=>(const FileIdentity&) const = default;
};

struct Picture {
    std::unique_ptr<KeloBitmap> bitmap;
    int references = 0;
};

// The references taken under one name (the path it maps to), by the file each found. A reference
// is given back by its name alone; while those of one name found different files (the file at the
// name was replaced between two takes), which one goes is not known, so none does until every
// reference of the name is given back.
struct NameReferences {
    std::map<FileIdentity, int> files;
    int givenBack = 0;  // while `files` holds more than one
};

std::mutex g_bitmapMutex;
// Keyed by the file opened, so that every name of one file shares one picture.
std::map<FileIdentity, Picture> g_pictures;
std::map<std::string, NameReferences> g_names;

// One more reference under `name` on the picture of `file`; null when that picture is not read yet.
KeloBitmap* Take(const std::string& name, const FileIdentity& file)
{
    const auto it = g_pictures.find(file);
    if (it == g_pictures.end())
        return nullptr;
    ++it->second.references;
    ++g_names[name].files[file];
    return it->second.bitmap.get();
}

// Gives back `count` references on the picture of `file`; the picture goes to `freed` with its last.
void Release(const FileIdentity& file, int count, std::vector<std::unique_ptr<KeloBitmap>>& freed)
{
    const auto it = g_pictures.find(file);
    if ((it->second.references -= count) > 0)
        return;
    freed.push_back(std::move(it->second.bitmap));
    g_pictures.erase(it);
}

// False (traced) when the header claims more pixels than the limit; nothing is decoded.
bool WithinPixelLimit(QImageReader& reader, const char* name)
{
    const QSize size = reader.size();
    if (size.isValid() && int64_t(size.width()) * size.height() > BITMAP_PIXEL_LIMIT) {
        TRACE("Bitmap %s refused: %dx%d pixels exceed the limit of %lld\n", name, size.width(), size.height(),
              static_cast<long long>(BITMAP_PIXEL_LIMIT));
        return false;
    }
    return true;
}

// Runs `use` with a reader over the plain file open on `fd`; false (traced) when it can not be
// read. The content says the format, whatever the name's suffix.
template <class Use>
bool WithPictureDescriptor(const char* name, const std::string& file, int fd, Use use)
{
    CPictureFile device(file);
    if (!device.OpenDescriptor(fd)) {
        TRACE("Bitmap %s can not be read: %s\n", name, device.errorString().toLocal8Bit().constData());
        return false;
    }
    QImageReader reader(&device);
    return use(reader);
}

// The plain file at `file` open for reading; none (traced) when it can not be opened.
UniqueFd OpenPicture(const char* name, const std::string& file)
{
    UniqueFd fd = OpenPlainFile(file.c_str());
    if (!fd.IsOpen())
        TRACE("Bitmap %s can not be read: %s\n", name, strerror(errno));
    return fd;
}

// The picture in the plain file open on `fd`; a null image (traced) when it can not be read.
QImage ReadImage(const char* name, const std::string& file, int fd)
{
    QImage image;
    WithPictureDescriptor(name, file, fd, [&](QImageReader& reader) {
        if (!WithinPixelLimit(reader, name))
            return false;
        // A header without a size is still held to the limit while decoding (4 bytes a pixel).
        reader.setAllocationLimit(int(BITMAP_PIXEL_LIMIT * 4 / (1024 * 1024)));
        image = reader.read();
        if (image.isNull())
            TRACE("Bitmap %s can not be read: %s\n", name, reader.errorString().toLocal8Bit().constData());
        return !image.isNull();
    });
    return image;
}

} // namespace

bool IsReadablePicture(const std::string& file)
{
    const UniqueFd fd = OpenPicture(file.c_str(), file);
    return fd.IsOpen() && WithPictureDescriptor(file.c_str(), file, fd.Get(), [&](QImageReader& reader) {
        if (!reader.canRead()) {
            TRACE("Bitmap %s can not be read: %s\n", file.c_str(), reader.errorString().toLocal8Bit().constData());
            return false;
        }
        return WithinPixelLimit(reader, file.c_str());
    });
}

QImage a_ReadPicture(const std::string& file)
{
    const UniqueFd fd = OpenPicture(file.c_str(), file);
    return fd.IsOpen() ? ReadImage(file.c_str(), file, fd.Get()) : QImage();
}

KeloBitmap* a_GetBitmap3(const char* path)
{
    if (!path || !*path) {
        TRACE("Bitmap without a name\n");
        return nullptr;
    }
    const std::string name = a_MakeFullPathName(nullptr, path);
    const UniqueFd fd = OpenPicture(path, name);
    if (!fd.IsOpen())
        return nullptr;
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0) {
        TRACE("Bitmap %s can not be read: %s\n", path, strerror(errno));
        return nullptr;
    }
    const FileIdentity file(status);
    {
        std::lock_guard<std::mutex> lock(g_bitmapMutex);
        if (KeloBitmap* shared = Take(name, file))
            return shared;
    }
    QImage image = ReadImage(path, name, fd.Get());  // outside the lock, from the file opened
    if (image.isNull())
        return nullptr;
    auto picture = std::make_unique<KeloBitmap>(std::move(image));
    std::lock_guard<std::mutex> lock(g_bitmapMutex);
    Picture& entry = g_pictures[file];
    if (!entry.bitmap)
        entry.bitmap = std::move(picture);  // else another caller read it meanwhile: share theirs
    return Take(name, file);
}

void a_UnregisterBitmap3(const char* path)
{
    if (!path || !*path)
        return;
    const std::string name = a_MakeFullPathName(nullptr, path);
    std::vector<std::unique_ptr<KeloBitmap>> freed;  // after the lock is let go
    std::lock_guard<std::mutex> lock(g_bitmapMutex);
    const auto it = g_names.find(name);
    if (it == g_names.end()) {
        TRACE("Bitmap %s is not registered\n", path);
        return;
    }
    NameReferences& references = it->second;
    if (references.files.size() == 1) {
        const auto only = references.files.begin();
        Release(only->first, 1, freed);
        if (--only->second == 0)
            g_names.erase(it);
        return;
    }
    int taken = 0;
    for (const auto& [file, count] : references.files)
        taken += count;
    if (++references.givenBack < taken)
        return;
    for (const auto& [file, count] : references.files)
        Release(file, count, freed);
    g_names.erase(it);
}
