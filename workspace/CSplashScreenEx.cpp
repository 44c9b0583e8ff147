/*
 * Implements the self-deleting splash window. Create records the text, timeout and style and
 * reparents the widget as a frameless, on-top tool window with zero geometry. SetBitmap fixes the
 * size, computes the centred position for CSS_CENTERSCREEN and can cut a mask. Show places the
 * window, fades it in or shows it, and starts the timer. SetProgress lengthens the bar, and Hide
 * fades out or closes at once; WA_DeleteOnClose then deletes the object. Each paint draws the
 * version text onto a copy of the picture, then draws the caption and the bar.
 */
#include "CSplashScreenEx.h"

#include "FrameArtwork.h"
#include "RectConversion.h"
#include "basalt.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Fading needs a platform that shows window opacity.
bool PlatformCanFade()
{
    QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms are treated as unable to show opacity.
    return platform != "offscreen" && platform != "minimal";
}

QFont VersionFont()
{
    QFont font("Tahoma");
    font.setStyleHint(QFont::SansSerif);  // where Tahoma is missing
    font.setPointSize(7);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

}  // namespace

CSplashScreenEx::CSplashScreenEx()
    : m_canFade(PlatformCanFade()), m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    // close() deletes the object, so the pointer must not be used after Hide or after a fade-out
    // finishes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSplashScreenEx::~CSplashScreenEx() = default;

BOOL CSplashScreenEx::Create(QWidget* parent, const char* text, uint32_t timeout, uint32_t style)
{
    m_parent = parent;
    m_text = a_AnsiToQString(text ? text : "");
    m_timeout = timeout;
    m_style = style;
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window stays zero-sized until Show gives it the picture's geometry.
    setGeometry(0, 0, 0, 0);
    return TRUE;
}

BOOL CSplashScreenEx::SetBitmap(int id, int red, int green, int blue)
{
    QImage picture = LoadBitmapResource(id);
    if (picture.isNull()) {
        TRACE("Splash: no picture %d\n", id);
        return FALSE;
    }
    return SetBitmap(picture, red, green, blue);
}

BOOL CSplashScreenEx::SetBitmap(const QImage& picture, int red, int green, int blue)
{
    if (picture.isNull())
        return FALSE;
    m_bitmap = picture.convertToFormat(QImage::Format_RGB32);
    m_width = m_bitmap.width();
    m_height = m_bitmap.height();
    // The caption is laid out over the whole picture.
    m_textRect = QRect(0, 0, m_width, m_height);
    if (m_style & CSS_CENTERSCREEN) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = screen ? screen->availableGeometry() : QRect(0, 0, m_width, m_height);
        // Example: an available width of 1920 and a picture 400 wide give x = 760. Without
        // CSS_CENTERSCREEN, m_x and m_y stay 0.
        m_x = area.x() + (area.width() - m_width) / 2;
        m_y = area.y() + (area.height() - m_height) / 2;
    }
    // A single -1 component is enough to skip the mask.
    if (red != -1 && green != -1 && blue != -1) {
        // `& 0xFF` keeps each component in 0..255, so 256 becomes 0.
        m_region = CreateRegionFromBitmap(m_bitmap, QColor(red & 0xFF, green & 0xFF, blue & 0xFF));
        setMask(m_region);
        update();
    }
    return TRUE;
}

QRegion CSplashScreenEx::CreateRegionFromBitmap(const QImage& picture, QColor transparent)
{
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is dropped so that only RGB is compared.
    const QRgb cut = transparent.rgb() & 0xFFFFFF;
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            // Each row is scanned as alternating runs. For the row T T O O T (T transparent), x
            // skips to 2 and the run 2..3 adds QRect(2, y, 2, 1).
            while (x < image.width() && (row[x] & 0xFFFFFF) == cut)
                ++x;
            int x0 = x;
            while (x < image.width() && (row[x] & 0xFFFFFF) != cut)
                ++x;
            if (x > x0)
                region += QRect(x0, y, x - x0, 1);
        }
    }
    return region;
}

void CSplashScreenEx::Show()
{
    setGeometry(m_x, m_y, m_width, m_height);
    if ((m_style & CSS_FADEIN) && m_canFade)
        Fade(true);
    else
        show();
    if (m_timeout)
        m_timer.start(int(m_timeout), this);
}

void CSplashScreenEx::Fade(bool in)
{
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(FADE_MS);
    // A fade-out starts from the current opacity, so it can take over from a fade-in that is still
    // running.
    animation->setStartValue(in ? 0.0 : windowOpacity());
    animation->setEndValue(in ? 1.0 : 0.0);
    if (in) {
        // Opacity is set to 0 before show() so that the window does not flash at full opacity.
        setWindowOpacity(0.0);
        show();
    } else {
        // Closing when the fade ends also deletes the window.
        connect(animation, &QPropertyAnimation::finished, this, [this] { close(); });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CSplashScreenEx::timerEvent(QTimerEvent* event)
{
    // The timeout only ends the timer; the window stays until it is hidden.
    if (event->timerId() == m_timer.timerId())
        m_timer.stop();
}

void CSplashScreenEx::SetProgress(int percent)
{
    m_progress = uint8_t(std::clamp(percent, 0, 100));
    // The bar spans from x = 10 to 10 px short of the right edge. At width 400 and 50 %, right =
    // 10 + 380 * 50 / 100 = 200.
    int right = 10 + (width() - 20) * m_progress / 100;
    // The bar never shrinks: a lower percentage later on leaves it at its longest length.
    m_barRight = std::max(m_barRight, right);
    update();
}

RECT CSplashScreenEx::GetProgressBarRect() const
{
    // 0 % gives right = 10, which still counts as empty.
    if (m_barRight <= 10)
        return RECT{};
    return RECT{10, height() - 4, m_barRight, height() - 1};
}

QRect CSplashScreenEx::VersionTextRect() const
{
    // The rectangle starts 19 px above the bottom edge and reaches past it; top alignment places
    // the text there, 5 px in from the right.
    return QRect(0, height() - 19, width() - 5, 40);
}

void CSplashScreenEx::Hide()
{
    // Guards against repeated calls, for example during a fade-out when the object is about to
    // delete itself.
    if (m_hiding)
        return;
    m_hiding = true;
    m_timer.stop();
    // An invisible window is closed at once instead of being faded.
    if ((m_style & CSS_FADEOUT) && m_canFade && isVisible()) {
        Fade(false);
        return;
    }
    hide();
    close();
}

void CSplashScreenEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawWindow(painter);
}

void CSplashScreenEx::DrawWindow(QPainter& painter)
{
    if (m_bitmap.isNull())
        return;
    // The version text is drawn onto a copy, so m_bitmap stays unmarked and repeated paints do not
    // stack the text.
    QImage picture = m_bitmap;
    {
        QPainter onPicture(&picture);
        onPicture.setFont(VersionFont());
        onPicture.setPen(Qt::black);
        onPicture.drawText(VersionTextRect(), Qt::AlignRight | Qt::AlignTop, a_AnsiToQString(m_version));
    }
    painter.drawImage(0, 0, picture);
    if (!m_text.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_textColour);
        painter.drawText(m_textRect, m_textFormat, m_text);
    }
    RECT bar = GetProgressBarRect();
    // Before any progress, the empty rectangle draws nothing.
    if (bar.right > bar.left)
        painter.fillRect(ToQRect(bar), QColor(255, 255, 0));
}
