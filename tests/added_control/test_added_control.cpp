// The library with one control more, added as a control is added: its class file and its row in
// the class list, no other edit. The library's class tests (test_control_classes.cpp) run on this
// list and on the module built from it; here, that the list they walk holds the added control.
#include "ControlClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(AddedControl, TheClassListHoldsIt)
{
    const auto classes = ControlClasses();
    EXPECT_TRUE(std::any_of(classes.begin(), classes.end(), [](const CSupportModule::ControlClass& control) {
        return strcmp(control.name, "TESTBUTTON") == 0;
    }));
}

}  // namespace
