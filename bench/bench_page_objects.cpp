// Figures of a page of drawn objects: 1,000 textboxes and 100 pictures made from their lines and
// painted for the first time (time to the painted client area, and the peak memory it took), the
// whole page composed again, and the client area repainted. Beside them, in the same run, a bare
// painter loop that reads the same pictures and draws the same texts (same fonts, word wrap) and
// pictures into an image of the page's size; the goal is within 2x of that loop.
#include "BenchSupport.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TEXTBOXES = 1000;
constexpr int PICTURES = 100;
constexpr int ROUNDS = 5;
const char* const FONT_TEXT = "DejaVu Sans,10";

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct TextItem {
    QPoint at;
    QString caption;
};

struct PictureItem {
    QPoint at;
    std::string file;
};

// 20 columns of textboxes with two wrapped lines each, and a 10 by 10 grid of 64x48 pictures.
struct PageContent {
    std::vector<TextItem> texts;
    std::vector<PictureItem> pictures;

    explicit PageContent(const std::string& folder)
    {
        for (int i = 0; i < TEXTBOXES; ++i)
            texts.push_back({QPoint((i % 20) * 100 + 4, (i / 20) * 40 + 4),
                             QString("Channel %1\tgain\nzone %2").arg(i).arg(i % 7)});
        for (int i = 0; i < PICTURES; ++i) {
            const std::string file = folder + "/Bitmaps/bench" + std::to_string(i) + ".png";
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
            picture.save(QString::fromStdString(file));
            pictures.push_back({QPoint((i % 10) * 200 + 20, (i / 10) * 200 + 60), file});
        }
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        char line[512];
        for (const TextItem& text : texts) {
            std::string caption = text.caption.toStdString();
            for (size_t at; (at = caption.find_first_of("\n\t")) != std::string::npos;)
                caption.replace(at, 1, caption[at] == '\n' ? "\\n" : "\\t");
            snprintf(line, sizeof line, "textbox=0 %d,%d,1x1 0 \"%s\" %s", text.at.x(), text.at.y(), caption.c_str(),
                     FONT_TEXT);
            lines.push_back(line);
        }
        for (const PictureItem& picture : pictures) {
            snprintf(line, sizeof line, "bitmap=0 %d,%d,1x1,%s", picture.at.x(), picture.at.y(), picture.file.c_str());
            lines.push_back(line);
        }
        return lines;
    }
};

// What the page does, without objects: read the pictures, then draw the background colour, the
// texts and the pictures into an image of the page's size.
double BareLoop(const PageContent& content, QSize pageSize, bool readPictures, std::vector<QImage>& pictures)
{
    const auto start = Clock::now();
    if (readPictures) {
        pictures.clear();
        for (const PictureItem& picture : content.pictures)
            pictures.emplace_back(QString::fromStdString(picture.file));
    }
    QImage page(pageSize, QImage::Format_RGB32);
    QPainter dc(&page);
    dc.fillRect(page.rect(), QColor(0xc0, 0xc0, 0xc0));
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QFontMetrics metrics(font);
    dc.setFont(font);
    dc.setPen(Qt::black);
    for (const TextItem& text : content.texts) {
        const QRect extent = metrics.boundingRect(QRect(0, 0, 4096, 4096), flags, text.caption);
        dc.drawText(QRect(text.at, extent.size()), flags, text.caption);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        dc.drawImage(content.pictures[i].at, pictures[i]);
    dc.end();
    return Ms(start);
}

using Page = UpdatedPage;

// As a project opens: no layer shown while its lines are read, then the saved one, shown until
// the client area is painted. `made` is the time the lines took.
double OpenPage(Page& page, const std::vector<std::string>& lines, double& made)
{
    const auto start = Clock::now();
    page.layers.SelectLayer(-1, false);
    page.root.SetLoadCode(1);
    for (const std::string& line : lines)
        page.root.LoadLine(line.c_str());
    page.root.SetLoadCode(0);
    made = Ms(start);
    page.layers.SelectLayer(0, false);
    page.view->ShowActiveLayer();
    QCoreApplication::processEvents();
    const QImage shown = page.scroller->viewport()->grab().toImage();
    return shown.isNull() ? 0 : Ms(start);
}

void Print(const char* what, double ms, double bound)
{
    printf("%-58s %9.1f ms   bare loop %8.1f ms   ratio %5.2f (goal <= 2.00)%s\n", what, ms, bound, ms / bound,
           ms / bound <= 2.0 ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    const std::string folder = QDir::tempPath().toStdString() + "/kelonet-bench-page-objects";
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder + "/Bitmaps"));
    a_SetProgramFolder(folder.c_str());
    const PageContent content(folder);
    const std::vector<std::string> lines = content.Lines();

    std::vector<QImage> pictures;
    BareLoop(content, QSize(16, 16), true, pictures);  // the font and the files ready for both

    // First in the process: what the user waits for when the program opens the project.
    long peakBefore = 0, peakAfter = 0;
    double made = 0;
    QSize pageSize;
    double cold = 0;
    {
        Page page;
        pageSize = page.view->GetPageSize();
        peakBefore = PeakKiB();
        cold = OpenPage(page, lines, made);
        peakAfter = PeakKiB();
    }
    double bareOpen = 0, bareDraw = 0, warm = 0, compose = 0, client = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        bareOpen += BareLoop(content, pageSize, true, pictures);
        bareDraw += BareLoop(content, pageSize, false, pictures);
        Page page;  // the last one's pictures were let go with it: read again, as the bare loop does
        double lineMs = 0;
        warm += OpenPage(page, lines, lineMs);
        auto at = Clock::now();
        page.view->RebuildBackground(nullptr);
        QCoreApplication::processEvents();
        compose += Ms(at);
        at = Clock::now();
        const QImage again = page.scroller->viewport()->grab().toImage();
        client += Ms(at);
    }
    bareOpen /= ROUNDS;
    bareDraw /= ROUNDS;
    warm /= ROUNDS;
    compose /= ROUNDS;
    client /= ROUNDS;

    printf("page %dx%d, client 1280x1024: %d textboxes, %d pictures; %d lines made into objects in %.1f ms\n",
           pageSize.width(), pageSize.height(), TEXTBOXES, PICTURES, int(lines.size()), made);
    Print("open and first paint, first in the process", cold, bareOpen);
    Print("open and first paint (lines, objects, page, client area)", warm, bareOpen);
    Print("whole page composed again (every object drawn)", compose, bareDraw);
    Print("client area repaint (from the composed page)", client, bareDraw);
    printf("peak memory of the first open: %+ld KiB (VmHWM %ld -> %ld KiB)\n", peakAfter - peakBefore, peakBefore,
           peakAfter);
    QDir(QString::fromStdString(folder)).removeRecursively();
    return 0;
}
