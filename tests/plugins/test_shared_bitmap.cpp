// The controls' handle on a shared picture: every handle that holds the picture gives back exactly
// the one reference it took, however it was copied, moved or reset.
#include "CSharedBitmap.h"
#include "KeloBitmap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kName[] = "Bitmaps\\face.bmp";
const char kGivenBackTooOften[] = "is not registered";

class SharedBitmap : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("Bitmaps/face.bmp"))));
    }

    // Releases the framework refused because no reference was left.
    size_t Refusals() const
    {
        const std::vector<std::string> lines = trace.lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(kGivenBackTooOften) != std::string::npos;
        }));
    }

    TempProgramFolder folder;
    TraceCollector trace;
};

TEST_F(SharedBitmap, EveryHandleGivesBackItsOwnReference)
{
    {
        CSharedBitmap first(kName);
        ASSERT_TRUE(first);
        EXPECT_EQ(first.Picture()->GetWidth(), 8);
        CSharedBitmap copy = first;
        EXPECT_EQ(copy.Picture(), first.Picture());
        EXPECT_EQ(copy.Name(), kName);
        CSharedBitmap moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(first.Name(), "");
        CSharedBitmap assigned;
        assigned = copy;
        assigned = assigned;
        copy.Reset();
        EXPECT_FALSE(copy);
        copy = std::move(moved);
    }
    // One more release than the handles' is the first one refused: none leaked, none given back twice.
    a_UnregisterBitmap3(kName);
    EXPECT_EQ(Refusals(), 1u);
}

TEST_F(SharedBitmap, NoPictureNoHandle)
{
    for (const char* name : {"", "Bitmaps\\missing.bmp"}) {
        CSharedBitmap none(name);
        EXPECT_FALSE(none) << name;
        EXPECT_EQ(none.Name(), "") << name;
    }
    EXPECT_EQ(Refusals(), 0u);
}

}  // namespace
