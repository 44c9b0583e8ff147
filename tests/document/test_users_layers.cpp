// Users and layers as the document keywords "password", "layer" and "layeractive" read them,
// the lowest free layer number of a new layer, and the select and deselect lines of layers.
#include "DocumentTestFixture.h"

#include <algorithm>

using namespace doctest;

namespace {

// Each test starts from a document loaded with one control named Rec, which the layers' select and
// deselect lines below write to through Rec*value.
class UsersLayers : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Load(Control("Rec"));
    }
    // Hands one keyword line to the document's loader as code 0, with the text pointer cast to
    // long, so the string must outlive the call; the tests read 1 as a line taken and 0 as a line
    // refused.
    long Line(const std::string& line) { return Doc().OnLoad(0, reinterpret_cast<long>(line.c_str())); }
    CUserTable& Users() { return Doc().GetUserTable(); }
    CLayerList& Layers() { return Doc().GetLayerList(); }
};

TEST_F(UsersLayers, UserLinesEnterAndUpdateUsers)
{
    struct Case {
        const char* line;
        const char* user;
        const char* password;
        // Bit n-1 stands for layer n, so "1,3" gives 0x5, "1-2" gives 0x3, and a line with no
        // layer list gives 0.
        uint64_t layers;
        // 0 only for the exact name Administrator; the lowercase "administrator" is a separate
        // user and gets 1.
        int notAdministrator;
        // A new user becomes the current user, but a line for a known user leaves the current user
        // as it was, which is why the last two rows expect "nobody".
        const char* current;
        // Only the first row needs no login: one user with an empty password; a password or a
        // second user turns login on, and it stays on once "Administrator" has an empty password
        // again beside other users.
        bool loginRequired;
    };
    // One table, run in order: each line acts on what the lines before it made.
    const Case cases[] = {
        {"password=Administrator,,1", "Administrator", "", 0x1, 0, "Administrator", false},
        {"password=Administrator,secret,1,3", "Administrator", "secret", 0x5, 0, "Administrator", true},
        {"password=administrator,x,2", "administrator", "x", 0x2, 1, "administrator", true},
        {"password=guest,pw", "guest", "pw", 0x0, 1, "guest", true},
        {"password=nobody", "nobody", "", 0x0, 1, "nobody", true},
        // A known user: new password and layers, still not the current user, rights unchanged.
        {"password=Administrator,,1-2", "Administrator", "", 0x3, 0, "nobody", true},
        {"password=guest,pw,1,2,3,,extra", "guest", "pw", 0x7, 1, "nobody", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Every row is taken, including the last, whose empty and extra fields after the layer
        // list are passed over.
        EXPECT_EQ(Line(c.line), 1);
        const USERENTRY* user = Users().Find(c.user);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->password, c.password);
        EXPECT_EQ(user->layers, c.layers);
        EXPECT_EQ(user->notAdministrator, c.notAdministrator);
        EXPECT_EQ(Users().GetCurrentUserName(), c.current);
        EXPECT_EQ(Users().IsLoginRequired(), c.loginRequired);
    }
    // The administrator test follows the current user, so it changes only after SetCurrentUser
    // switches away from "nobody".
    EXPECT_FALSE(Doc().IsAdministrator());  // "nobody" is current
    EXPECT_TRUE(Users().SetCurrentUser("Administrator"));
    EXPECT_TRUE(Doc().IsAdministrator());
}

TEST_F(UsersLayers, ASingleUserWithoutPasswordNeedsNoLoginAndLongPasswordsAreCut)
{
    Line("password=Administrator,,1");
    EXPECT_FALSE(Users().IsLoginRequired());
    const std::string longPassword(100, 'p');
    Line("password=Administrator," + longPassword + ",1");
    // The stored password keeps the first 63 of the 100 characters.
    EXPECT_EQ(Users().Find("Administrator")->password, longPassword.substr(0, 63));
    // No trace line may carry even the cut password.
    for (const std::string& line : m_trace.lines())
        EXPECT_EQ(line.find(longPassword.substr(0, 63)), std::string::npos) << "a password in the trace";
}

TEST_F(UsersLayers, UserLinesBeyondTheTablesBoundAreLeftOutWithOneTrace)
{
    // More users than the bound holds even if each took no more than its records.
    const size_t lines = CUserTable::BOUND / (sizeof(USERENTRY) + sizeof(std::string)) + 100;
    for (size_t i = 0; i < lines; ++i)
        Line("password=user" + std::to_string(i) + ",,1");
    const size_t kept = Users().Size();
    // Kept users must be more than a quarter of the lines and fewer than all of them, so the bound
    // has stopped the table before the last line.
    EXPECT_GT(kept, lines / 4);
    EXPECT_LT(kept, lines);
    EXPECT_EQ(Users().Find("user" + std::to_string(lines - 1)), nullptr);
    EXPECT_NE(Users().Find("user0"), nullptr) << "the first users stay";
    // A full table still takes updates to users it holds; only new names are left out.
    EXPECT_EQ(Line("password=user0,new,2"), 1) << "a known user is still updated";
    EXPECT_EQ(Users().Find("user0")->password, "new");
    const std::vector<std::string> traced = m_trace.lines();
    // All the left-out lines together give exactly one "left out" trace, not one trace per line.
    EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                            [](const std::string& line) { return line.find("left out") != std::string::npos; }),
              1);

    // A user removed by hand makes room for one more.
    ASSERT_TRUE(Users().Remove(Users().Find("user1")));
    // Removing one user frees room for exactly one Add; the next Add returns null and the size is
    // back at `kept`.
    EXPECT_NE(Users().Add("newcomer"), nullptr);
    EXPECT_EQ(Users().Add("one too many"), nullptr);
    EXPECT_EQ(Users().Size(), kept);
}

TEST_F(UsersLayers, LayerLinesCreateAndReplaceLayers)
{
    // Layer numbers in lines count from 1 and are kept from 0, so "layer=1" is found as 0. An
    // empty background field takes the default grey bitmap, and the colour is read as hex with or
    // without "0x".
    EXPECT_EQ(Line("layer=1,,,0xffffff,,"), 1);
    const LAYERENTRY* first = Layers().FindLayer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->background, ".\\bitmaps\\view_greybkgnd.bmp");
    EXPECT_EQ(first->colour, 0xFFFFFFu);
    EXPECT_EQ(first->active, 0);

    EXPECT_EQ(Line("layer=2,Stage,Bitmaps\\stage.bmp,ff00,Rec*value=on2,Rec*value=off2"), 1);
    EXPECT_EQ(Layers().FindLayer(1)->colour, 0xFF00u);
    EXPECT_EQ(Layers().FindLayer(1)->selectLine, "Rec*value=on2");
    // Refused: 0 and 33 lie outside 1 to 32, and a non-number or an empty value gives no layer;
    // the size check then shows that none of them added one.
    for (const char* refused : {"layer=0,x,,0x1,,", "layer=33,x,,0x1,,", "layer=abc", "layer="})
        EXPECT_EQ(Line(refused), 0) << refused;
    EXPECT_EQ(Layers().Size(), 2u);

    // Replacing the active layer leaves no layer active.
    ASSERT_EQ(Layers().SelectLayer(1, false), 1);
    EXPECT_EQ(Doc().GetActiveLayer(), 1);
    EXPECT_EQ(Line("layer=2,Renamed,,0x0,,"), 1);
    // Replacing the active layer clears the active number both in the list and in the document, to
    // -1.
    EXPECT_EQ(Layers().GetActiveLayerNumber(), -1);
    EXPECT_EQ(Doc().GetActiveLayer(), -1);
    EXPECT_EQ(Layers().FindLayer(1)->name, "Renamed");
    // The replaced layer keeps its place at the end of the list and its number 1.
    EXPECT_EQ(Layers().Layers().back()->number, 1);  // replaced in place
}

TEST_F(UsersLayers, SelectingRunsTheDeselectLinesBeforeTheSelectLine)
{
    std::vector<std::string> seen;
    Line("layer=1,A,,0x0,Rec*value=select1,Rec*value=deselect1");
    Line("layer=2,B,,0x0,Rec*value=select2,Rec*value=deselect2");
    PageObject* rec = Object("Rec");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(Layers().SelectLayer(0, true), 0);
    EXPECT_EQ(rec->m_value, "select1");
    rec->m_value.clear();
    // Moving from layer 0 to 1 runs deselect1 and then select2, so only the select line's value
    // remains; layer 0 then reads as inactive.
    EXPECT_EQ(Layers().SelectLayer(1, true), 1);
    EXPECT_EQ(rec->m_value, "select2");  // deselect1 ran first
    EXPECT_EQ(Layers().FindLayer(0)->active, 0);
    // Choosing the active layer again runs its select line again and no deselect line.
    rec->m_value = "unchanged";
    EXPECT_EQ(Layers().SelectLayer(1, true), 1);
    EXPECT_EQ(rec->m_value, "select2");
    // A number with no layer returns -1, runs the deselect line of the layer that was active, and
    // leaves no layer active.
    EXPECT_EQ(Layers().SelectLayer(7, true), -1);
    EXPECT_EQ(rec->m_value, "deselect2");
    EXPECT_EQ(Layers().GetActiveLayerNumber(), -1);
}

TEST_F(UsersLayers, ANewLayerTakesTheLowestFreeNumber)
{
    Line("layer=1,A,,0x0,,");
    Line("layer=2,B,,0x0,,");
    Line("layer=4,D,,0x0,,");
    // Layers 0, 1 and 3 exist and 3 is made active, so the lowest free number is 2.
    Layers().SelectLayer(3, false);
    const LAYERENTRY* layer = Doc().NewLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->number, 2);
    // The default name counts from 1, so number 2 becomes "Layer 3". The new layer is appended
    // last, becomes active, clears the old active layer's flag and marks the document modified.
    EXPECT_EQ(layer->name, "Layer 3");
    EXPECT_EQ(Layers().Layers().back().get(), layer);
    EXPECT_EQ(Layers().GetActiveLayerNumber(), 2);
    EXPECT_EQ(Layers().FindLayer(3)->active, 0);
    EXPECT_TRUE(Doc().IsModified());
    // NewLayer returns null once every number is taken, which leaves 32 layers.
    while (Doc().NewLayer()) {
    }
    EXPECT_EQ(Layers().Size(), 32u);
}

TEST_F(UsersLayers, LayerActiveSetsAndReadsTheActiveLayer)
{
    Line("layer=1,A,,0x0,,");
    Line("layer=2,B,b.bmp,0x0,Rec*value=select2,");
    // "layeractive" with number 2 selects layer 1 and rewrites its name, background and colour; an
    // empty background again falls back to the default grey bitmap.
    EXPECT_EQ(Line("layeractive=2,Stage,,ff"), 1);
    const LAYERENTRY* active = Layers().GetActiveLayer();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->number, 1);
    EXPECT_EQ(active->name, "Stage");
    EXPECT_EQ(active->background, ".\\bitmaps\\view_greybkgnd.bmp");
    EXPECT_EQ(active->colour, 0xFFu);
    // Setting the active layer this way runs neither select nor deselect lines, so Rec stays
    // empty.
    EXPECT_EQ(Object("Rec")->m_value, "");  // no line runs
    // Refused: 40 is out of range, no layer 3 exists, and an empty or non-numeric value names no
    // layer.
    for (const char* refused : {"layeractive=40,x,y,ff", "layeractive=3,x,,ff", "layeractive=", "layeractive=x"})
        EXPECT_EQ(Line(refused), 0) << refused;

    std::string text;
    EXPECT_EQ(a_GetObjectText(&Doc(), "layeractive", text), 1);
    // As text the active layer reads back counting from 1, then its name, its background and its
    // colour as 0x with eight hex digits.
    EXPECT_EQ(text, "2,Stage,.\\bitmaps\\view_greybkgnd.bmp,0x000000ff");
    int number = 99;
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwIndex = uint32_t(Doc().FindKeyword("layeractive"));
    request.dwType = TYPE_INT;
    request.pValue = &number;
    EXPECT_EQ(Doc().OnMessage(0, reinterpret_cast<long>(&request)), 1);
    // Read as TYPE_INT through a REQ_GET request, the same keyword gives the number counted from
    // 0.
    EXPECT_EQ(number, 1);
}

}  // namespace
