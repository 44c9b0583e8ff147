#pragma once
// "Modify Functions & Connections": a modeless tool window over the root's object table. The
// tree shows every object that offers keywords, as groups and keywords; the list shows the
// objects that offer the keyword chosen in the tree. Keywords dragged from the tree and rows
// dragged from the list become function and connection lines of the control they are dropped on
// (or of the owner of a "Functions" / "Connections" window). Objects are reached only through
// their windows, and an item whose object has left the root's table is dropped before use.
// Window texts are QWidget::windowTitle.

#include "ParameterDialogRules.h"
#include "ParameterDialogSettings.h"
#include "basalt.h"

#include <QDialog>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CParameterDialog : public QDialog {
public:
    // Shows a new dialog over the root; it deletes itself when closed.
    static CParameterDialog* Open(HOSTINFO* root, const ParameterDialogSettings& settings = {});
    // Closes every open dialog over the root (its objects are about to go).
    static void CloseAll(HOSTINFO* root);
    static std::vector<CParameterDialog*> OpenDialogs();
    // Forgets the remembered rectangle and filter (tests).
    static void ForgetRemembered();

    explicit CParameterDialog(HOSTINFO* root, const ParameterDialogSettings& settings = {});
    ~CParameterDialog() override;

    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidget* List() const { return m_list; }
    QLineEdit* FilterEdit() const { return m_filter; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QRadioButton* ScopeButton(ParameterDialogRules::Scope scope) const;

    void FillTree();
    void FillList(bool selectionChanged);
    void OnItemExpanded(QTreeWidgetItem* item);
    // The structure switch is offered for groups and dotted keywords below an object item.
    bool OffersFunctionStructure(const QTreeWidgetItem* item) const;
    void OnFunctionStructure(QTreeWidgetItem* item);

    // Drags: a keyword item from the tree, the selected rows from the list. Ending one drops on
    // `target` (the window under the cursor); false when no such drag was under way.
    bool BeginTreeDrag(QTreeWidgetItem* item);
    bool EndTreeDrag(QWidget* target);
    bool BeginListDrag();
    bool EndListDrag(QWidget* target);
    // The cursor a drag of that kind shows over `target`.
    static Qt::CursorShape DropCursor(ParameterDialogRules::DropKind kind, QWidget* target);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ObjectRef {
        HOSTINFO* object = nullptr;
        std::string path;  // its key in the root's table
    };

    void BuildControls();
    void Connect();
    void Remember();
    void LayOut();
    ParameterDialogRules::KeywordFilter Filter() const;
    ParameterDialogRules::Scope CurrentScope() const;

    // The item's object when it is still in the root's table; otherwise the item's object item
    // (or the row) is dropped and the answer is null.
    HOSTINFO* LiveObject(QTreeWidgetItem* item);
    HOSTINFO* LiveRowObject(QTreeWidgetItem* row);
    bool IsInTable(const ObjectRef& ref) const;
    static ObjectRef RefOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* ObjectItemOf(QTreeWidgetItem* item);
    static std::string PathOf(const QTreeWidgetItem* item);        // below the object item
    static std::string AncestorsOf(const QTreeWidgetItem* item);   // from the object item on
    static std::string TextOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, int index, const std::string& text, bool group);

    void FlattenGroup(QTreeWidgetItem* item);
    void RegroupKeyword(QTreeWidgetItem* item);

    std::string SelectedKeyword() const;
    void DropKeyword(QWidget* target);
    void DropRows(QWidget* target);
    void AddFunction(QWidget* target, const std::string& keyword);
    void ShowDragCursor(ParameterDialogRules::DropKind kind, const QPoint& globalPos);
    void StartDragIfMoved(ParameterDialogRules::DropKind kind, QMouseEvent* event);

    const char* const* KeywordArrayOf(HOSTINFO* object) const;
    std::optional<KeywordList> KeywordsOf(HOSTINFO* object) const;

    HOSTINFO* m_root;
    ParameterDialogSettings m_settings;
    QLabel* m_filterLabel = nullptr;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QGroupBox* m_scopeBox = nullptr;
    QRadioButton* m_scopes[3] = {};
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_listDragSource = nullptr;
    std::unique_ptr<QLabel> m_treeDragImage;
    std::optional<QPoint> m_pressAt;
};
