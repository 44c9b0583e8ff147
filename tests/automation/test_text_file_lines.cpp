// The one-buffer line reader must hand out exactly the lines the framework's line reader gives:
// line ends, stray CRs, NUL bytes, long lines cut into pieces and a last line without line end.
#include "TextFileLines.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

class TextFileLinesTest : public ::testing::Test {
protected:
    // Both readers over the same bytes.
    void ExpectSameLines(const std::string& content)
    {
        m_folder.write("lines.txt", content);
        const std::string path = m_folder.file("lines.txt");
        std::vector<std::string> expected, actual;
        ASSERT_TRUE(a_ReadLines(path, [&](std::string& line) { expected.push_back(line); }));
        ASSERT_TRUE(m_file.Read(path));
        m_file.ForEach([&](std::string_view line) { actual.emplace_back(line); });
        EXPECT_EQ(actual, expected);
    }

    TempProgramFolder m_folder;
    TextFileLines m_file;  // read again for every content, longer and shorter ones after each other
};

TEST_F(TextFileLinesTest, LinesAsTheFrameworkReadsThem)
{
    const std::string piece(LINE_PIECE_SIZE, 'x');
    const std::string cases[] = {
        "",
        "a",
        "a\n",
        "a\r\n",
        "a\r\nb",
        "a\nb\r",
        "\r",
        "\r\r\n",
        "a\rb\r\n",
        "\n\n\r\n",
        " \t \r\n",
        std::string("a\0b\r\n\0", 7),
        piece,
        piece + "\r\n",
        piece + "y\r\n",
        piece + "\r\r\n",
        piece + "\ry",
        piece + "\r",
        piece + piece + "\n",
        piece + piece + "z",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(testing::PrintToString(content.substr(0, 20)) + " size " + std::to_string(content.size()));
        ExpectSameLines(content);
    }
}

TEST_F(TextFileLinesTest, RandomMixesOfLineEndsAndLongLines)
{
    std::mt19937 random(20240101);
    const char alphabet[] = {'a', 'a', 'a', '\r', '\n', '\0'};
    for (int round = 0; round < 60; ++round) {
        const size_t length = random() % (3 * LINE_PIECE_SIZE);
        // Few line ends in some rounds, so that long lines are cut into pieces.
        const bool longLines = round % 2 == 0;
        std::string content;
        for (size_t i = 0; i < length; ++i) {
            const char c = alphabet[random() % sizeof alphabet];
            content += longLines && c == '\n' && random() % 1000 ? 'a' : c;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectSameLines(content);
    }
}

// Lines and pieces that cross the chunks the file is read in, at every offset around a chunk's end.
TEST_F(TextFileLinesTest, LinesAcrossChunks)
{
    const std::string piece(LINE_PIECE_SIZE, 'x');
    const std::string tails[] = {"\n", "\r\n", "y\r\n", "\r", "\ry\n", piece + "\r\n", piece + "z"};
    for (size_t before = TextFileLines::CHUNK_SIZE - LINE_PIECE_SIZE - 3; before <= TextFileLines::CHUNK_SIZE + 1;
         before += 1 + before % 997) {
        for (const std::string& tail : tails) {
            std::string content;
            while (content.size() + 50 < before)
                content += "\"Line\" 1 x EQUAL a*b=1\r\n";
            content += std::string(before - content.size(), 'a') + piece + tail + "last";
            SCOPED_TRACE("before " + std::to_string(before) + " tail " + testing::PrintToString(tail.substr(0, 5)));
            ExpectSameLines(content);
        }
    }
}

// Neither a file too large by its size nor one that never ends (/proc's pagemap) is read.
TEST_F(TextFileLinesTest, AFileBeyondTheBoundOfTextIsNotRead)
{
    m_folder.write("huge.txt", "");
    ASSERT_EQ(truncate(m_folder.file("huge.txt").c_str(), off_t(CBoundedRead::TEXT_BOUND + 1)), 0);
    for (const std::string& path : {m_folder.file("huge.txt"), std::string("/proc/self/pagemap")}) {
        TextFileLines file;
        EXPECT_FALSE(file.Read(path)) << path;
    }
}

TEST_F(TextFileLinesTest, MissingFileIsNotRead)
{
    TraceCollector trace;
    TextFileLines file;
    EXPECT_FALSE(file.Read(m_folder.file("none.txt")));
    EXPECT_TRUE(trace.contains("can not open"));
}

}  // namespace
