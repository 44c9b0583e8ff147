// Rows the root lists but never saves: facts about the machine, the project and the program,
// and the current user and layer.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "../platform/CMessageBox.h"
#include "basalt.h"

#include <cstdio>
#include <string>

namespace keywords {

namespace {

struct VersionNumber {
    int major = 0, minor = 0, build = 0;
    bool operator>(const VersionNumber& other) const
    {
        if (major != other.major)
            return major > other.major;
        if (minor != other.minor)
            return minor > other.minor;
        return build > other.build;
    }
};

// "V %d.%d.%d"; what does not parse counts as 0.0.0.
VersionNumber ParseVersion(const char* text)
{
    VersionNumber version;
    if (sscanf(text, "V %d.%d.%d", &version.major, &version.minor, &version.build) != 3)
        version = VersionNumber{};
    return version;
}

}  // namespace

BOOL BoardTemp(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL ChangeCurrentUser(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL ChangeLayer(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL ComputerName(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL DialogLayers(REQUESTITEM* request, CDocumentHost* root)
{
    return YesNoFlag(request, root->GetDialogLayers(), [root](bool on) { root->SetDialogLayers(on); });
}

BOOL DiskSpace(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL DocumentName(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL DocumentPath(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL UpdatePort(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL UserName(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL Version(REQUESTITEM* request, CDocumentHost*)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    const std::string& program = CPNDoc::GetProgramVersionText();
    if (request->dwOperation == REQ_GET)
        return WriteText(text, program.c_str());
    if (request->dwOperation != REQ_SET)
        return 0;
    if (program.empty()) {
        TRACE("version %s not compared: the program's version is not known\n", text);
        return 1;
    }
    if (ParseVersion(text) > ParseVersion(program.c_str()))
        a_MessageBox(std::string("You are opening a document which has been created\nwith a newer Version of Kelo-Net (") +
                         text + ").\nAvoid this, if you are not familiar with Kelo-Net!",
                     MB_OK | MB_ICONEXCLAMATION, "Kelo-Net");
    return 1;
}

BOOL Watchdog(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
