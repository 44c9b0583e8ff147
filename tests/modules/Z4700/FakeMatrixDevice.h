#pragma once
// A matrix device of class "Z4700" for the tests: it takes wall stations on its CAN bus as the
// probe's answers say, keeps its parameters as texts and records what reaches it. A project
// sets its answers with lines too: "status=<address>:<word>" and "refuse=<address>".

#include "Z4700Probe.h"
#include "basalt.h"

#include <QWidget>

class FakeMatrixDevice : public QWidget, public CObjectWindow, public HOSTINFO {
public:
    explicit FakeMatrixDevice(const CREATESTRUCT& cs);
    ~FakeMatrixDevice() override;

    static HWND Create(const CREATESTRUCT& cs);
    static Z4700Probe& Probe();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    long OnMessage(UINT code, long request) override;
    long OnLoad(UINT code, long line) override;

private:
    LRESULT OnStation(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ReadConfiguration(LPARAM lParam);
    // The probe's entries for this device, found again only after a rename: a page of stations
    // asks the device ten times a second each. The probe's maps keep their entries in place.
    Z4700Answers& Answers();
    Z4700Parameters& Parameters();
    void FindEntries();
    LRESULT PanelKeywords();

    std::vector<std::string> m_panelKeywords;  // the texts of the last answer
    std::vector<const char*> m_panelArray;     // ... as the null-ended array handed out
    std::string m_entriesName;                 // the name the entries below were found for
    Z4700Answers* m_answers = nullptr;
    Z4700Parameters* m_parameters = nullptr;
};
