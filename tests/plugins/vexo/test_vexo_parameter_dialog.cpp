// The wall-panel module's functions-and-connections dialog over a page with fake matrix devices:
// only "Z4700" windows that answer the panel keyword query are listed, and a drag onto the
// configuration page's connections list sends the page its function and connection lines.
#include "ModuleParameterDialogs.h"
#include "VexoKeywordQuery.h"
#include "WallStationPage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <vector>

using ParameterDialogRules::Scope;

namespace {

// A window that answers the panel keyword query, of whatever class it is given.
class KeywordWindow : public QWidget, public CObjectWindow {
public:
    explicit KeywordWindow(QWidget* parent) : QWidget(parent), CObjectWindow(this) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        return message == WM_APP_PANELKEYWORDS ? reinterpret_cast<LRESULT>(KEYWORDS) : 0;
    }
    static constexpr const char* KEYWORDS[] = {"Preset", nullptr};
};

// Records the lines sent to it, as the configuration page does for its lists.
class LineRecorder : public QWidget, public CObjectWindow {
public:
    LineRecorder() : CObjectWindow(this) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != WM_APP_LINE)
            return 0;
        lines.emplace_back(a_LineText(lParam));
        return 1;
    }
    std::vector<std::string> lines;
};

class VexoParameterDialog : public WallStationPage {
protected:
    void SetUp() override
    {
        WallStationPage::SetUp();
        dialogs.emplace();
        ASSERT_TRUE(dialogs->Found());
        dialogs->forget();
        AddDevice("Z1");
        AddDevice("Z2");
        AddDevice("Silent");
        probe->answers["Silent"].panelKeywords.clear();
        AddStation("Vexo_1", 1, "Z1");
        // An object of another class that would answer the query.
        other = std::make_unique<KeywordWindow>(rootWindow.get());
        a_SetWindowClassName(other.get(), "Z4800");
        otherObject.SetName("Other");
        otherObject.m_hWnd = other.get();
        otherObject.m_pParent = &root;
        ASSERT_TRUE(a_AddHostinfo(&root, &otherObject));
    }
    void TearDown() override
    {
        if (dialogs && dialogs->Found())
            dialogs->closeAll(Object("Vexo_1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        a_RemoveHostinfo(&root, &otherObject);
        other.reset();
        WallStationPage::TearDown();
    }

    static std::string TopTexts(QTreeWidget* tree)
    {
        std::string texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts += (i ? " " : "") + tree->topLevelItem(i)->text(0).toStdString();
        return texts;
    }
    static std::string Texts(QTreeWidgetItem* item)
    {
        std::string texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts += (i ? " " : "") + item->child(i)->text(0).toStdString();
        return texts;
    }
    // The item at the path of texts from the top, each level expanded on the way.
    static QTreeWidgetItem* Item(CParameterDialog& dialog, const std::vector<std::string>& path)
    {
        QTreeWidgetItem* item = nullptr;
        for (const std::string& text : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = item ? item->childCount() : dialog.Tree()->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* child = item ? item->child(i) : dialog.Tree()->topLevelItem(i);
                if (child->text(0).toStdString() == text)
                    next = child;
            }
            if (!next)
                return nullptr;
            next->setExpanded(true);
            item = next;
        }
        return item;
    }

    CParameterDialog* Open() { return dialogs->openFor(Object("Vexo_1")); }
    QRadioButton* ScopeButton(CParameterDialog* dialog, Scope scope) { return dialogs->scope(dialog, scope); }

    std::optional<ModuleParameterDialogs> dialogs;
    std::unique_ptr<KeywordWindow> other;
    TestObject otherObject{"Other"};
};

TEST_F(VexoParameterDialog, ListsOnlyMatrixDevicesThatOfferPanelKeywords)
{
    CParameterDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Vexo: Modify Functions & Connections");
    EXPECT_EQ(dialog->List()->objectName(), "1001");
    EXPECT_EQ(TopTexts(dialog->Tree()), "Z1 Z2") << "not the silent device, the station or the other class";
    EXPECT_EQ(Texts(Item(*dialog, {"Z1"})), "Input1 Output1 Preset");

    // The scope choices walk every object; only those that answer contribute.
    dialog->Tree()->setCurrentItem(Item(*dialog, {"Z1", "Preset"}));
    ScopeButton(dialog, Scope::AllObjects)->click();
    EXPECT_EQ(TopTexts(dialog->List()), "Z1 Z2 Other");
}

TEST_F(VexoParameterDialog, NoMatrixDeviceWithPanelKeywordsShowsAnEmptyTree)
{
    for (const char* name : {"Z1", "Z2"})
        probe->answers[name].panelKeywords.clear();
    CParameterDialog* dialog = Open();
    EXPECT_EQ(TopTexts(dialog->Tree()), "");
}

TEST_F(VexoParameterDialog, KeywordAndTwoDevicesDroppedOnTheConnectionsList)
{
    LineRecorder page;
    QWidget connections(&page);
    connections.setWindowTitle("Connections");
    CParameterDialog* dialog = Open();
    dialog->Tree()->setCurrentItem(Item(*dialog, {"Z1", "Input1", "Gain"}));
    ScopeButton(dialog, Scope::AllObjects)->click();
    ASSERT_EQ(TopTexts(dialog->List()), "Z1.Input1 Z2.Input1");
    for (int i = 0; i < 2; ++i)
        dialog->List()->topLevelItem(i)->setSelected(true);

    ASSERT_TRUE(dialogs->beginDrag(dialog));
    EXPECT_TRUE(dialogs->endDrag(dialog, &connections));
    EXPECT_EQ(page.lines, (std::vector<std::string>{"*function=Gain", "*connection=Z1.Input1,Z2.Input1"}));
}

// Grouping a dotted keyword again makes a new group item even where one of that name stands
// just before it; the workspace's dialog reuses that one.
TEST_F(VexoParameterDialog, RegroupingAlwaysMakesANewGroupItem)
{
    struct Case {
        bool vexoSettings;  // else the workspace's, asking the fake devices as the module does
        int groups;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.vexoSettings ? "the module's settings" : "the workspace's settings");
        const std::unique_ptr<CParameterDialog> dialog(dialogs->make(Object("Vexo_1"), c.vexoSettings));
        QTreeWidgetItem* device = Item(*dialog, {"Z1"});
        ASSERT_NE(device, nullptr);
        qDeleteAll(device->takeChildren());
        for (const char* text : {"Input1", "Input1.Gain", "Preset"})
            device->addChild(new QTreeWidgetItem({QString::fromLatin1(text)}));
        dialogs->regroup(dialog.get(), device->child(1));
        int named = 0;
        for (int i = 0; i < device->childCount(); ++i)
            named += device->child(i)->text(0) == "Input1";
        EXPECT_EQ(named, c.groups) << Texts(device);
    }
}

TEST_F(VexoParameterDialog, StationThatGoesClosesItsDialogs)
{
    QPointer<CParameterDialog> dialog = Open();
    ASSERT_EQ(dialogs->OpenCount(), 1u);
    delete Window("Vexo_1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(dialogs->OpenCount(), 0u);
}

}  // namespace
