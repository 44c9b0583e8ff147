// A library of its own that calls the operations of placed objects through their virtual table,
// as a plug-in that knows only the framework's headers does.
#include "CPlacedObject.h"

extern "C" __attribute__((visibility("default"))) void RunPlacedOperations(HOSTINFO* const* objects, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* object = static_cast<CPlacedObject*>(objects[i]);
        object->ShowPropertyDialog();
        object->OpenLink();
        object->EditCaption();
        object->Delete();
    }
}
