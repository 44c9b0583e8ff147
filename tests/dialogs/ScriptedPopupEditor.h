#pragma once
// The popup editor scripted for tests.

#include "PopupEdit.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers the popup editor with a scripted text (or cancels) and records what it was shown.
class ScriptedPopupEditor {
public:
    ScriptedPopupEditor()
    {
        m_previous = a_SetPopupEditHandler([this](POPUPSTRUCT& popup) {
            shown.push_back(popup);
            if (whileOpen)
                whileOpen();
            if (!reply)
                return 0;
            std::snprintf(popup.szText, sizeof popup.szText, "%s", reply->c_str());
            return 1;
        });
    }
    ~ScriptedPopupEditor() { a_SetPopupEditHandler(std::move(m_previous)); }
    std::optional<std::string> reply;
    std::function<void()> whileOpen;  // what happens while the user types
    std::vector<POPUPSTRUCT> shown;

private:
    POPUPEDITHANDLER m_previous;
};
