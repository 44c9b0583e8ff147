#pragma once
// The start-up window: borderless, on top, shaped like its picture (the transparent colour cut
// away), faded in and out where the platform can, with the program's version in its lower right
// corner and a thin progress bar along its bottom edge. Made on the heap; it deletes itself when
// hidden.

#include "wintypes.h"

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <string>

class CSplashScreenEx : public QWidget {
public:
    enum Style : uint32_t { CSS_FADEIN = 1, CSS_FADEOUT = 2, CSS_SHADOW = 4, CSS_CENTERSCREEN = 8 };
    static constexpr uint32_t DEFAULT_TIMEOUT = 2000;
    static constexpr int FADE_MS = 400;

    CSplashScreenEx();
    ~CSplashScreenEx() override;

    BOOL Create(QWidget* parent, const char* text, uint32_t timeout = DEFAULT_TIMEOUT, uint32_t style = 15);
    // A picture by resource number; -1 in any colour component: no transparent colour.
    BOOL SetBitmap(int id, int red, int green, int blue);
    BOOL SetBitmap(const QImage& picture, int red, int green, int blue);
    void Show();
    void SetProgress(int percent);
    // Hides and destroys the window; the object is deleted with it.
    void Hide();
    void SetVersionText(const std::string& version) { m_version = version; }

    // The picture's pixels that are not of the transparent colour, row by row.
    static QRegion CreateRegionFromBitmap(const QImage& picture, QColor transparent);
    // The bar as drawn so far (right and bottom exclusive); empty before the first progress.
    RECT GetProgressBarRect() const;
    int GetProgress() const { return m_progress; }
    bool IsTimeoutRunning() const { return m_timer.isActive(); }
    bool CanFade() const { return m_canFade; }
    QPoint GetPosition() const { return QPoint(m_x, m_y); }
    // The rectangle the version text is laid out in.
    QRect VersionTextRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void DrawWindow(QPainter& painter);
    void Fade(bool in);

    bool m_canFade;
    QWidget* m_parent = nullptr;
    QImage m_bitmap;
    QFont m_font;
    QRegion m_region;
    uint32_t m_style = 0;
    uint32_t m_timeout = DEFAULT_TIMEOUT;
    QString m_text;
    QRect m_textRect;
    int m_textFormat = Qt::AlignCenter | Qt::TextWordWrap;
    QColor m_textColour = Qt::black;
    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    uint8_t m_progress = 0;
    int m_barRight = 0;  // right edge of the longest bar drawn; 0 = none
    std::string m_version;
    QBasicTimer m_timer;
    bool m_hiding = false;
};
