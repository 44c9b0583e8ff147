// The library's class registration alone, without its module.
#include "CSupportModule.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

namespace {

// Classes registered beside a control's (its pop-ups) come only with the control's own class and
// go with the module.
TEST(SupportModuleBeside, RegisteredOnlyWithItsOwner)
{
    TraceCollector trace;
    const WINDOWFACTORY factory = [](const CREATESTRUCT&) -> HWND { return nullptr; };
    const CSupportModule::BesideClass popups[] = {{"TESTPOPUP", factory, "Register %s failed\n"},
                                                  {"TESTPOPUP2", factory, "Register %s failed\n"}};
    const CSupportModule::BesideClass orphan[] = {{"TESTORPHAN", factory, "Register %s failed\n"}};
    ASSERT_TRUE(a_RegisterWindowClass("TESTTAKEN", factory));  // so the second owner is refused
    {
        const CSupportModule::ControlClass classes[] = {{"TESTOWNER", factory, nullptr, popups},
                                                        {"TESTTAKEN", factory, nullptr, orphan}};
        const CSupportModule module(classes);
        EXPECT_FALSE(a_RegisterWindowClass("TESTPOPUP", factory));  // taken beside its owner
        EXPECT_FALSE(a_RegisterWindowClass("TESTPOPUP2", factory));
        EXPECT_TRUE(a_RegisterWindowClass("TESTORPHAN", factory));  // free: its owner was refused
        EXPECT_TRUE(a_UnregisterWindowClass("TESTORPHAN"));
    }
    EXPECT_TRUE(trace.contains("window class TESTTAKEN not registered"));
    EXPECT_TRUE(a_RegisterWindowClass("TESTPOPUP", factory));  // gone with the module
    EXPECT_TRUE(a_RegisterWindowClass("TESTPOPUP2", factory));
    for (const char* name : {"TESTPOPUP", "TESTPOPUP2", "TESTTAKEN"})
        a_UnregisterWindowClass(name);
}

}  // namespace
