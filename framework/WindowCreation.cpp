/*
 * Shared steps for turning a definition into a window: trimming blanks for the parsers, checking
 * that a definition was given and that the caller is on the user-interface thread, finding a free
 * name in the root's table, and entering the new window's object there with its announcement.
 */
#include "WindowCreation.h"

#include <cctype>

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool CanCreateWindow(const char* what, const char* definition)
{
    if (!definition) {
        TRACE("%s: no definition\n", what);
        return false;
    }
    if (!a_IsUiThread()) {
        TRACE("%s: windows are created on the user-interface thread only: %s\n", what, definition);
        return false;
    }
    return true;
}

std::string FreeObjectName(const char* what, HOSTINFO* root, const std::string& wanted)
{
    std::string name = root ? a_MakeUniqueName(root, wanted.c_str()) : wanted;
    if (name.empty())
        TRACE("%s \"%s\": no free object name\n", what, wanted.c_str());
    return name;
}

bool EnterWindowObject(const char* what, HOSTINFO* root, HWND window, HOSTINFO* object, const std::string& name)
{
    if (object->GetName()[0] == '\0')
        object->SetName(name.c_str());
    // The object is already in the table under its name, as when its factory entered it itself:
    // nothing more is done, and no second announcement is made.
    if (!root || a_FindHostinfo(root, object->GetName()) == object)
        return true;
    a_InitializeHostinfo(window, object, root);
    if (!a_AddHostinfo(root, object)) {
        TRACE("%s \"%s\": the name %s can not be entered\n", what, name.c_str(), object->GetName());
        return false;
    }
    a_HostinfoCreated(root, object);
    return true;
}
