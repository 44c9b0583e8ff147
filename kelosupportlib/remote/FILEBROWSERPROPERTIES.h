#pragma once
// The file browser: a list of the entries of its current folder (CFileBrowserFolder) in icon
// view, with a folder or an audio-file picture. A double click on a folder enters it, `open`
// hands every selected entry to the parent as a "doc*play=" line, and `showwinamp` shows or hides
// the outside media player's window, found by its title among the windows of every program on
// the display (CDesktopWindows: none are found outside X11).

#include "remote/CFileBrowserFolder.h"
#include "CSharedBitmap.h"
#include "CUserControl.h"

#include <memory>

class CDesktopWindows;
class CFileBrowserModel;
class QListView;

class FILEBROWSERPROPERTIES : public CUserControl {
public:
    static const Keywords KEYWORDS;
    static constexpr const char* PLAYER_TITLE = "VLC media player";

    FILEBROWSERPROPERTIES();
    ~FILEBROWSERPROPERTIES() override;

    void OnCreate(const CREATESTRUCT& cs) override;
    void PaintFace(QPainter& dc, const QSize& client) override;

    const CFileBrowserFolder& Folder() const { return m_folder; }
    QListView* ListView() const { return m_list; }
    // Selects or deselects the entry at `row`, as a click in the list does.
    void Select(int row, bool selected);
    // Enters the folder shown at `row` of the list, as a double click on it does.
    void Open(int row);

private:
    static const CONTROLKEYWORD s_keywords[];
    static BOOL DirRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control);
    static BOOL OpenRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control);
    static BOOL ShowWinampRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control);
    static BOOL SizeRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control);

    void FillList();
    // What `dir` reads: the current folder in the form the start folder was set.
    std::string CurrentDir() const;
    void PlaySelected();
    // The display's windows, reached at the first request that needs them.
    CDesktopWindows& Desktop();

    std::string m_dir;  // as set; a relative folder lies below the program folder
    CFileBrowserFolder m_folder;
    CSharedBitmap m_folderPicture;
    CSharedBitmap m_filePicture;
    QListView* m_list = nullptr;         // children of the control's window, which owns them
    CFileBrowserModel* m_model = nullptr;
    std::unique_ptr<CDesktopWindows> m_desktop;
};
