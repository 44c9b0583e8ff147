/*
 * Reads the layer number set from the root only when it is a CPNDoc; otherwise 0.
 */
#include "DocumentConsoleProject.h"

#include "CPNDoc.h"

uint32_t DocumentConsoleProject::LayerNumbers() const
{
    auto* doc = dynamic_cast<CPNDoc*>(m_root);
    return doc ? doc->GetLayerList().NumberSet() : 0;
}
