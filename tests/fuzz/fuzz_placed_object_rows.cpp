// The rows of the document's drawn objects, the bitmap and the textbox, as project lines and
// the console give them: every line goes to both objects, with the load code of a file and of
// a console line, then both write their lines as a save does. A picture lies in "Bitmaps".
#include "CBitmapObject.h"
#include "CTextboxObject.h"
#include "DocumentTestFixture.h"
#include "FuzzSupport.h"

#include <QImage>

#include <cstdio>

namespace {

void Save(HOSTINFO& object)
{
    std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
    for (UINT code : {0u, 1u})
        object.OnSave(code, reinterpret_cast<long>(file.get()));
}

std::vector<CPlacedObject*> Objects(CDocumentHost& root)
{
    std::vector<CPlacedObject*> objects;
    for (auto* entry = root.GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
        if (auto* object = dynamic_cast<CPlacedObject*>(entry->value))
            objects.push_back(object);
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static const bool picture = [] {
        QImage image(7, 3, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        return image.save(QString::fromStdString(fuzz::Folder().file("Bitmaps/pic.png")), "PNG");
    }();
    (void)picture;

    doctest::RecordingView view;
    CDocumentHost root;
    const std::pair<CPlacedObject*, const char*> made[] = {{new CBitmapObject(&view), "Bitmap_1"},
                                                           {new CTextboxObject(&view), "Textbox_1"}};
    for (const auto& [object, name] : made) {
        object->SetName(name);
        object->m_rcPosition = RECT{10, 20, 40, 60};
        a_AddHostinfo(&root, object);
    }
    // The objects are taken from the root's table for every line: a line may rename or delete one.
    const std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
    for (const std::string& line : lines) {
        if (!fuzz::StaysInProgramFolder(line))
            continue;
        for (UINT code : {1u, 0u})
            for (CPlacedObject* object : Objects(root))
                object->OnLoad(code, reinterpret_cast<long>(line.c_str()));
    }
    for (CPlacedObject* object : Objects(root)) {
        Save(*object);
        object->Delete();
    }
    fuzz::RunQueued();
    return 0;
}
