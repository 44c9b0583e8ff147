// The library's module registers every class of its class list when it is loaded.
// CONTROL_LIBRARY names the module built from the list, CONTROL_LIBRARY_FILE is its built file.
#include "CSupportModule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

namespace {

class ControlLibrary : public ::testing::Test {
protected:
    void TearDown() override { a_UnloadLibrarys(); }

    TempProgramFolder folder;
};

TEST_F(ControlLibrary, RegistersEveryClassOfTheList)
{
    std::filesystem::copy_file(CONTROL_LIBRARY_FILE, folder.file("Controls/" CONTROL_LIBRARY ".so"));
    ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
    CModule* module = a_GetModuleByName(CONTROL_LIBRARY);
    ASSERT_NE(module, nullptr);
    // The list is the module's own, reached through it.
    auto classesOf = LoadedModuleEntry<const CSupportModule::ControlClass* (*)(size_t*)>(CONTROL_LIBRARY,
                                                                                       "ControlClassesOfModule");
    ASSERT_NE(classesOf, nullptr);
    size_t count = 0;
    const CSupportModule::ControlClass* classes = classesOf(&count);
    ASSERT_GT(count, 0u);
    for (const CSupportModule::ControlClass& control : std::span(classes, count))
        EXPECT_EQ(a_GetClassModule(control.name), module) << control.name;
}

}  // namespace
