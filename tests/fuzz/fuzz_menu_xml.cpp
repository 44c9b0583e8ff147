// A menu file of the object bar (Menu\*.xml, hand-edited or brought with an installation), read
// twice into one model, as a second file with the same types and groups is merged into the
// first; then the model is walked as the bar draws it.
#include "CObjectBarModel.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const std::string relative = "Menu/fuzz.xml";
    fuzz::Folder().write(relative, fuzz::Text(data, size));
    CObjectBarModel model;
    if (model.ReadMenuFile(fuzz::Folder().file(relative)))
        model.ReadMenuFile(fuzz::Folder().file(relative));
    size_t items = 0;
    for (const CObjectBarTab& tab : model.GetTabs())
        for (const CObjectBarGroup& group : tab.groups)
            items += group.items.size();
    (void)items;
    return 0;
}
