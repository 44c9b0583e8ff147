// Commands of the root: users, layers, macros, the online state, deferral files, programs
// of the system and the tool windows of other parts.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "RequestValues.h"
#include "basalt.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace keywords {

BOOL Exit(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL Layer(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    return value && doc && doc->GetLayerList().ApplyLine(value) ? 1 : 0;
}

BOOL Logout(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL Macro(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    int number = 0;
    if (!value || !ParseDecimal(value, number))
        return 0;
    if (CPNDoc* doc = DocumentOf(root))
        PushMacro(&doc->GetSchedulerContext(), number, MACRO_FROM_KEYWORD);
    else
        PushMacro(number, MACRO_FROM_KEYWORD);
    return 1;
}

BOOL NeverShowAgain(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET) {
        snprintf(text, REQUEST_TEXT_SIZE, "%u", root->GetNeverShowAgain());
        return 1;
    }
    if (request->dwOperation != REQ_SET || (text[0] != '0' && text[0] != '1'))
        return 0;
    root->SetNeverShowAgain(text[0] == '1' ? 1 : 0);
    return 1;
}

BOOL Online(REQUESTITEM* request, CDocumentHost* root)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, int(root->IsOnline()));
        return text ? WriteText(text, root->IsOnline() ? "1" : "0") : 0;
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    if (number) {
        root->SetOnline(*number != 0);
        return 1;
    }
    if (!text || (strcmp(text, "1") != 0 && strcmp(text, "0") != 0))
        return 0;
    root->SetOnline(text[0] == '1');
    return 1;
}

BOOL ParameterDlg(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL Password(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    CPNDoc* doc = DocumentOf(root);
    if (!value || !doc)
        return 0;
    doc->GetUserTable().ApplyLine(value);
    return 1;
}

BOOL Play(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

BOOL RuntimeObject(REQUESTITEM* request, CDocumentHost* root)
{
    const char* name = SetTextOf(request);
    if (!name)
        return 0;
    if (!*name)
        return 1;
    if (!CDocumentHost::IsDeferralName(name)) {
        EDITTRACE(root->m_hTraceWnd, "runtimeobject: name refused: %s", name);
        return 0;
    }
    const std::string path = CDocumentHost::DeferralFilePath(name);
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "wb"), &fclose);
    if (!file) {
        EDITTRACE(root->m_hTraceWnd, "runtimeobject: can not create %s", path.c_str());
        return 0;
    }
    return 1;
}

BOOL ShowInterpreterDialog(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }
BOOL Update(REQUESTITEM* request, CDocumentHost* root) { return NotImplemented(request, root); }

}  // namespace keywords
