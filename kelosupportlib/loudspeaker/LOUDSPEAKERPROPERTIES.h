#pragma once
// The loudspeaker preset button: it keeps the name of a speaker file and, when "Apply" is chosen
// from its context menu, sends that name with ",1" to the "Speaker" parameter of every connected
// object. It shows its bitmap, or a light blue face without one.

#include "CUserControl.h"

class __attribute__((visibility("default"))) LOUDSPEAKERPROPERTIES : public CUserControl {
public:
    // The context menu's command that applies the preset.
    static constexpr UINT ID_APPLY = 1;
    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;

    LOUDSPEAKERPROPERTIES();
    LOUDSPEAKERPROPERTIES(const LOUDSPEAKERPROPERTIES& other) = default;
    LOUDSPEAKERPROPERTIES& operator=(const LOUDSPEAKERPROPERTIES& other) = default;
    ~LOUDSPEAKERPROPERTIES() override = default;

    long OnTimer(UINT code, long param) override;

    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLeftButtonUp() override {}
    bool OnPropertyClick() override { return false; }
    void PaintFace(QPainter& dc, const QSize& client) override;
    void Drop(const QDropEvent* drop) override;

    // Sends the preset to the connected objects.
    void Apply();

private:
    static BOOL SpeakerFileRow(REQUESTITEM* request, LOUDSPEAKERPROPERTIES* control);
    static const CONTROLKEYWORD s_keywords[];

    uint32_t m_lastTick = 0;
    std::string m_speakerFile;
};
