#pragma once
// The view's clipboard commands (copy, cut, paste, delete of the selected objects) and the files
// dropped on the view. Objects travel as their definition lines in plain text, moved so that
// the group's top left corner is (0, 0); a paste runs the lines at the paste point.

#include "CCmdUI.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>

class CPNView;

class CViewClipboard {
public:
    static constexpr POINT COMMAND_PASTE_POINT{20, 20};

    enum class DropKind { Picture, ProjectText, Ignored };

    explicit CViewClipboard(CPNView& view);
    CViewClipboard(const CViewClipboard&) = delete;
    CViewClipboard& operator=(const CViewClipboard&) = delete;

    // True when it ran the command.
    bool OnCommand(UINT id);
    // True when the command is one of the clipboard's (and its state is set).
    bool OnUpdateCommand(CCmdUI& ui, size_t selected) const;
    // The command a key press stands for, if any.
    static std::optional<UINT> CommandForKey(int key, Qt::KeyboardModifiers modifiers);

    // The selection's definition lines, the last selected first, as clipboard text; false (the
    // clipboard untouched) when nothing is selected or the lines can not be collected.
    bool OnEditCopy();
    void OnEditCut();
    void OnEditClear();
    // Runs the clipboard text with the insert point at `client` (view client coordinates).
    void PasteFromClipboard(QPoint client);
    static bool ClipboardHasText();

    // Files dropped at `client`, in the order of the drop.
    void OnDropFiles(const QStringList& paths, QPoint client, bool shift);
    // What a file name is by its extension: pictures in any case, project texts in lower case.
    static DropKind KindOf(const std::string& fileName);
    // Whether a dropped name may go into keyword text (as a bitmap object, or with `background`
    // as a layer background).
    static bool IsSafeDropName(const std::string& fileName, bool background);

private:
    void DropPicture(const std::string& path, const std::string& fileName, POINT insert, bool shift);
    void DropProjectText(const std::string& path, POINT insert);
    // A point of the client area as insert point.
    POINT InsertPoint(QPoint client) const;
    // The file copied into the project's "Bitmaps" folder unless one of its name is there; false
    // when neither is there afterwards.
    static bool CopyIntoBitmaps(const std::string& path, const std::string& fileName);
    void RunLine(const std::string& line, POINT insert);

    CPNView& m_view;
};
