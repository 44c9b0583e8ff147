// The combo box of the controls of one class that lie on the owner's page.
#include "ControlPage.h"

#include <QComboBox>

#include <dlfcn.h>

namespace {

using FillFunction = HOSTINFO* (*)(HWND, HOSTINFO*, const char*, HOSTINFO*);

class FillCombo : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        // RTLD_NOLOAD only returns a module that is already loaded; it never loads the probe here.
        void* module = dlopen(folder.file("Controls/UserCtlProbe.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        fill = reinterpret_cast<FillFunction>(dlsym(module, "ProbeFillControlCombo"));
        dlclose(module);  // the framework's reference keeps it loaded
        ASSERT_NE(fill, nullptr);
        // Three probes and one control of another class. Second and Deep are then moved one and
        // two window levels below the page.
        Load("control=0x00000000 PROBECTL \"First\" 0x50000000 0,0,10x10\n"
             "control=0x00000000 LOUDSPEAKER \"Other\" 0x50000000 20,0,10x10\n"
             "control=0x00000000 PROBECTL \"Second\" 0x50000000 40,0,10x10\n"
             "control=0x00000000 PROBECTL \"Deep\" 0x50000000 60,0,10x10\n");
        // A probe one window level below the page is still on it; two levels below it is not.
        panel = new QWidget(window.get());
        Window("Second")->setParent(panel);
        inner = new QWidget(panel);
        Window("Deep")->setParent(inner);
    }

    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    FillFunction fill = nullptr;
    QComboBox combo;
    QWidget* panel = nullptr;
    QWidget* inner = nullptr;
};

TEST_F(FillCombo, ListsTheClassOnThePageAndSelectsTheOneAsked)
{
    HOSTINFO* second = Object("Second");
    // When the wanted object lies on the page, its item is selected and the object is returned.
    // Each item carries its HOSTINFO pointer as data.
    EXPECT_EQ(fill(&combo, &root, "PROBECTL", second), second);
    EXPECT_EQ(Items(), (QStringList{"First", "Second"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(static_cast<HOSTINFO*>(combo.itemData(1).value<void*>()), second);

    // A null wanted object leaves no selection and returns null. The box is cleared before each
    // fill.
    EXPECT_EQ(fill(&combo, &root, "PROBECTL", nullptr), nullptr);
    EXPECT_EQ(Items(), (QStringList{"First", "Second"})) << "filled anew, not appended";
    EXPECT_EQ(combo.currentIndex(), -1);

    // Deep is not listed, so it cannot be selected and null comes back.
    EXPECT_EQ(fill(&combo, &root, "PROBECTL", Object("Deep")), nullptr) << "not on the page";
}

TEST_F(FillCombo, OwnerWithoutTableLeavesTheBoxEmpty)
{
    fill(&combo, &root, "PROBECTL", nullptr);
    // With First as owner, the two items from the fill just before are removed and nothing is
    // returned.
    EXPECT_EQ(fill(&combo, Object("First"), "PROBECTL", Object("First")), nullptr);
    EXPECT_EQ(combo.count(), 0);
}

}  // namespace
