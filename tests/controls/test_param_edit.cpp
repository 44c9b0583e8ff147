// The parameter edit inside a dialog: what counts as its value, when the owner hears of it, and
// that the dialog never sees the keys the field keeps.

#include "CParamEdit.h"
#include "basalt.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The edit's object name carries this number, and expectNotifiedOnce checks that it comes back as
// the low word of the WM_COMMAND wParam.
constexpr int ID_LABEL = 1127;

// The owning dialog: an object window that records the commands its controls send it, with a
// default button and a second field to move the focus to.
class OwnerDialog : public QDialog, public CObjectWindow {
public:
    OwnerDialog() : CObjectWindow(this)
    {
        auto* layout = new QVBoxLayout(this);
        edit = new CParamEdit(this);
        edit->setObjectName(QString::number(ID_LABEL));
        other = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        ok->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(edit, &CParamEdit::committed, this, [this] { ++signals_; });
    }

    // Every WM_COMMAND is recorded with both of its parameters, and every message returns 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.emplace_back(wParam, lParam);
        return 0;
    }

    CParamEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;
    int okClicks = 0;
    int signals_ = 0;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

class ParamEditTest : public ::testing::Test {
protected:
    // The dialog must be active and the edit focused, or the key clicks below would not reach the
    // field, and expectDialogUntouched could not check that the focus stayed there.
    void SetUp() override
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.edit->setFocus();
        ASSERT_TRUE(dialog.edit->hasFocus());
    }

    void typeOver(const QString& text)
    {
        // Selecting all makes the typed text replace the old text. An empty text is sent as
        // Delete, because typing an empty string sends no key and would leave the selection
        // standing.
        dialog.edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(dialog.edit, Qt::Key_Delete);
        else
            QTest::keyClicks(dialog.edit, text);
    }

    // The committed text, as Escape brings it back after a change.
    QString committedText()
    {
        // Escape is expected to restore the committed text without notifying, so this reads what
        // was committed without adding commands.
        typeOver("scratch");
        QTest::keyClick(dialog.edit, Qt::Key_Escape);
        return dialog.edit->text();
    }

    void expectNotifiedOnce()
    {
        ASSERT_EQ(dialog.commands.size(), 1u);
        EXPECT_EQ(dialog.commands[0].first, MAKEWPARAM(ID_LABEL, 0));
        // The cast gives the edit's address as a QWidget*, which is the value the test expects to
        // see as lParam.
        EXPECT_EQ(dialog.commands[0].second, reinterpret_cast<LPARAM>(static_cast<QWidget*>(dialog.edit)));
        EXPECT_EQ(dialog.signals_, 1);
    }

    void expectDialogUntouched()
    {
        EXPECT_TRUE(dialog.isVisible());
        // A result of 0 and no OK clicks show that neither Return nor Escape reached the dialog's
        // default button or closed the dialog.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dialog.okClicks, 0);
        EXPECT_TRUE(dialog.edit->hasFocus());
    }

    OwnerDialog dialog;
};

struct KeyCase {
    const char* name;
    QString typed;
    Qt::Key key;
    QString shown;       // the field's text after the key
    bool notifies;
};

TEST_F(ParamEditTest, KeysCommitOrRestoreInsideTheFieldOnly)
{
    // Each case starts from "start", committed by SetWindowText. For example, "escape restores"
    // types "typed", presses Escape, and expects "start" to be shown with no command sent. Tab and
    // Backtab commit but, as checked below, leave the focus in the field.
    const std::vector<KeyCase> cases = {
        {"escape restores", "typed", Qt::Key_Escape, "start", false},
        {"enter commits", "typed", Qt::Key_Return, "typed", true},
        {"keypad enter commits", "typed", Qt::Key_Enter, "typed", true},
        {"tab commits", "typed", Qt::Key_Tab, "typed", true},
        {"backtab commits", "typed", Qt::Key_Backtab, "typed", true},
        {"enter on unchanged text", "start", Qt::Key_Return, "start", true},
        {"enter on an empty field", "", Qt::Key_Return, "", true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.edit->SetWindowText("start");
        dialog.commands.clear();
        dialog.signals_ = 0;
        typeOver(c.typed);

        QTest::keyClick(dialog.edit, c.key);

        EXPECT_EQ(dialog.edit->text(), c.shown);
        if (c.notifies)
            expectNotifiedOnce();
        else
            EXPECT_TRUE(dialog.commands.empty());
        expectDialogUntouched();
        // This checks what was committed, not only what is shown, so a key that merely displays
        // text without committing it fails here.
        EXPECT_EQ(committedText(), c.shown);
    }
}

TEST_F(ParamEditTest, LeavingTheFieldRestoresWithoutNotifying)
{
    dialog.edit->SetWindowText("start");
    typeOver("typed");
    // Return first commits "typed", so leaving the field must bring back that text and not the
    // starting "start".
    QTest::keyClick(dialog.edit, Qt::Key_Return);
    dialog.commands.clear();
    dialog.signals_ = 0;
    typeOver("discarded");

    QTest::mouseClick(dialog.other, Qt::LeftButton);

    // If the click did not move the focus, the checks below would not test leaving the field at
    // all.
    ASSERT_TRUE(dialog.other->hasFocus());
    EXPECT_EQ(dialog.edit->text(), "typed");
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_EQ(dialog.signals_, 0);
}

TEST_F(ParamEditTest, TextSetFromOutsideIsCommittedWithoutNotifying)
{
    struct SetCase {
        const char* name;
        void (*set)(CParamEdit&);
        QString expected;
    };
    const std::vector<SetCase> cases = {
        {"SetWindowText in the code page", [](CParamEdit& e) { e.SetWindowText("Gain \xC4"); }, "Gain \u00C4"},
        {"setText through the base class",
         [](CParamEdit& e) { static_cast<QLineEdit&>(e).setText("Level"); }, "Level"},
        // The field already shows the text, so the edit reports no change.
        {"SetWindowText of the text being typed", [](CParamEdit& e) { e.SetWindowText("typed"); }, "typed"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.edit->SetWindowText("start");
        typeOver("typed");

        // The text is set while a typed change is still pending; it must become the committed text
        // and send no command or signal.
        c.set(*dialog.edit);

        EXPECT_EQ(dialog.edit->text(), c.expected);
        EXPECT_EQ(committedText(), c.expected);
        EXPECT_TRUE(dialog.commands.empty());
        EXPECT_EQ(dialog.signals_, 0);
    }
}

// The parent is a plain widget rather than an object window, so no WM_COMMAND is recorded, yet the
// committed signal still fires once on Return.
TEST(ParamEditOwner, PlainParentStillHearsTheSignal)
{
    QWidget parent;
    CParamEdit edit(&parent);
    int heard = 0;
    QObject::connect(&edit, &CParamEdit::committed, &edit, [&] { ++heard; });

    QTest::keyClick(&edit, Qt::Key_Return);

    EXPECT_EQ(heard, 1);
}

}  // namespace
