/*
 * Builds the two tool bars and the tray icon from the drawn artwork and routes their clicks to
 * callbacks the caller passes in. Each tool bar loads a normal and a hot strip, cuts one slot per
 * button with ImageFromStrip and pairs them as the Normal and Active pixmaps of one icon.
 * Triggering an action passes its command id to the sink. The tray icon turns clicks into
 * mouse-message codes for the notify callback.
 */
#include "FrameHelpers.h"

#include "CommandIds.h"
#include "FrameArtwork.h"
#include "basalt.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QToolBar>

namespace {

struct ToolButton {
    UINT id;  // 0 = separator
    // A slot index into the strip, not a pixel offset.
    int image;
    const char* text;
};

constexpr ToolButton kToolBar1[] = {
    {ID_FILE_NEW, 0, "New"},     {ID_FILE_OPEN, 1, "Open"}, {ID_FILE_RELOAD, 2, "Reload"},
    {ID_FILE_SAVE, 3, "Save"},   {0, 0, nullptr},           {ID_FILE_PRINT, 9, "Print"},
    {0, 0, nullptr},             {ID_APP_ABOUT, 11, "About"},
};

constexpr ToolButton kToolBar2[] = {
    {ID_WORKING_ONLINE, 0, "Online"},
    {ID_WORKING_OFFLINE, 1, "Offline"},
};

QIcon ButtonIcon(const QImage& normal, const QImage& hot, int index, int width)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ImageFromStrip(normal, index, width)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(ImageFromStrip(hot, index, width)), QIcon::Active);
    return icon;
}

QAction* AddButton(QToolBar& bar, const ToolButton& button, const QImage& normal, const QImage& hot, int width,
                   const COMMANDSINK& sink)
{
    if (!button.id) {
        bar.addSeparator();
        return nullptr;
    }
    QAction* action = bar.addAction(ButtonIcon(normal, hot, button.image, width), button.text);
    // The command id also rides in the action's data, so it can be read back from the action.
    action->setData(button.id);
    action->setToolTip(button.text);
    // The lambda captures the sink by value; an empty sink makes the button do nothing.
    QObject::connect(action, &QAction::triggered, &bar, [sink, id = button.id] {
        if (sink)
            sink(id);
    });
    return action;
}

void SetUpBar(QToolBar& bar, int imageSize, int minWidth, int maxWidth)
{
    bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar.setIconSize(QSize(imageSize, imageSize));
    bar.setMovable(false);
    bar.setStyleSheet(QString("QToolButton { min-width: %1px; max-width: %2px; }").arg(minWidth).arg(maxWidth));
}

}  // namespace

// Example: index 9 at width 16 copies columns 144 to 159 over the strip's full height. Each pixel
// whose colour bits are exactly magenta becomes 0, fully transparent, whatever its alpha was.
QImage ImageFromStrip(const QImage& strip, int index, int width)
{
    QImage image = strip.copy(index * width, 0, width, strip.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                row[x] = 0;
    }
    return image;
}

void CreateToolBar1(QToolBar& bar, const COMMANDSINK& sink)
{
    QImage normal = LoadBitmapResource(IDB_TOOLBAR1);
    QImage hot = LoadBitmapResource(IDB_TOOLBAR1_HOT);
    // If either strip is missing, the bar is left empty and unstyled.
    if (normal.isNull() || hot.isNull()) {
        TRACE("Failed to create toolbar\n");
        return;
    }
    SetUpBar(bar, 16, 50, 150);
    for (const ToolButton& button : kToolBar1)
        AddButton(bar, button, normal, hot, 16, sink);
}

void CreateToolBar2(QToolBar& bar, const COMMANDSINK& sink)
{
    QImage normal = LoadBitmapResource(IDB_TOOLBAR2);
    QImage hot = LoadBitmapResource(IDB_TOOLBAR2_HOT);
    if (normal.isNull() || hot.isNull()) {
        TRACE("Failed to create toolbar\n");
        return;
    }
    SetUpBar(bar, 17, 75, 150);
    auto* group = new QActionGroup(&bar);  // owned by the bar
    group->setExclusive(true);
    for (const ToolButton& button : kToolBar2) {
        // kToolBar2 must hold no separator, since AddButton returns null for one and the action is
        // used at once.
        QAction* action = AddButton(bar, button, normal, hot, 17, sink);
        action->setCheckable(true);
        group->addAction(action);
        // In the exclusive group, Offline starts checked and Online unchecked.
        action->setChecked(button.id == ID_WORKING_OFFLINE);
    }
}

std::unique_ptr<QSystemTrayIcon> AddTrayIcon(QWidget* window, UINT id, TRAYNOTIFY notify)
{
    // Without a system tray nothing is created and the caller gets null.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    auto icon = std::make_unique<QSystemTrayIcon>(LoadIconResource(IDI_TRAY, 16));
    icon->setToolTip("Kelo");
    QObject::connect(icon.get(), &QSystemTrayIcon::activated, window,
                     [notify, id](QSystemTrayIcon::ActivationReason reason) {
                         if (!notify)
                             return;
                         // Only a single click and the context request are passed on; double and
                         // middle clicks are dropped.
                         if (reason == QSystemTrayIcon::Trigger)
                             notify(id, WM_LBUTTONDOWN);
                         else if (reason == QSystemTrayIcon::Context)
                             notify(id, WM_RBUTTONDOWN);
                     });
    icon->show();
    return icon;
}

BOOL RemoveTrayIcon(std::unique_ptr<QSystemTrayIcon>& icon)
{
    // Returns FALSE when there is no icon; otherwise the icon is hidden before it is destroyed,
    // and the pointer is left null.
    if (!icon)
        return FALSE;
    icon->hide();
    icon.reset();
    return TRUE;
}
