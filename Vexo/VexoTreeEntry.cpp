/*
 * Enters a configuration window's object in the host tree below its parent and takes it out again.
 * LeaveVexoTree needs the flag EnterVexoTree returned, so that an object that was never entered,
 * including one with a null parent, is not removed.
 */
#include "VexoTreeEntry.h"

#include "basalt.h"

#include <QWidget>

bool EnterVexoTree(QWidget* window, HOSTINFO* object, HOSTINFO* parent, const std::string& name, uint32_t timerMs)
{
    object->SetName(name.c_str());
    window->setWindowTitle(a_AnsiToQString(name));
    a_InitializeHostinfo(window, object, parent);
    const bool entered = parent && a_AddHostinfo(parent, object);
    if (!entered)
        TRACE("Vexo: \"%s\" is not entered below its object\n", name.c_str());
    object->m_dwTimer = timerMs;
    return entered;
}

void LeaveVexoTree(HOSTINFO* object, HOSTINFO* parent, bool entered)
{
    a_CleanHostinfo(object);
    if (entered)
        a_RemoveHostinfo(parent, object);
}
