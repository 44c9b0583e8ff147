// Dragging the selected rows of a list: the framework tracks one drag at a time, shows the rows'
// texts in a small frameless window beside the cursor and holds the mouse for the list.

#include "basalt.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

constexpr QPoint IMAGE_OFFSET{12, 12};

struct ListDrag {
    QPointer<QWidget> list;
    std::unique_ptr<QLabel> image;
};

ListDrag& Drag()
{
    static ListDrag drag;
    return drag;
}

QString SelectedTexts(QAbstractItemView* view)
{
    QStringList texts;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        texts << index.data().toString();
    return texts.join('\n');
}

void EndDrag(ListDrag& drag)
{
    if (drag.list && QWidget::mouseGrabber() == drag.list)
        drag.list->releaseMouse();
    drag.image.reset();
    drag.list = nullptr;
}

}  // namespace

BOOL a_BeginDragList(HWND list)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (!view || !view->selectionModel() || !view->selectionModel()->hasSelection())
        return FALSE;
    ListDrag& drag = Drag();
    EndDrag(drag);
    drag.list = view;
    drag.image = std::make_unique<QLabel>(SelectedTexts(view), nullptr,
                                          Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    drag.image->adjustSize();
    drag.image->move(QCursor::pos() + IMAGE_OFFSET);
    drag.image->show();
    if (view->isVisible())
        view->grabMouse();
    return TRUE;
}

HWND a_DragMoveList(HWND list)
{
    ListDrag& drag = Drag();
    if (!list || drag.list != list || !drag.image)
        return nullptr;
    drag.image->move(QCursor::pos() + IMAGE_OFFSET);
    return drag.image.get();
}

BOOL a_EndDragList(HWND list)
{
    ListDrag& drag = Drag();
    if (!list || drag.list != list)
        return FALSE;
    EndDrag(drag);
    return TRUE;
}
