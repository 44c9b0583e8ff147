// The virtual slot order of HOSTINFO, which plug-ins and the framework call by position.

#include "CPlacedObject.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <type_traits>
#include <memory>

namespace {

// With the Itanium ABI the first word of a pointer to a virtual member is 1 + its table offset.
template <class Member>
uintptr_t FirstWord(Member member)
{
    static_assert(sizeof(Member) >= sizeof(uintptr_t));
    uintptr_t word = 0;
    // A member pointer cannot be cast to an integer, so its bytes are copied instead; only the
    // first word is read, and that is the part that holds the table offset.
    memcpy(&word, &member, sizeof word);
    return word;
}

// Pairs the expected table index with the pointer's first word, and keeps the member's spelling so
// that a failed check names it.
struct Slot {
    int slot;
    uintptr_t word;
    const char* name;
};

// The macro stringizes `member`, so a failure reports text such as "&H::OnLoad" and not only a
// number.
#define SLOT(n, member) Slot{n, FirstWord(member), #member}

TEST(Slots, HostinfoVirtualsKeepTheirOrder)
{
    using H = HOSTINFO;
    // `OnGet` and `OnSet` are overloaded, so `&H::OnGet` alone would be ambiguous; the static_cast
    // picks one overload per slot, and the four of each are checked in this order.
    const Slot slots[] = {
        SLOT(0, &H::HasHostinfoTable),
        SLOT(1, &H::GetHostinfoTable),
        SLOT(2, &H::OnLoad),
        SLOT(3, &H::OnSave),
        SLOT(4, &H::OnSaveToListCtrl),
        SLOT(5, &H::OnTimer),
        SLOT(6, &H::OnMessage),
        SLOT(7, &H::OnSystem),
        SLOT(8, static_cast<long (H::*)(char*, int*)>(&H::OnGet)),
        SLOT(9, static_cast<long (H::*)(char*, float*)>(&H::OnGet)),
        SLOT(10, static_cast<long (H::*)(char*, char*)>(&H::OnGet)),
        SLOT(11, static_cast<long (H::*)(const char*, std::string&, int*)>(&H::OnGet)),
        SLOT(12, static_cast<long (H::*)(char*, int*)>(&H::OnSet)),
        SLOT(13, static_cast<long (H::*)(char*, float*)>(&H::OnSet)),
        SLOT(14, static_cast<long (H::*)(char*, char*)>(&H::OnSet)),
        SLOT(15, static_cast<long (H::*)(const char*, std::string&, int*)>(&H::OnSet)),
        SLOT(16, &H::OnUpdate),
        SLOT(17, &H::OnConnectSource),
        SLOT(18, &H::OnConnectTarget),
        SLOT(19, &H::OnChangeAddress),
        SLOT(20, &H::OnDisconnectSource),
        SLOT(21, &H::OnGetHostinfo),
        SLOT(22, &H::OnGetTooltip),
        SLOT(23, &H::OnGetActiveLayer),
        SLOT(24, &H::OnData),
        SLOT(25, &H::OnIsAlive),
        SLOT(26, &H::OnInterfaceworking),
        SLOT(27, &H::OnGetKeywords),
        SLOT(28, &H::OnGetDatatype),
        SLOT(29, &H::OnGetUserfriendlyName),
        SLOT(30, &H::OnGetPropertydlg),
        SLOT(31, &H::OnGetContextMenu),
        SLOT(32, &H::OnSetContextMenu),
        SLOT(33, &H::OnCaller),
        SLOT(34, &H::OnGetKeywords_Vexo),
        SLOT(35, &H::OnGetKeywords_Urvo),
        SLOT(36, &H::OnRequestList),
        SLOT(37, &H::OnDataInBuffer),
    };
    // The table offset is in bytes, so on a 64-bit build slot 2 must read 1 + 2 * 8 = 17 and slot
    // 37 must read 297.
    for (const Slot& s : slots)
        EXPECT_EQ(s.word, 1 + uintptr_t(s.slot) * sizeof(void*)) << s.name;
}

TEST(Slots, PlacedObjectAddsItsOperationsAfterThoseOfHostinfo)
{
    using P = CPlacedObject;
    // Slots 2 and 37 check that the overrides stay at HOSTINFO's positions. Slots 38 to 41 check
    // that the class's own virtuals follow right after HOSTINFO's last slot.
    const Slot slots[] = {
        SLOT(2, &P::OnLoad),
        SLOT(37, &P::OnDataInBuffer),
        SLOT(38, &P::Delete),
        SLOT(39, &P::ShowPropertyDialog),
        SLOT(40, &P::OpenLink),
        SLOT(41, &P::EditCaption),
    };
    for (const Slot& s : slots)
        EXPECT_EQ(s.word, 1 + uintptr_t(s.slot) * sizeof(void*)) << s.name;
    // The drawing interface keeps a table of its own, behind HOSTINFO in the object.
    EXPECT_EQ(FirstWord(&CDrawable::Draw), 1u);
    // Checked at compile time, so the test cannot build if either base is dropped.
    static_assert(std::is_base_of_v<HOSTINFO, P> && std::is_base_of_v<CDrawable, P>);
}

// Calls across the module boundary through the raw table, as the framework and plug-ins do.
class SlotProbeTest : public ::testing::Test {
protected:
    using Create = HOSTINFO* (*)();
    using Destroy = void (*)(HOSTINFO*);
    // Lets the unique_ptr release the module handle with dlclose rather than with delete.
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };

    void SetUp() override
    {
        folder.installTestModule("TestCtl", "Controls");
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        // RTLD_NOLOAD gives a handle only when the framework has already loaded the module, so
        // this adds a reference to that copy and never loads a second one. A null handle means the
        // load above did not take.
        module.reset(dlopen(a_GetModulePath(a_GetModuleByName("TestCtl")).c_str(), RTLD_NOW | RTLD_NOLOAD));
        ASSERT_NE(module, nullptr);
        auto create = reinterpret_cast<Create>(dlsym(module.get(), "CreateSlotProbe"));
        destroy = reinterpret_cast<Destroy>(dlsym(module.get(), "DestroySlotProbe"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);
        // The probe is built inside the module, so its table pointer points into the module's
        // table.
        probe = create();
        probe->SetName("Probe1");
    }
    void TearDown() override
    {
        // When SetUp failed before `create` ran, `probe` is still null and `destroy` is skipped.
        if (probe)
            destroy(probe);
        // The extra module reference is dropped before the framework unloads its libraries.
        module.reset();
        a_UnloadLibrarys();
    }
    // Reads the object's first word, its table pointer; indexing it gives the function stored in a
    // slot.
    void** table() const { return *reinterpret_cast<void***>(probe); }

    TempProgramFolder folder;
    std::unique_ptr<void, Closer> module;
    Destroy destroy = nullptr;
    HOSTINFO* probe = nullptr;
};

TEST_F(SlotProbeTest, OverriddenSlotsSitWhereTheFrameworkCallsThem)
{
    using Handler = long (*)(HOSTINFO*, UINT, long);
    // Each entry is called as a plain function with the object passed first. The probe answers 100
    // + slot; for example, slot 5 (OnTimer) gives 105, which matches the ordinary virtual call
    // below.
    for (int slot = 2; slot <= 7; ++slot)
        EXPECT_EQ(reinterpret_cast<Handler>(table()[slot])(probe, 0, 0), 100 + slot) << "slot " << slot;
    EXPECT_EQ(probe->OnTimer(0, 0), 105);
}

TEST_F(SlotProbeTest, SlotAfterTheOverridesReachesTheFrameworkDefault)
{
    using UserfriendlyName = long (*)(HOSTINFO*, std::string&);
    std::string name;
    // Slot 29 is OnGetUserfriendlyName, which the probe does not override. The framework's default
    // writes the name set in SetUp.
    EXPECT_EQ(reinterpret_cast<UserfriendlyName>(table()[29])(probe, name), 1);
    EXPECT_EQ(name, "Probe1");
}

}  // namespace
