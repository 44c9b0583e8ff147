// Test entry: a QApplication on the offscreen platform unless a display is asked for.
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
