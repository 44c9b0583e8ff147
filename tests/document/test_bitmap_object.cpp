// The bitmap object: a picture shown 1:1, its lines, and pictures it refuses.
#include "CBitmapObject.h"
#include "DocumentTestFixture.h"

#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QTableWidget>

#include <fstream>

namespace {

using doctest::PlacedObjectTest;

// The helpers build pictures with known pixels and files with raw bytes for the placed-object
// tests.
class BitmapObject : public PlacedObjectTest {
protected:
    // A picture whose pixels tell where they are: red = x, green = y.
    static QImage Gradient(int width, int height)
    {
        // Each channel is at most 255, so pixels stay distinct only up to 256 per side; pixel
        // 20,15 is QColor(20,15,0).
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelColor(x, y, QColor(x, y, 0));
        return image;
    }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        // Raw bytes go straight into Bitmaps, which allows files that no image writer would
        // produce.
        std::filesystem::create_directories(m_folder.file("Bitmaps"));
        std::ofstream(m_folder.file("Bitmaps/" + name), std::ios::binary) << bytes;
    }

    // The RECT becomes a vector so that a failed comparison prints all four edges.
    static std::vector<int> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
};

TEST_F(BitmapObject, TakesThePicturesSizeWhateverTheLineGave)
{
    // The rectangle given here is 1000 by 900 and is replaced once a picture is set.
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{5, 6, 1005, 906});
    EXPECT_EQ(bitmap.m_dwPlacedKind, 1u);
    const std::string name = Picture("tile.png", Gradient(40, 30));
    ASSERT_EQ(Line(bitmap, "bitmap=" + name), 1);
    // The top left corner stays at 5,6 and the 40x30 picture gives 5+40 = 45 and 6+30 = 36.
    EXPECT_EQ(Edges(bitmap.m_rcPosition), (std::vector<int>{5, 6, 45, 36}));
    EXPECT_EQ(bitmap.GetBitmapName(), name);

    // No picture: the rectangle stays and nothing is painted.
    ASSERT_EQ(Line(bitmap, "bitmap="), 1);
    // An empty picture name keeps the last rectangle and clears the name.
    EXPECT_EQ(Edges(bitmap.m_rcPosition), (std::vector<int>{5, 6, 45, 36}));
    EXPECT_EQ(bitmap.GetBitmapName(), "");
    QImage page(60, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        bitmap.Draw(dc, bitmap.m_rcPosition);
    }
    // The top left pixel stays white, so no picture was painted.
    EXPECT_EQ(page.pixelColor(5, 6), QColor(Qt::white));
}

TEST_F(BitmapObject, UnreadablePicturesChangeNothing)
{
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{0, 0, 0, 0});
    const std::string kept = Picture("kept.png", Gradient(8, 4));
    ASSERT_EQ(Line(bitmap, "bitmap=" + kept), 1);
    // The PNG signature comes first, but the rest is text, so decoding fails.
    WriteFile("corrupt.png", "\x89PNG\r\n\x1a\nthis is no picture at all");
    // The header claims a size that is over the limit, and this alone makes the file refused.
    WriteFile("huge.png", PngClaiming(30000, 30000));
    struct Case {
        const char* file;
        const char* trace;
    } cases[] = {
        {"Bitmaps\\missing.png", "can not be read"},
        {"Bitmaps\\corrupt.png", "can not be read"},
        {"Bitmaps\\huge.png", "30000x30000 pixels exceed the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_trace.clear();
        // The flag is cleared so the test can see that a refused line does not mark the object
        // modified.
        bitmap.m_bModified = 0;
        // A refused line returns 0 and traces both the reason and the whole line.
        EXPECT_EQ(Line(bitmap, std::string("bitmap=") + c.file), 0);
        EXPECT_TRUE(m_trace.contains(c.trace)) << ::testing::PrintToString(m_trace.lines());
        EXPECT_TRUE(m_trace.contains(std::string("Error reading line bitmap=") + c.file));
        EXPECT_EQ(bitmap.GetBitmapName(), kept);
        // The earlier 8x4 picture and its rectangle stay as they were.
        EXPECT_EQ(Edges(bitmap.m_rcPosition), (std::vector<int>{0, 0, 8, 4}));
        EXPECT_EQ(bitmap.m_bModified, 0);
    }
}

TEST_F(BitmapObject, ATiffPictureIsShown)
{
    QImage image = Gradient(20, 10);
    // The test fails with a clear message when Qt has no TIFF plug-in.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("tiff")) << "the TIFF image plug-in is missing";
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{0, 0, 0, 0});
    ASSERT_EQ(Line(bitmap, "bitmap=" + Picture("scan.tif", image, "tiff")), 1);
    EXPECT_EQ(Edges(bitmap.m_rcPosition), (std::vector<int>{0, 0, 20, 10}));
}

TEST_F(BitmapObject, DrawsThePartUnderTheArea1To1)
{
    // The empty rectangle at 10,20 becomes 10,20,60,60 once the 50x40 picture is set.
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{10, 20, 10, 20});
    ASSERT_EQ(Line(bitmap, "bitmap=" + Picture("tile.png", Gradient(50, 40))), 1);
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    const RECT part{30, 35, 60, 60};  // the picture's 20,15 .. 50,40
    {
        QPainter dc(&page);
        // The clip limits painting to the part, so pixels outside it must stay white.
        dc.setClipRect(QRect(30, 35, 30, 25));
        bitmap.Draw(dc, part);
    }
    // Page pixel 30,35 minus the origin 10,20 is picture pixel 20,15, and 59,59 is 49,39.
    EXPECT_EQ(page.pixelColor(30, 35), QColor(20, 15, 0));
    EXPECT_EQ(page.pixelColor(59, 59), QColor(49, 39, 0));
    EXPECT_EQ(page.pixelColor(29, 35), QColor(Qt::white));
}

TEST_F(BitmapObject, LayerLineIsExecutedButNeverSavedOrListed)
{
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{3, 4, 3, 4});
    const std::string name = Picture("tile.png", Gradient(8, 4));
    for (std::string line : {"bitmap=" + name, std::string("application=C:\\work\\plan.txt"), std::string("layer=0,5")})
        ASSERT_EQ(Line(bitmap, line), 1) << line;
    // layer=0,5 sets bit 0 and bit 5, which is 33.
    EXPECT_EQ(bitmap.m_dwLayers, 1u | (1u << 5));
    // The first line holds position, size and name; then each keyword follows with the object name
    // and a star, in alphabetical order, and layer is left out.
    EXPECT_EQ(Saved(bitmap), "bitmap=3,4,8x4,Bitmap_1\r\n"
                             "Bitmap_1*application=C:\\work\\plan.txt\r\n"
                             "Bitmap_1*bitmap=" + name + "\r\n");
    QTableWidget list;
    // The list gets one row for each saved keyword, with the keyword in column 0 and the value in
    // column 1.
    bitmap.OnSaveToListCtrl(0, reinterpret_cast<long>(static_cast<HWND>(&list)));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.item(0, 0)->text(), "application");
    EXPECT_EQ(list.item(1, 0)->text(), "bitmap");
    EXPECT_EQ(list.item(1, 1)->text().toStdString(), name);

    m_trace.clear();
    // An unknown keyword returns 0 and traces two messages.
    EXPECT_EQ(Line(bitmap, "caption=x"), 0);
    EXPECT_TRUE(m_trace.contains("Bitmap Keyword not found: caption"));
    EXPECT_TRUE(m_trace.contains("Not implemented caption=x"));

    std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
    // With 1 as its first argument OnSave writes nothing to the file.
    bitmap.OnSave(1, reinterpret_cast<long>(file.get()));
    EXPECT_EQ(ftell(file.get()), 0) << "only the main project text has lines of the object";
}

TEST_F(BitmapObject, APictureChangeRepaintsOnlyOnTheActiveLayer)
{
    CBitmapObject& bitmap = *Make<CBitmapObject>("Bitmap_1", RECT{10, 10, 110, 60});
    ASSERT_EQ(Line(bitmap, "layer=3"), 1);
    const std::string name = Picture("tile.png", Gradient(20, 30));
    // The object is on layer 3, so changing it while layer 0 is active repaints nothing.
    m_root.SetActiveLayer(0);
    ASSERT_EQ(Line(bitmap, "bitmap=" + name), 1);
    EXPECT_TRUE(m_view.rebuilt.empty());

    m_root.SetActiveLayer(3);
    // The first bitmap line shrank the rectangle to 10,10,30,40, so it is set back to give a wider
    // old rectangle.
    bitmap.m_rcPosition = RECT{10, 10, 110, 60};
    ASSERT_EQ(Line(bitmap, "bitmap=" + name), 1);
    ASSERT_EQ(m_view.rebuilt.size(), 1u);
    // The union of the old rectangle 10,10,110,60 and the new 10,10,30,40 is the old one.
    EXPECT_EQ(Edges(m_view.rebuilt[0]), (std::vector<int>{10, 10, 110, 60})) << "old and new rectangle";
    EXPECT_EQ(m_view.updated, (std::vector<HOSTINFO*>{&bitmap}));
}

TEST_F(BitmapObject, DeleteLeavesTheParentsTable)
{
    CBitmapObject* bitmap = Make<CBitmapObject>("Bitmap_1");
    ASSERT_EQ(Line(*bitmap, "bitmap=" + Picture("tile.png", Gradient(4, 4))), 1);
    // Until Delete the root finds the object by its name.
    ASSERT_EQ(a_FindHostinfo(&m_root, "Bitmap_1"), bitmap);
    bitmap->Delete();
    EXPECT_EQ(a_FindHostinfo(&m_root, "Bitmap_1"), nullptr);
    // The picture went with its last holder: a changed file is read anew.
    const std::string name = Picture("tile.png", Gradient(6, 2));
    // The file was rewritten at 6x2 under the same name, and the new object gets that size.
    CBitmapObject& next = *Make<CBitmapObject>("Bitmap_2", RECT{0, 0, 0, 0});
    ASSERT_EQ(Line(next, "bitmap=" + name), 1);
    EXPECT_EQ(Edges(next.m_rcPosition), (std::vector<int>{0, 0, 6, 2}));
}

// The framework's property dialog of a deleted object closes with it, so no edit reaches a freed object.
TEST_F(BitmapObject, DeleteClosesTheObjectsPropertyDialog)
{
    CBitmapObject* bitmap = Make<CBitmapObject>("Bitmap_1");
    // QPointer becomes null once the dialog widget is destroyed.
    QPointer<QWidget> dialog = a_PropertyDlg(0, &m_root, bitmap);
    ASSERT_FALSE(dialog.isNull());
    bitmap->Delete();
    EXPECT_TRUE(pumpUntil([&] {
        // Deferred deletions run only when they are dispatched, so each poll dispatches them
        // before it checks the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }));
}

}  // namespace
