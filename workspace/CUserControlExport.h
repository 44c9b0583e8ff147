#pragma once
// Saving the view's selected group as a user control: the definition file and the background
// picture go to "User Controls" of the project's temporary folder (so they travel with the
// project) and are copied into a category folder of the program's user-control library.

#include "wintypes.h"

#include <string>
#include <vector>

class CPNView;
class HOSTINFO;

class CUserControlExport {
public:
    CUserControlExport(CPNView& view, HOSTINFO* root) : m_view(view), m_root(root) {}

    // True when an object of the selection is an inserted user control (a window of class
    // "PANEL"): such a group can not be saved.
    static bool HoldsUserControl(const std::vector<HOSTINFO*>& selection);

    // Saves the view's selection under `name` into the library's folder `category`; false
    // (after a message) when the picture, the definition file or the library copy failed.
    bool Save(const std::string& name, const std::string& category);

private:
    std::string WriteObjectLines(const std::vector<HOSTINFO*>& selection, UINT saveCode, RECT* windowed, RECT* drawn);
    bool SavePicture(const std::string& name, const RECT& panel);
    bool CopyIntoLibrary(const std::string& name, const std::string& category);

    CPNView& m_view;
    HOSTINFO* m_root;
};
