#pragma once
// What tests see of the test module's entry: the calls it received with copies of their records,
// and how it answers a request for new controls. Shared by the module and the tests that load it.

#include "basalt.h"

#include <string>
#include <vector>

struct TestCtlCall {
    UINT message = 0;
    HOSTINFO* object = nullptr;
    HOSTINFO* root = nullptr;  // ModuleCommandParam, or the root of a properties request (10, 14)
    std::string text;          // its arguments, or the object name of message 9
    uint32_t dropSize = 0;     // DropControlParam; 0 for the other records
    std::string dropClass;
};

struct TestCtlDropAnswer {
    // One entry per character: 'w' a TESTCTL window with its object, '0' a null entry,
    // 'p' a plain window that is no object.
    std::string windows = "w";
    int width = 40;
    int height = 20;
    LRESULT result = 1;
};

using TestCtlTakeCallsFunction = void (*)(std::vector<TestCtlCall>* calls);
using TestCtlSetDropAnswerFunction = void (*)(const TestCtlDropAnswer* answer);
// What the module answers when asked to show a control's properties itself (messages 10 and 14).
using TestCtlSetPropertiesAnswerFunction = void (*)(LRESULT answer);

// Exported by the module under these names (resolve them with dlsym).
constexpr const char* TESTCTL_TAKE_CALLS = "TestCtlTakeCalls";
constexpr const char* TESTCTL_SET_DROP_ANSWER = "TestCtlSetDropAnswer";
constexpr const char* TESTCTL_SET_PROPERTIES_ANSWER = "TestCtlSetPropertiesAnswer";
