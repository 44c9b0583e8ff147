// Client paths of the FTP server: resolution by components, and the served folder's bounds.
#include "FtpPath.h"
#include "FtpRoot.h"
#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// The current folder in the server's backslash form, the client's argument, and the resolved path
// expected.
struct ResolveCase {
    const char* current;
    const char* argument;
    const char* expected;
};

TEST(FtpPath, ResolvesByComponents)
{
    // These cases show that both slash kinds separate components and a leading one restarts at the
    // root. They also show that ".." never climbs above the root, that "." and empty components
    // drop out, that "..." stays an ordinary name, and that an empty argument keeps the current
    // folder.
    const ResolveCase cases[] = {
        {"\\", "data", "\\data"},
        {"\\data", "..", "\\"},
        {"\\data", "sub/file.txt", "\\data\\sub\\file.txt"},
        {"\\data", "sub\\file.txt", "\\data\\sub\\file.txt"},
        {"\\data\\sub", "/", "\\"},
        {"\\data\\sub", "\\", "\\"},
        {"\\data", "//x", "\\x"},
        {"\\data", "./x/./y/", "\\data\\x\\y"},
        {"\\data", "a/../../x", "\\x"},
        {"\\", "../../etc/passwd", "\\etc\\passwd"},
        {"\\", "/..", "\\"},
        {"\\data", "/../../etc", "\\etc"},
        {"\\data\\sub", "../../..", "\\"},
        {"\\data", "x/..", "\\data"},
        {"\\data", "", "\\data"},
        {"\\", "..\\..\\windows", "\\windows"},
        {"\\data", "...", "\\data\\..."},
    };
    // Every case must resolve; a refusal stops the test at that case.
    for (const auto& c : cases) {
        auto resolved = FtpResolvePath(c.current, c.argument);
        ASSERT_TRUE(resolved.has_value()) << c.current << " + " << c.argument;
        EXPECT_EQ(*resolved, c.expected) << c.current << " + " << c.argument;
    }
}

TEST(FtpPath, RefusesOverlongAndNulNames)
{
    // The limit counts the leading backslash, so one more character in the name must be refused.
    const std::string name(kFtpMaxPath - 1, 'a'); // "\" + name is exactly the limit
    EXPECT_TRUE(FtpResolvePath("\\", name).has_value());
    EXPECT_FALSE(FtpResolvePath("\\", name + "b").has_value());
    // The joined result is what counts: 1 + 200 + 1 + 80 = 282 characters, though neither part is
    // that long alone.
    EXPECT_FALSE(FtpResolvePath("\\" + std::string(200, 'd'), std::string(80, 'f')).has_value());
    // Long arguments that shrink to a short path are fine.
    EXPECT_EQ(FtpResolvePath("\\", std::string(600, '/') + "x").value_or(""), "\\x");
    // Built with an explicit length of 3 so the NUL stays inside the argument.
    EXPECT_FALSE(FtpResolvePath("\\", std::string("a\0b", 3)).has_value());
}

TEST(FtpPath, DisplaysWithSlashes)
{
    // Display swaps every backslash for a slash, and the root becomes "/".
    EXPECT_EQ(FtpDisplayPath("\\"), "/");
    EXPECT_EQ(FtpDisplayPath("\\data\\sub"), "/data/sub");
}

// A served folder beside an outside folder, with links of every kind.
class FtpRootTest : public ::testing::Test {
protected:
    // Links here point to "/", to the sibling outside folder, to a file in it, to a folder and a
    // file inside the root, and to a name that does not exist.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_base.file("root/data/sub"));
        fs::create_directories(m_base.file("outside"));
        m_base.write("root/data/file.txt", "inside");
        m_base.write("outside/secret.txt", "secret");
        fs::create_directory_symlink("/", m_base.file("root/toslash"));
        fs::create_directory_symlink("../outside", m_base.file("root/out"));
        fs::create_symlink("../outside/secret.txt", m_base.file("root/secretlink"));
        fs::create_directory_symlink("data/sub", m_base.file("root/inner"));
        fs::create_symlink("data/file.txt", m_base.file("root/filelink"));
        fs::create_symlink("nowhere", m_base.file("root/dangling"));
        m_root = std::make_unique<CFtpRoot>(m_base.file("root"));
    }

    // Canonical form, so comparisons still hold when the temporary folder's own path runs through
    // links.
    std::string real(const std::string& relative) const
    {
        return std::filesystem::canonical(m_base.file(relative)).string();
    }

    ftptest::TempFolder m_base;
    std::unique_ptr<CFtpRoot> m_root;
};

TEST_F(FtpRootTest, KeepsEveryPathInside)
{
    ASSERT_TRUE(m_root->IsValid());
    // Any link whose target lies outside is refused, and so is every path beneath it, even one
    // that does not exist yet. A dangling link is refused too.
    const char* refused[] = {"\\toslash", "\\toslash\\etc\\passwd", "\\out", "\\out\\secret.txt",
                             "\\out\\new.txt", "\\secretlink", "\\dangling", "\\dangling\\x"};
    for (const char* path : refused)
        EXPECT_FALSE(m_root->Resolve(path).has_value()) << path;
}

TEST_F(FtpRootTest, MapsInsidePathsAndInnerLinks)
{
    auto root = m_root->Resolve("\\");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isRoot);
    EXPECT_EQ(root->path, real("root"));

    auto file = m_root->Resolve("\\data\\file.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, real("root/data/file.txt"));

    // Missing components are allowed so new files can be created: the existing part is canonical
    // and the rest is appended as given.
    auto missing = m_root->Resolve("\\data\\new\\deeper.txt");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->path, real("root/data") + "/new/deeper.txt");

    auto viaLink = m_root->Resolve("\\inner");
    ASSERT_TRUE(viaLink);
    EXPECT_EQ(viaLink->path, real("root/data/sub"));
    // path follows the link, while entry names the link itself.
    EXPECT_EQ(viaLink->entry, real("root") + "/inner"); // the link itself, for delete

    auto fileLink = m_root->Resolve("\\filelink");
    ASSERT_TRUE(fileLink);
    EXPECT_EQ(fileLink->path, real("root/data/file.txt"));
    EXPECT_EQ(fileLink->entry, real("root") + "/filelink");
}

// A prefix match alone is not enough: root + "x" is a sibling folder sharing the root's
// characters.
TEST_F(FtpRootTest, ContainsOnlyWholeComponents)
{
    const std::string root = real("root");
    EXPECT_TRUE(m_root->Contains(root));
    EXPECT_TRUE(m_root->Contains(root + "/a"));
    EXPECT_FALSE(m_root->Contains(root + "x"));
    EXPECT_FALSE(m_root->Contains("/"));
    // Neither the file system root nor an empty path is inside.
    EXPECT_FALSE(m_root->Contains(""));
}

TEST(FtpRoot, MissingFolderIsInvalid)
{
    // A folder that does not exist makes the root invalid, and then even "\" does not resolve.
    CFtpRoot root("/no/such/folder/kelo-ftp");
    EXPECT_FALSE(root.IsValid());
    EXPECT_FALSE(root.Resolve("\\").has_value());
}

} // namespace
