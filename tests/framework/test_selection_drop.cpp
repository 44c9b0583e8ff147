// The edit mark a selected control draws over itself, and a picture dropped on a control.
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The canvas is larger than any frame tested, so pixels drawn outside the frame show up as
// non-white.
QImage WhiteCanvas()
{
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// The pixels of the canvas that are not white.
std::vector<QPoint> Marked(const QImage& canvas)
{
    std::vector<QPoint> marked;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                marked.emplace_back(x, y);
    return marked;
}

// Exactly the one-pixel border of `frame` is red.
void ExpectFrame(const QImage& canvas, const QRect& frame)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool border = frame.contains(x, y) && (x == frame.left() || x == frame.right() ||
                                                         y == frame.top() || y == frame.bottom());
            // Border pixels must be pure red, and every other pixel must stay white.
            EXPECT_EQ(canvas.pixel(x, y), border ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

TEST(DrawSelection, FramesTheClientAreaOnlyWhileTheEditMarkIsSet)
{
    HOSTINFO object;
    // With its top-left corner at 0,0, the frame covers x 0 to 9 and y 0 to 7; the page offset of
    // 100,200 is not applied.
    object.m_rcPosition = RECT{100, 200, 110, 208};  // 10 x 8 on the page; drawn at 0,0 of the control

    QImage unmarked = WhiteCanvas();
    {
        QPainter dc(&unmarked);
        // m_nEditMark starts unset here, so nothing may be drawn.
        a_DrawSelection(&object, dc);
    }
    EXPECT_TRUE(Marked(unmarked).empty());

    object.m_nEditMark = 1;
    QImage marked = WhiteCanvas();
    {
        QPainter dc(&marked);
        dc.setPen(Qt::blue);  // the control's own pen must not colour the mark, nor the mark change it
        a_DrawSelection(&object, dc);
        // The frame comes out red while the pen is still blue afterwards. a_DrawSelection
        // therefore draws with its own pen and puts the caller's pen back.
        EXPECT_EQ(dc.pen().color(), QColor(Qt::blue));
    }
    ExpectFrame(marked, QRect(0, 0, 10, 8));
}

TEST(DrawSelection, AControlWithAWindowIsFramedAtItsWindowsSize)
{
    QWidget window;
    window.resize(12, 6);
    HOSTINFO object;
    object.m_hWnd = &window;
    // The window's size (12 x 6) decides the frame, not this 30 x 30 rectangle.
    object.m_rcPosition = RECT{0, 0, 30, 30};  // a stale rectangle does not count
    object.m_nEditMark = 1;
    QImage canvas = WhiteCanvas();
    {
        QPainter dc(&canvas);
        a_DrawSelection(&object, dc);
    }
    ExpectFrame(canvas, QRect(0, 0, 12, 6));
}

// Takes every line; refuses them all when told to.
class LineRecorder : public HOSTINFO {
public:
    // Records every line and its code. It answers 0 when refuse is set, and 1 otherwise.
    long OnLoad(UINT code, long line) override
    {
        lines.emplace_back(reinterpret_cast<const char*>(line));
        codes.push_back(code);
        return refuse ? 0 : 1;
    }
    std::vector<std::string> lines;
    std::vector<UINT> codes;
    bool refuse = false;
};

class DropBitmap : public ::testing::Test {
protected:
    // Writes a small green PNG at the given path and returns that path.
    std::string SavePng(const std::string& file)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        return file;
    }

    // Each file becomes a local-file URL, the way a file drop arrives.
    static std::unique_ptr<QMimeData> Drop(const std::vector<std::string>& files)
    {
        auto drop = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& file : files)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(file)));
        drop->setUrls(urls);
        return drop;
    }

    TempProgramFolder folder;
    TraceCollector trace;
    LineRecorder object;
};

TEST_F(DropBitmap, PictureBelowTheProgramFolderIsNamedRelativeToIt)
{
    const std::string png = SavePng(folder.file("Bitmaps/knob.png"));
    EXPECT_TRUE(a_DropBitmap(&object, Drop({png}).get()));
    // A picture below the program folder is named as ".\\" plus its relative path, with
    // backslashes. The line is run with code 0.
    EXPECT_EQ(object.lines, std::vector<std::string>{"bitmap=.\\Bitmaps\\knob.png"});
    EXPECT_EQ(object.codes, std::vector<UINT>{0});
}

TEST_F(DropBitmap, PictureElsewhereKeepsItsAbsolutePath)
{
    TempProgramFolder elsewhere;  // a second folder, which is no longer the program folder
    const std::string outside = elsewhere.file("Bitmaps/far.png");
    SavePng(outside);
    // Creating elsewhere made it the program folder, as its comment says; this sets the program
    // folder back to folder, so outside really lies outside it.
    a_SetProgramFolder(folder.path());
    EXPECT_TRUE(a_DropBitmap(&object, Drop({outside}).get()));
    // A picture outside the program folder is passed on with its full path, as it was dropped.
    EXPECT_EQ(object.lines, std::vector<std::string>{"bitmap=" + outside});
}

TEST_F(DropBitmap, FilesThePictureReaderRefusesAreSkippedWithATrace)
{
    // Each refused file fails for a different reason: text, text named .png, a file written by
    // PngClaiming, a missing file, a folder, and a script.
    folder.write("Bitmaps/notes.txt", "just text");
    folder.write("Bitmaps/text.png", "just text, named like a picture");
    folder.write("Bitmaps/huge.png", PngClaiming(30000, 30000));
    folder.write("run.sh", "#!/bin/sh\ntouch ran\n");
    const std::vector<std::string> refused = {folder.file("Bitmaps/notes.txt"), folder.file("Bitmaps/text.png"),
                                              folder.file("Bitmaps/huge.png"), folder.file("Bitmaps/none.png"),
                                              folder.file("Bitmaps"), folder.file("run.sh")};
    for (const std::string& file : refused) {
        trace.clear();
        EXPECT_FALSE(a_DropBitmap(&object, Drop({file}).get())) << file;
        EXPECT_FALSE(trace.lines().empty()) << file;
    }
    EXPECT_TRUE(object.lines.empty());
    // No "ran" file shows that the dropped script was never executed.
    EXPECT_FALSE(std::filesystem::exists(folder.file("ran")));

    // Among several files the first picture counts.
    const std::string png = SavePng(folder.file("Bitmaps/second.png"));
    // The first two files are refused and the third is taken, so exactly one line is run.
    EXPECT_TRUE(a_DropBitmap(&object, Drop({refused[0], refused[2], png}).get()));
    EXPECT_EQ(object.lines, std::vector<std::string>{"bitmap=.\\Bitmaps\\second.png"});
}

TEST_F(DropBitmap, NothingUsableOrARefusedLineAnswersFalse)
{
    QMimeData text;
    // Plain text is not used as a line, even when it looks like one.
    text.setText("bitmap=evil.png");
    auto remote = std::make_unique<QMimeData>();
    // A URL that is not a local file is not used.
    remote->setUrls({QUrl("http://example.invalid/a.png")});
    EXPECT_FALSE(a_DropBitmap(&object, &text));
    EXPECT_FALSE(a_DropBitmap(&object, remote.get()));
    EXPECT_FALSE(a_DropBitmap(&object, nullptr));
    EXPECT_TRUE(object.lines.empty());

    const std::string png = SavePng(folder.file("Bitmaps/taken.png"));
    object.refuse = true;
    trace.clear();
    // The line is still offered once, but the object's refusal makes the drop answer false, with a
    // trace that names the line.
    EXPECT_FALSE(a_DropBitmap(&object, Drop({png}).get()));
    EXPECT_EQ(object.lines.size(), 1u);
    EXPECT_TRUE(trace.contains("refused the line bitmap=.\\Bitmaps\\taken.png")) << ::testing::PrintToString(trace.lines());
}

} // namespace
