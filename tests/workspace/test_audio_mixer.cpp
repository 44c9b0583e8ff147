// The audio mixer's percent arithmetic over a mixer that holds the raw value, and the root
// object's mixer keywords.
#include "CAudioMixer.h"
#include "CDocumentHost.h"
#include "CNullMixer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Holds what the mixer hardware would: the raw volume 0..65535 and the mute switch.
class FakeMixer : public MixerBackend {
public:
    // Each call reports success with 0 and stores the raw value unclamped, so a test can plant
    // values such as 70000.
    int SetVolumeValue(uint32_t value) override
    {
        volume = value;
        return 0;
    }
    int GetVolumeValue(uint32_t& value) override
    {
        value = volume;
        return 0;
    }
    int SetMuteValue(uint32_t value) override
    {
        muted = value;
        return 0;
    }
    int GetMuteValue(uint32_t& value) override
    {
        value = muted;
        return 0;
    }
    uint32_t volume = 0;
    uint32_t muted = 0;
};

// A mixer whose backend the test can see.
struct Observed {
    // Keeps a raw pointer before handing ownership to the mixer; it stays usable while the mixer
    // holds this backend.
    explicit Observed(CAudioMixer& mixer)
    {
        auto backend = std::make_unique<FakeMixer>();
        fake = backend.get();
        mixer.SetMixerBackend(std::move(backend));
    }
    FakeMixer* fake;
};

// The expected values match percent*65535/100 truncated after clamping to 0..100. For example, 50
// gives 3276750/100 = 32767 and 30 gives 19660; 150 clamps to 65535 and -5 to 0.
TEST(AudioMixer, PercentToMixerValueCuts)
{
    CAudioMixer mixer;
    Observed observed(mixer);
    const std::pair<int, uint32_t> cases[] = {{150, 65535}, {-5, 0}, {50, 32767}, {100, 65535},
                                              {0, 0},       {30, 19660}, {20, 13107}, {1, 655}};
    for (const auto& [percent, value] : cases) {
        EXPECT_EQ(mixer.SetVolume(percent), 0);
        EXPECT_EQ(observed.fake->volume, value) << percent;
    }
}

// The expected values match value*100/65535 truncated: 32768 gives 50, 655 gives 0, 656 gives 1
// and 19660 gives 29. 70000, above the raw range, reads as 100.
TEST(AudioMixer, MixerValueToPercentCuts)
{
    CAudioMixer mixer;
    Observed observed(mixer);
    const std::pair<uint32_t, int> cases[] = {{32768, 50}, {65535, 100}, {655, 0},  {656, 1},
                                              {19660, 29}, {13107, 20},  {0, 0},    {70000, 100}};
    for (const auto& [value, percent] : cases) {
        observed.fake->volume = value;
        EXPECT_EQ(mixer.GetVolume(), percent) << value;
    }
    // Both directions cut: 30 comes back as 29, while 0, 20 and 100 come back unchanged.
    for (const auto& [set, got] : {std::pair{30, 29}, std::pair{0, 0}, std::pair{20, 20}, std::pair{100, 100}}) {
        mixer.SetVolume(set);
        EXPECT_EQ(mixer.GetVolume(), got) << set;
    }
}

// Any nonzero input, negative included, is stored and read back as 1.
TEST(AudioMixer, MuteIsOneOrZero)
{
    CAudioMixer mixer;
    Observed observed(mixer);
    for (const auto& [on, written] : {std::pair{2, 1u}, std::pair{0, 0u}, std::pair{-1, 1u}, std::pair{1, 1u}}) {
        EXPECT_EQ(mixer.SetMute(on), 0);
        EXPECT_EQ(observed.fake->muted, written) << on;
        EXPECT_EQ(mixer.GetMute(), int(written)) << on;
    }
}

TEST(AudioMixer, WithoutASoundCardCallsFailAndGettersGiveZero)
{
    // The variable is set only while the mixer is built and removed at once, so later mixers are
    // unaffected.
    setenv("KELONET_AUDIO_MIXER", "none", 1);
    CAudioMixer mixer;
    unsetenv("KELONET_AUDIO_MIXER");
    EXPECT_NE(mixer.SetVolume(50), 0);
    EXPECT_NE(mixer.SetMute(1), 0);
    EXPECT_EQ(mixer.GetVolume(), 0);
    EXPECT_EQ(mixer.GetMute(), 0);
}

TEST(AudioMixer, NewMixersUseTheFactoryAndTheDocumentDiesThroughTheMixerBase)
{
    FakeMixer* made = nullptr;
    // The factory is reset straight after the document is built, so only this mixer gets the fake.
    // 40% then gives 40*65535/100 = 26214.
    CAudioMixer::SetBackendFactory([&made] {
        auto backend = std::make_unique<FakeMixer>();
        made = backend.get();
        return backend;
    });
    std::unique_ptr<CAudioMixer> document = std::make_unique<CDocumentHost>();
    CAudioMixer::SetBackendFactory(nullptr);
    ASSERT_NE(made, nullptr);
    document->SetVolume(40);
    EXPECT_EQ(made->volume, 26214u);
    document.reset();
}

class MixerKeywords : public ::testing::Test {
protected:
    // The long carries a pointer to the text; answer 1 means the line was taken, 0 that it was
    // refused.
    long Line(const std::string& line) { return root.OnLoad(0, reinterpret_cast<long>(line.c_str())); }

    // REQ_FIND takes the keyword name in pValue and returns its row in dwIndex.
    uint32_t Row(const char* keyword)
    {
        REQUESTITEM find;
        find.dwOperation = REQ_FIND;
        find.pValue = const_cast<char*>(keyword);
        root.OnMessage(0, reinterpret_cast<long>(&find));
        return find.dwIndex;
    }

    long Request(const char* keyword, uint32_t operation, uint32_t type, void* value)
    {
        REQUESTITEM request;
        request.dwOperation = operation;
        request.dwIndex = Row(keyword);
        request.dwType = type;
        request.pValue = value;
        return root.OnMessage(0, reinterpret_cast<long>(&request));
    }

    TraceCollector trace;
    CDocumentHost root;
    // Declared after root, so the root exists before its backend is replaced.
    Observed observed{root};
};

TEST_F(MixerKeywords, LinesReachTheMixer)
{
    EXPECT_EQ(Line("mixer.volume=50"), 1);
    EXPECT_EQ(observed.fake->volume, 32767u);
    EXPECT_EQ(Line("mixer.mute=2"), 1);
    EXPECT_EQ(observed.fake->muted, 1u);
    EXPECT_EQ(Line("mixer.volume=150"), 1);
    EXPECT_EQ(observed.fake->volume, 65535u);
    // Text that is no number is refused and changes nothing.
    EXPECT_EQ(Line("mixer.volume=loud"), 0);
    EXPECT_EQ(Line("mixer.mute="), 0);
    EXPECT_EQ(observed.fake->volume, 65535u);
    EXPECT_EQ(observed.fake->muted, 1u);
}

// The float 20.9 is cut to 20%, which is 13107. A GET whose value already matches answers 0; a
// different value answers 1 and is overwritten. 1e30 clamps to the full 65535.
TEST_F(MixerKeywords, IntAndFloatSetsAndChangedOnlyGets)
{
    int number = 30;
    EXPECT_EQ(Request("mixer.volume", REQ_SET, TYPE_INT, &number), 1);
    float real = 20.9f;
    EXPECT_EQ(Request("mixer.volume", REQ_SET, TYPE_FLOAT, &real), 1);
    EXPECT_EQ(observed.fake->volume, 13107u);  // 20 %, the float cut

    int held = 20;
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_INT, &held), 0);
    held = 0;
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_INT, &held), 1);
    EXPECT_EQ(held, 20);
    float heldReal = 20.0f;
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_FLOAT, &heldReal), 0);
    char text[REQUEST_TEXT_SIZE] = "20";
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_TEXT, text), 0);
    strcpy(text, "x");
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_TEXT, text), 1);
    EXPECT_STREQ(text, "20");
    real = 1e30f;
    EXPECT_EQ(Request("mixer.volume", REQ_SET, TYPE_FLOAT, &real), 1);
    EXPECT_EQ(observed.fake->volume, 65535u);
}

// Volume saves as 29 because 30% becomes 19660, which reads back as 29; mute is written before
// volume.
TEST_F(MixerKeywords, SavedWithTheProjectAndReadBack)
{
    Line("mixer.volume=30");
    Line("mixer.mute=1");
    std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
    root.OnSave(0, reinterpret_cast<long>(file.get()));
    std::string saved;
    rewind(file.get());
    for (int c; (c = fgetc(file.get())) != EOF;)
        saved += char(c);
    EXPECT_NE(saved.find("mixer.mute=1\r\nmixer.volume=29\r\n"), std::string::npos) << saved;
}

// With the failing backend the set is refused. The GET answers 1 with "0" because the empty text
// differs from it.
TEST_F(MixerKeywords, AFailingMixerRefusesTheSet)
{
    root.SetMixerBackend(std::make_unique<CNullMixer>());
    EXPECT_EQ(Line("mixer.volume=50"), 0);
    char text[REQUEST_TEXT_SIZE] = "";
    EXPECT_EQ(Request("mixer.volume", REQ_GET, TYPE_TEXT, text), 1);
    EXPECT_STREQ(text, "0");
}

}  // namespace
