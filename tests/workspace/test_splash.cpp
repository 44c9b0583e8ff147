// The splash window: its shape, the progress bar, the version text and its life from Create to
// Hide.
#include "CSplashScreenEx.h"
#include "CommandIds.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The progress bar is expected in exactly this colour; the pixel checks compare against it with
// equality, so any blending or other shade fails them.
const QRgb kYellow = qRgb(255, 255, 0);

// A picture of the given size whose one-pixel border is magenta.
QImage BorderedPicture(int width, int height, QColor inside = QColor(40, 80, 160))
{
    // The image has no alpha channel, so only the magenta colour key given to SetBitmap and
    // CreateRegionFromBitmap decides what is transparent.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    // Painting the inside after the magenta fill leaves a one-pixel frame; for 20x10 the inside
    // covers x 1..18 and y 1..8.
    QPainter(&image).fillRect(1, 1, width - 2, height - 2, inside);
    return image;
}

// Made on the heap as the application does; deleted by Hide.
QPointer<CSplashScreenEx> MakeSplash(const QImage& picture, uint32_t timeout = 0, uint32_t style = 15)
{
    // EXPECT rather than ASSERT lets the helper still return the pointer, so the calling test goes
    // on and can clean up after a failed Create or SetBitmap.
    auto* splash = new CSplashScreenEx;
    EXPECT_TRUE(splash->Create(nullptr, nullptr, timeout, style));
    EXPECT_TRUE(splash->SetBitmap(picture, 255, 0, 255));
    return splash;
}

void HideAndDelete(QPointer<CSplashScreenEx>& splash)
{
    if (!splash)
        return;
    splash->Hide();
    // Flushing deferred-delete events makes the deletion that Hide schedules happen now, so the
    // QPointer is null when this returns, as the lifecycle tests check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(Splash, TransparentColourIsCutAway)
{
    QImage picture = BorderedPicture(20, 10);
    QRegion region = CSplashScreenEx::CreateRegionFromBitmap(picture, QColor(255, 0, 255));
    // The 20x10 picture minus its frame leaves the 18x8 rectangle starting at (1,1).
    EXPECT_EQ(region.boundingRect(), QRect(1, 1, 18, 8));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(19, 5)));
    EXPECT_TRUE(region.contains(QPoint(1, 1)));
    EXPECT_TRUE(region.contains(QPoint(18, 8)));

    // A hole in a row splits it.
    picture.setPixel(10, 5, qRgb(255, 0, 255));
    // Row 5 now splits into two runs, x 1..9 and x 11..18, with the hole between them.
    region = CSplashScreenEx::CreateRegionFromBitmap(picture, QColor(255, 0, 255));
    EXPECT_FALSE(region.contains(QPoint(10, 5)));
    EXPECT_TRUE(region.contains(QPoint(9, 5)));
    EXPECT_TRUE(region.contains(QPoint(11, 5)));

    // An all-transparent picture leaves nothing.
    EXPECT_TRUE(CSplashScreenEx::CreateRegionFromBitmap(BorderedPicture(4, 4, QColor(255, 0, 255)),
                                                        QColor(255, 0, 255)).isEmpty());
}

TEST(Splash, ProgressBarGrowsAndNeverShrinks)
{
    QPointer<CSplashScreenEx> splash = MakeSplash(BorderedPicture(620, 194));
    splash->Show();
    struct Step {
        int percent;
        int right;  // exclusive
    };
    // With a 10-pixel margin on each side of the 620-pixel picture, each percent adds 6 pixels:
    // 30% gives 10 + 180 = 190. After 100% the right edge stays at 610 for 60 and 90.
    const Step steps[] = {{10, 70}, {30, 190}, {50, 310}, {70, 430}, {100, 610}, {60, 610}, {90, 610}};
    for (const Step& step : steps) {
        splash->SetProgress(step.percent);
        RECT bar = splash->GetProgressBarRect();
        EXPECT_EQ(bar.left, 10);
        EXPECT_EQ(bar.right, step.right) << step.percent;
        EXPECT_EQ(bar.top, 190);
        EXPECT_EQ(bar.bottom, 193);
        QImage shot = splash->grab().toImage();
        // Right is exclusive, so its last pixel is yellow and the pixel at right is not.
        EXPECT_EQ(shot.pixel(step.right - 1, 191), kYellow) << step.percent;
        EXPECT_NE(shot.pixel(step.right, 191), kYellow) << step.percent;
        EXPECT_NE(shot.pixel(20, 193), kYellow);  // the bottom row stays free
    }
    // The stored value follows the last call, even though the drawn bar kept its 100% width.
    EXPECT_EQ(splash->GetProgress(), 90);
    splash->SetProgress(250);  // out of range is held to 100
    EXPECT_EQ(splash->GetProgress(), 100);
    HideAndDelete(splash);
}

TEST(Splash, VersionTextSitsInTheLowerRightCorner)
{
    QPointer<CSplashScreenEx> splash = MakeSplash(BorderedPicture(620, 194, Qt::white));
    splash->SetVersionText("V 3.1.0");
    splash->Show();
    // The box ends 5 pixels short of the 620-pixel width and reaches below the 194-pixel picture.
    EXPECT_EQ(splash->VersionTextRect(), QRect(0, 175, 615, 40));
    QImage shot = splash->grab().toImage();
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) >= 128)
                continue;
            // Dark pixels count as inside only in the lower right, x 500..614 and y from 175. The
            // one-pixel frame is left out of the outside count, so only marks on the white
            // interior decide it.
            if (x >= 500 && x < 615 && y >= 175)
                ++darkInside;
            else if (x > 0 && x < 619 && y > 0 && y < 193)
                ++darkOutside;
        }
    EXPECT_GT(darkInside, 0);
    EXPECT_EQ(darkOutside, 0);
    HideAndDelete(splash);
}

TEST(Splash, LifeFromCreateToHide)
{
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    // A timeout of 50 ms starts the timer that the test later waits out.
    ASSERT_TRUE(splash->Create(nullptr, "", 50, 15));
    // A failed SetBitmap must leave the window at size 0x0, not half set up.
    EXPECT_FALSE(splash->SetBitmap(9999, 255, 0, 255));  // no such picture
    EXPECT_EQ(splash->size(), QSize(0, 0));
    ASSERT_TRUE(splash->SetBitmap(IDB_SPLASH, 255, 0, 255));
    splash->Show();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(620, 194));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash->mask().contains(QPoint(0, 0)));  // the picture's corner is cut away
    EXPECT_TRUE(splash->mask().contains(QPoint(310, 97)));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // The window is centred in the available area: a 1920x1080 area at the origin gives
        // ((1920-620)/2, (1080-194)/2) = (650, 443).
        EXPECT_EQ(splash->GetPosition(), QPoint(area.x() + (area.width() - 620) / 2, area.y() + (area.height() - 194) / 2));
    }
    // The timeout ends only its timer; the window stays.
    EXPECT_TRUE(splash->IsTimeoutRunning());
    // The timer stops itself without hiding the window.
    EXPECT_TRUE(pumpUntil([&] { return !splash->IsTimeoutRunning(); }));
    EXPECT_TRUE(splash->isVisible());

    HideAndDelete(splash);
    EXPECT_TRUE(splash.isNull());
}

TEST(Splash, WithoutCentringItStaysAtTheOrigin)
{
    // CSS_FADEIN alone has no centring, so the window keeps position (0,0).
    QPointer<CSplashScreenEx> splash = MakeSplash(BorderedPicture(40, 20), 0, CSplashScreenEx::CSS_FADEIN);
    EXPECT_EQ(splash->GetPosition(), QPoint(0, 0));
    splash->Show();
    EXPECT_FALSE(splash->IsTimeoutRunning());  // timeout 0: no timer
    HideAndDelete(splash);
    EXPECT_TRUE(splash.isNull());
}
