#pragma once
// A frame without windows for running the document headless: it answers every question with
// "nothing" and ignores what it is told. Fakes derive from it and override what they record.

#include "CDocumentFrame.h"

class NullDocumentFrame : public CDocumentFrame {
public:
    HWND GetFrameWindow() override { return nullptr; }
    KeloMenu GetMainMenu() override { return nullptr; }
    void OnOnlineChanged(bool) override {}
    void OnProjectStarting() override {}
    void SetStatusText(const char*) override {}
    bool IsToolBarVisible() const override { return false; }
    void ShowToolBar(bool) override {}
    bool IsFullScreen() const override { return false; }
    int GetLogViewHeight() const override { return 0; }
    void SetLogViewHeight(int) override {}
    CEventLogger* GetEventLogger() override { return nullptr; }
    CBoardLibrary* GetBoardLibrary() const override { return nullptr; }
    void SaveSettings() override {}
    void OnRootDestroyed() override {}
};
