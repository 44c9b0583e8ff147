// Shared pictures, their unscaled drawing, and the shared fonts.

#include "KeloBitmap.h"
#include "ScopedStopCheck.h"
#include "TestSupport.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// While set, every descriptor's status shows one change time.
std::atomic<bool> g_sameChangeTime{false};

}  // namespace

// The C library's fstat, with the change time fixed while asked: exported, so that the
// libraries' calls come here too.
extern "C" __attribute__((visibility("default"))) int fstat(int fd, struct stat* status)
{
    using Fstat = int (*)(int, struct stat*);
    static const Fstat next = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
    const int result = next(fd, status);
    if (result == 0 && g_sameChangeTime)
        status->st_ctim = {1700000000, 0};
    return result;
}

namespace {

class BitmapRegistryTest : public ::testing::Test {
protected:
    void SavePicture(const std::string& relative, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(QString::fromStdString(folder.file(relative)), "PNG"));
    }

    TempProgramFolder folder;
    TraceCollector trace;
};

TEST_F(BitmapRegistryTest, OneFileIsSharedUnderEveryNameOfIt)
{
    SavePicture("Bitmaps/a.png", 5, 4);
    ASSERT_EQ(link(folder.file("Bitmaps/a.png").c_str(), folder.file("Bitmaps/hard.png").c_str()), 0);
    ASSERT_EQ(symlink("a.png", folder.file("Bitmaps/soft.png").c_str()), 0);
    KeloBitmap* first = a_GetBitmap3(".\\Bitmaps\\a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 5);
    EXPECT_EQ(first->GetHeight(), 4);
    // A path from the root is taken as it is written.
    const std::string names[] = {"\\BITMAPS\\A.PNG", "Bitmaps\\\\a.png", "Bitmaps\\..\\Bitmaps\\a.png",
                                 folder.file("Bitmaps") + "/./a.png", "/" + folder.file("Bitmaps//a.png"),
                                 "Bitmaps\\hard.png", "Bitmaps\\soft.png"};
    for (const std::string& name : names)
        EXPECT_EQ(a_GetBitmap3(name.c_str()), first) << name;
    for (const std::string& name : names)
        a_UnregisterBitmap3(name.c_str());
    a_UnregisterBitmap3(".\\Bitmaps\\a.png");
}

// The colour of a picture's top left pixel.
QRgb Colour(const KeloBitmap& bitmap)
{
    QImage canvas(1, 1, QImage::Format_RGB32);
    QPainter dc(&canvas);
    bitmap.Draw(dc, 0, 0);
    dc.end();
    return canvas.pixel(0, 0);
}

// A new file at a name is read anew, while those who hold the old picture keep it until each gave
// its reference back: a file written over (another size) or one renamed into its place (another
// file of the same size). The name gives its references back without saying which picture.
TEST_F(BitmapRegistryTest, ANewFileAtTheNameIsReadAnew)
{
    const std::string path = folder.file("Bitmaps/b.bmp");
    const auto saveAs = [&](const std::string& file, QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
    };
    struct Case {
        const char* how;
        QSize size;
        std::function<void(QSize)> replace;
    };
    const Case cases[] = {
        {"written over", QSize(7, 6), [&](QSize size) { saveAs(path, size, Qt::red); }},
        {"renamed over", QSize(5, 4),
         [&](QSize size) {
             saveAs(path + ".new", size, Qt::red);
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        saveAs(path, QSize(5, 4), Qt::green);
        KeloBitmap* old = a_GetBitmap3("Bitmaps\\b.bmp");
        ASSERT_NE(old, nullptr) << c.how;
        c.replace(c.size);
        KeloBitmap* fresh = a_GetBitmap3("Bitmaps\\b.bmp");
        ASSERT_NE(fresh, nullptr) << c.how;
        EXPECT_NE(fresh, old) << c.how;
        EXPECT_EQ(fresh->GetWidth(), c.size.width()) << c.how;
        EXPECT_EQ(Colour(*fresh), qRgb(255, 0, 0)) << c.how;
        EXPECT_EQ(a_GetBitmap3(".\\Bitmaps\\b.bmp"), fresh) << c.how;

        a_UnregisterBitmap3("Bitmaps\\b.bmp");
        a_UnregisterBitmap3(".\\Bitmaps\\b.bmp");
        EXPECT_EQ(Colour(*old), qRgb(0, 255, 0)) << c.how << ": both stay while one of the name's is held";
        EXPECT_EQ(Colour(*fresh), qRgb(255, 0, 0)) << c.how;
        a_UnregisterBitmap3("Bitmaps\\b.bmp");
        trace.clear();
        a_UnregisterBitmap3("Bitmaps\\b.bmp");
        EXPECT_TRUE(trace.contains("b.bmp is not registered")) << c.how;
    }
}

// Two files of one size and change time are two pictures: the file itself (device and inode) tells
// them apart. The file system's clock gives each write a time of its own, so the descriptors' status
// shows one change time while `g_sameChangeTime` is set.
TEST_F(BitmapRegistryTest, TwoFilesOfOneSizeAndChangeTimeAreTwoPictures)
{
    const auto save = [&](const std::string& relative, Qt::GlobalColor colour) {
        QImage image(5, 4, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(folder.file(relative)), "BMP"));
    };
    save("Bitmaps/green.bmp", Qt::green);
    save("Bitmaps/red.bmp", Qt::red);
    ASSERT_EQ(fs::file_size(folder.file("Bitmaps/green.bmp")), fs::file_size(folder.file("Bitmaps/red.bmp")));
    g_sameChangeTime = true;
    KeloBitmap* green = a_GetBitmap3("Bitmaps\\green.bmp");
    KeloBitmap* red = a_GetBitmap3("Bitmaps\\red.bmp");
    g_sameChangeTime = false;
    ASSERT_NE(green, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_NE(green, red);
    EXPECT_EQ(Colour(*green), qRgb(0, 255, 0));
    EXPECT_EQ(Colour(*red), qRgb(255, 0, 0));
    a_UnregisterBitmap3("Bitmaps\\green.bmp");
    a_UnregisterBitmap3("Bitmaps\\red.bmp");
}

TEST_F(BitmapRegistryTest, MissingOrBrokenPictureGivesNullAndATrace)
{
    folder.write("Bitmaps/broken.png", "\x89PNG\r\n\x1a\nnot really");
    folder.write("Bitmaps/text.bmp", "just text");
    for (const char* name : {"Bitmaps\\none.png", "Bitmaps\\broken.png", "Bitmaps\\text.bmp", ""}) {
        trace.clear();
        EXPECT_EQ(a_GetBitmap3(name), nullptr) << name;
        EXPECT_FALSE(trace.lines().empty()) << name;
    }
}

TEST_F(BitmapRegistryTest, OversizedPictureIsRefusedFromItsHeader)
{
    folder.write("Bitmaps/huge.png", PngClaiming(30000, 30000));
    EXPECT_EQ(a_GetBitmap3("Bitmaps\\huge.png"), nullptr);
    EXPECT_TRUE(trace.contains("huge.png refused: 30000x30000")) << ::testing::PrintToString(trace.lines());
    EXPECT_FALSE(trace.contains("can not be read"));
}

// A 3x2 picture with a colour of its own in every pixel.
QImage Pattern()
{
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 100 * y + 20, 7));
    return image;
}

QImage Canvas()
{
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// The pattern's pixels from `source` on in `where`, one for one, and white everywhere else.
void ExpectOnlyCopied(const QImage& canvas, const QRect& where, QPoint source)
{
    const QPoint shift = source - where.topLeft();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb expected = where.contains(x, y) ? Pattern().pixel(QPoint(x, y) + shift) : qRgb(255, 255, 255);
            EXPECT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
        }
}

// The decoder reads through the bounded loop: the program's stop ends the reading of a picture,
// which then counts as one that can not be read, and a seek back reads on after the end.
TEST_F(BitmapRegistryTest, TheStopEndsTheReadingOfAPicture)
{
    SavePicture("Bitmaps/c.png", 300, 200);
    {
        const ScopedStopCheck stop(0);
        EXPECT_EQ(a_GetBitmap3("Bitmaps\\c.png"), nullptr);
    }
    EXPECT_TRUE(trace.contains("c.png stopped: the program ends"));
    KeloBitmap* read = a_GetBitmap3("Bitmaps\\c.png");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetWidth(), 300);
    a_UnregisterBitmap3("Bitmaps\\c.png");
}

TEST(KeloBitmapDraw, AtAPointEveryPixelLandsOnePixelOff)
{
    const KeloBitmap bitmap(Pattern());
    QImage canvas = Canvas();
    {
        QPainter dc(&canvas);
        bitmap.Draw(dc, 4, 5);
    }
    ExpectOnlyCopied(canvas, QRect(4, 5, 3, 2), QPoint(0, 0));
}

TEST(KeloBitmapDraw, PartToRectangleOfItsSizeIsUnscaled)
{
    const KeloBitmap bitmap(Pattern());
    QImage canvas = Canvas();
    {
        QPainter dc(&canvas);
        bitmap.Draw(dc, RECT{6, 1, 8, 3}, RECT{1, 0, 3, 2});
    }
    ExpectOnlyCopied(canvas, QRect(6, 1, 2, 2), QPoint(1, 0));
}

TEST(Fonts, DescriptionsRoundTripAndShareOneFont)
{
    struct Case {
        const char* given;
        const char* described;
    } cases[] = {
        {"Arial,12", "Arial,12"},
        {"Arial,12,bold", "Arial,12,bold"},
        {"Times New Roman,8,italic", "Times New Roman,8,italic"},
        {"Courier New,10,bold,italic", "Courier New,10,bold,italic"},
        {" Arial , 12 , BOLD ", "Arial,12,bold"},
    };
    for (const Case& c : cases) {
        HFONT font = a_GetFont(c.given);
        ASSERT_NE(font, nullptr) << c.given;
        EXPECT_EQ(a_GetFontString(font), c.described) << c.given;
        EXPECT_EQ(a_GetFont(a_GetFontString(font).c_str()), font) << c.given;
    }
    EXPECT_EQ(a_GetFont("Arial,12,bold")->pointSize(), 12);
    EXPECT_TRUE(a_GetFont("Arial,12,bold")->bold());
    EXPECT_EQ(a_GetFontString(nullptr), "");
}

TEST(Fonts, DescriptionWithoutFaceOrSizeGivesNullAndATrace)
{
    TraceCollector trace;
    for (const char* bad : {"", "Arial", "Arial,", "Arial,big", ",12", "Arial,0", "Arial,12pt", "Arial,99999"}) {
        trace.clear();
        EXPECT_EQ(a_GetFont(bad), nullptr) << bad;
        EXPECT_FALSE(trace.lines().empty()) << bad;
    }
}

TEST(Brushes, FieldBrushIsLightYellowAndUnknownNumbersAreNull)
{
    ASSERT_NE(a_GetObject(1), nullptr);
    EXPECT_EQ(a_GetObject(1)->color(), QColor(255, 255, 206));
    EXPECT_NE(a_GetObject(2), nullptr);
    EXPECT_NE(a_GetObject(3), nullptr);
    EXPECT_EQ(a_GetObject(0), nullptr);
    EXPECT_EQ(a_GetObject(4), nullptr);
}

}  // namespace
