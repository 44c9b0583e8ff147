// Test entry: a QApplication on the offscreen platform unless a display is asked for.
#include "CMessageBox.h"
#include "PopupEdit.h"
#include "basalt.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests never touch the machine's real volume.
    setenv("KELONET_AUDIO_MIXER", "none", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    // Nobody answers dialogs here: message boxes print, popup edits cancel, unless a test scripts them.
    a_SetMessageBoxHandler(a_PrintMessageBox);
    a_SetPopupEditHandler(a_CancelPopupEdit);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
