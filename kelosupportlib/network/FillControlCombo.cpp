/*
 * Rebuilds a combo box with the controls of one window class that sit on the owner's root page,
 * each item carrying its object pointer, and reports whether the preselected object was among
 * them.
 */
#include "network/FillControlCombo.h"

#include "WindowFunctions.h"

#include <QComboBox>

namespace {

bool LiesOnPage(HWND window, HWND page)
{
    HWND parent = window ? GetParent(window) : nullptr;
    // A window counts when its parent or grandparent is the page; a null window, parent or page
    // does not count.
    return page && parent && (parent == page || GetParent(parent) == page);
}

}  // namespace

HOSTINFO* FillControlCombo(HWND combo, HOSTINFO* owner, const char* className, HOSTINFO* selected)
{
    auto* box = qobject_cast<QComboBox*>(combo);
    if (!box)
        return nullptr;
    box->clear();
    if (!owner || !owner->HasHostinfoTable() || !className)
        return nullptr;
    HOSTINFO* root = a_FindRootHostinfo(owner);
    HOSTINFO* listed = nullptr;
    for (auto* entry = owner->GetHostinfoTable()->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        if (!object || !object->m_hWnd || a_GetWindowClassName(object->m_hWnd) != className)
            continue;
        if (!root || !LiesOnPage(object->m_hWnd, root->m_hWnd))
            continue;
        box->addItem(a_AnsiToQString(object->GetName()), QVariant::fromValue(static_cast<void*>(object)));
        if (object == selected) {
            box->setCurrentIndex(box->count() - 1);
            listed = object;
        }
    }
    // Index -1 shows no item as chosen when the selection was not listed.
    if (!listed)
        box->setCurrentIndex(-1);
    return listed;
}
