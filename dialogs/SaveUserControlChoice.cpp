#include "SaveUserControlChoice.h"

#include "CMessageBox.h"
#include "PlainFile.h"
#include "UserControlDefinition.h"
#include "basalt.h"

#include <array>

namespace saveusercontrol {

namespace {

constexpr std::array<Category, 6> CATEGORIES{{
    {1134, "Corvix", "Corvix User Controls"},
    {1135, "Ostra-A", "Ostra-A User Controls"},
    {1136, "Ostra-B", "Ostra-B User Controls"},
    {1137, "General Ostra", "Ostra General User Controls"},
    {1138, "Interfaces", "Interfaces User Controls"},
    {1139, "Miscellaneous", "Miscellaneous User Controls"},
}};

UINT s_lastCategory = 1139;  // the user-interface thread's, for the run only

// False when the file exists and the user keeps it. Only a plain file counts: what is not one is
// never written over, and its open would block on a pipe.
bool MayOverwrite(const std::string& fsPath, const std::string& name, const char* where)
{
    if (!OpenPlainFile(fsPath.c_str()).IsOpen())
        return true;
    const std::string question = name + " already exists in your " + where + "!\nDo want to overwrite it?";
    return a_MessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

std::span<const Category> Categories()
{
    return CATEGORIES;
}

UINT LastCategory()
{
    return s_lastCategory;
}

bool Accept(const std::string& name, UINT checked, std::string& folder)
{
    const std::string refusal = usercontrol::CheckName(name);
    if (!refusal.empty()) {
        a_MessageBox(refusal);
        return false;
    }
    folder.clear();
    for (const Category& category : CATEGORIES)
        if (category.id == checked) {
            folder = category.folder;
            s_lastCategory = category.id;
        }
    const std::string library = a_MakeFullPathName(nullptr, "\\User Controls");
    if (!folder.empty() && !MayOverwrite(library + "/" + folder + "/" + name + ".pn", name, "Kelo Environment"))
        return false;
    const std::string project = a_MakeFullTempPathName("\\User Controls");
    return MayOverwrite(project + "/" + name + ".pn", name, "Project Environment");
}

}  // namespace saveusercontrol
