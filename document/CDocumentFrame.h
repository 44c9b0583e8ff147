#pragma once
// What the document tells the main frame, and asks of it. The main frame implements it and
// registers itself with the root object it shows; the document never reaches the frame
// otherwise.

#include "CTextFileWindow.h"
#include "KeloMenu.h"
#include "wintypes.h"

#include <cstdio>
#include <memory>

class CBoardLibrary;
class CEventLogger;

class CDocumentFrame {
public:
    virtual ~CDocumentFrame() = default;

    // The frame's window: commands are posted to it; a template shown as the user interface hides it.
    virtual HWND GetFrameWindow() = 0;
    // The main menu, where lines insert and remove menu items.
    virtual KeloMenu GetMainMenu() = 0;
    // The online state changed (the tool bar's online button follows it).
    virtual void OnOnlineChanged(bool online) = 0;
    // A new or opened project is about to replace the current one: the log pane is emptied.
    virtual void OnProjectStarting() = 0;
    // A message in the status bar's first pane.
    virtual void SetStatusText(const char* text) = 0;
    // The progress display over the first pane: a label and a bar at `percent` (0 to 100). The
    // first call shows it, later ones move it; HideProgress removes it and the pane's message
    // shows again. The document calls it at most once per percent.
    virtual void SetProgress(const char* label, int percent)
    {
        (void)label;
        (void)percent;
    }
    virtual void HideProgress() {}

    virtual bool IsToolBarVisible() const = 0;
    virtual void ShowToolBar(bool visible) = 0;
    virtual bool IsFullScreen() const = 0;

    // A shown "Errors" window with the text of `file`, following it; null when the frame makes none.
    virtual std::unique_ptr<CTextFileWindow> CreateTextFileWindow(FILE* file)
    {
        (void)file;
        return nullptr;
    }

    // The log pane under the view, in pixels.
    virtual int GetLogViewHeight() const = 0;
    virtual void SetLogViewHeight(int height) = 0;

    // The frame's logger and embedded-board library, and writing the settings they keep.
    virtual CEventLogger* GetEventLogger() = 0;
    virtual CBoardLibrary* GetBoardLibrary() const = 0;
    virtual void SaveSettings() = 0;

    // The root object is going away: the frame forgets it.
    virtual void OnRootDestroyed() = 0;
};
