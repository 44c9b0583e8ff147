#include "PanelPage.h"

#include <gtest/gtest.h>

// The panel's page is an interface the station's view implements; the default object is empty.
TEST(PanelPage, ObjectStartsEmpty)
{
    const PanelObject object;
    EXPECT_EQ(object.object, nullptr);
    EXPECT_EQ(object.window, nullptr);
    EXPECT_TRUE(object.rect.isNull());
}
