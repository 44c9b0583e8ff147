// The shared pictures: one KeloBitmap per file, counted by the objects that hold it.

#include "CPictureFile.h"
#include "KeloBitmap.h"
#include "PictureReader.h"
#include "PlainFile.h"
#include "basalt.h"

#include <QImageReader>
#include <QString>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Entry {
    std::unique_ptr<KeloBitmap> bitmap;
    int references = 0;
};

std::mutex g_bitmapMutex;
// Keyed by the file the name maps to, so that every spelling of one file shares one picture.
std::map<std::string, Entry> g_bitmaps;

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

// Runs `use` with a reader over the opened plain file; false (traced) when the file can not be
// opened. The content says the format, whatever the name's suffix.
template <class Use>
bool WithPictureFile(const char* name, const std::string& file, Use use)
{
    const UniqueFd fd = OpenPlainFile(file.c_str());
    CPictureFile device(file);
    if (!fd.IsOpen() || !device.OpenDescriptor(fd.Get())) {
        TRACE("Bitmap %s can not be read: %s\n", name, strerror(errno));
        return false;
    }
    QImageReader reader(&device);
    return use(reader);
}

QImage ReadImage(const char* name, const std::string& file)
{
    QImage image;
    WithPictureFile(name, file, [&](QImageReader& reader) {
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

std::unique_ptr<KeloBitmap> ReadPicture(const char* name, const std::string& file)
{
    QImage image = ReadImage(name, file);
    return image.isNull() ? nullptr : std::make_unique<KeloBitmap>(std::move(image));
}

} // namespace

bool IsReadablePicture(const std::string& file)
{
    return WithPictureFile(file.c_str(), file, [&](QImageReader& reader) {
        if (!reader.canRead()) {
            TRACE("Bitmap %s can not be read: %s\n", file.c_str(), reader.errorString().toLocal8Bit().constData());
            return false;
        }
        return WithinPixelLimit(reader, file.c_str());
    });
}

QImage a_ReadPicture(const std::string& file)
{
    return ReadImage(file.c_str(), file);
}

KeloBitmap* a_GetBitmap3(const char* path)
{
    if (!path || !*path) {
        TRACE("Bitmap without a name\n");
        return nullptr;
    }
    const std::string file = a_MakeFullPathName(nullptr, path);
    {
        std::lock_guard<std::mutex> lock(g_bitmapMutex);
        auto it = g_bitmaps.find(file);
        if (it != g_bitmaps.end()) {
            ++it->second.references;
            return it->second.bitmap.get();
        }
    }
    std::unique_ptr<KeloBitmap> picture = ReadPicture(path, file);  // decoded outside the lock
    if (!picture)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_bitmapMutex);
    Entry& entry = g_bitmaps[file];
    if (!entry.bitmap)
        entry.bitmap = std::move(picture);  // else another caller read it meanwhile: share theirs
    ++entry.references;
    return entry.bitmap.get();
}

void a_UnregisterBitmap3(const char* path)
{
    if (!path || !*path)
        return;
    const std::string file = a_MakeFullPathName(nullptr, path);
    std::unique_ptr<KeloBitmap> last;  // freed after the lock is let go
    std::lock_guard<std::mutex> lock(g_bitmapMutex);
    auto it = g_bitmaps.find(file);
    if (it == g_bitmaps.end()) {
        TRACE("Bitmap %s is not registered\n", path);
        return;
    }
    if (--it->second.references == 0) {
        last = std::move(it->second.bitmap);
        g_bitmaps.erase(it);
    }
}
