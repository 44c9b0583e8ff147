// The running station's tokens for machines: granted while the file lists them, read again when
// the file changes, revoked names told once, and the last uses written at most once a minute.
#include "TestSupport.h"
#include "WebTokenFile.h"
#include "WebTokenSecret.h"
#include "WebTokenStore.h"
#include "WebTokenTime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Both of its clocks move when the test says.
class SteppedClock : public FileClock {
public:
    std::chrono::system_clock::time_point Wall() override { return m_wall; }
    std::chrono::steady_clock::time_point Steady() override { return m_steady; }
    void Pause(std::chrono::milliseconds length) override { Advance(length); }
    void Advance(std::chrono::steady_clock::duration length)
    {
        m_wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(length);
        m_steady += length;
    }

private:
    std::chrono::system_clock::time_point m_wall =
        std::chrono::system_clock::from_time_t(*WebTokenTimeFromText("2026-12-18T01:00:00Z"));
    std::chrono::steady_clock::time_point m_steady{};
};

struct Token {
    std::string name;
    std::string user;
    std::string text = MakeWebToken();

    std::string Line() const
    {
        return name + " " + user + " " + WebTokenDigestHex(DigestOfWebToken(text)) + " 2026-12-18T00:29:57Z\n";
    }
};

class WebTokenStoreTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.file("Tokens"); }
    std::string UsesPath() const { return m_folder.file("Tokens.used"); }
    void Write(const std::string& text) const { ASSERT_EQ(WriteWebTokenFile(Path(), text), ""); }
    std::unique_ptr<WebTokenStore> Open()
    {
        return std::make_unique<WebTokenStore>(Path(), [this](const std::string& line) { m_reports.push_back(line); },
                                               m_clock);
    }
    std::string Uses() const { return fs::exists(UsesPath()) ? m_folder.read("Tokens.used") : std::string(); }
    std::string UseLine(const Token& token, const char* time) const
    {
        return WebTokenDigestHex(DigestOfWebToken(token.text)) + " " + time + "\n";
    }

    TempProgramFolder m_folder;
    SteppedClock m_clock;
    std::vector<std::string> m_reports;
    const Token m_a{"a", "ops"};
    const Token m_b{"b", "M\xc3\xbcller"};
};

}  // namespace

// A file replaced by another of the same size and times, or written in place with its times put
// back, is read again all the same; so is one that becomes something other than a plain file
// its owner alone reads. The names it no longer lists are told once.
TEST_F(WebTokenStoreTest, ReadsTheFileAgainAtEveryChangeAndTellsTheNamesItDropped)
{
    const Token other{"x", "ops"};
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> gone;
    } cases[] = {
        {"revoked", [&] { Write(m_b.Line()); }, {"a"}},
        {"replaced with the same size and times",
         [&] {
             struct stat before {};
             ::stat(Path().c_str(), &before);
             const std::string side = m_folder.file("side");
             m_folder.write("side", other.Line() + m_b.Line());
             ::chmod(side.c_str(), 0600);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, side.c_str(), times, 0);
             fs::rename(side, Path());
         },
         {"a"}},
        {"written in place with its times put back",
         [&] {
             struct stat before {};
             ::stat(Path().c_str(), &before);
             const std::string text = other.Line() + m_b.Line();
             const int fd = ::open(Path().c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::futimens(fd, times);
             ::close(fd);
         },
         {"a"}},
        {"readable by others", [&] { ::chmod(Path().c_str(), 0640); }, {"a", "b"}},
        {"a link",
         [&] {
             fs::rename(Path(), m_folder.file("target"));
             fs::create_symlink(m_folder.file("target"), Path());
         },
         {"a", "b"}},
        {"removed", [&] { fs::remove(Path()); }, {"a", "b"}},
    };
    for (const auto& c : cases) {
        fs::remove(m_folder.file("target"));
        fs::remove(Path());
        Write(m_a.Line() + m_b.Line());
        const auto store = Open();
        const auto a = store->Check(m_a.text);
        ASSERT_TRUE(a) << c.change;
        EXPECT_EQ(a->name, "a");
        EXPECT_EQ(a->user, "ops");
        EXPECT_EQ(store->Check(m_b.text)->user, "M\xfc" "ller") << "in the project's code page";
        EXPECT_FALSE(store->Check(other.text)) << c.change;
        EXPECT_TRUE(store->Refresh().empty()) << c.change;
        c.make();
        EXPECT_FALSE(store->Check(m_a.text)) << c.change;
        EXPECT_EQ(store->Refresh(), c.gone) << c.change;
        EXPECT_TRUE(store->Refresh().empty()) << c.change;
    }
}

// A line that does not read grants nothing and is reported once per change of the file, naming
// the line, never with the token; the other lines grant as before.
TEST_F(WebTokenStoreTest, AMalformedLineIsReportedOnceAndTheOthersStand)
{
    Write(m_a.Line() + "c ops " + m_b.text + " 2026-12-18T00:29:57Z\n" + m_b.Line());
    const auto store = Open();
    EXPECT_TRUE(store->Check(m_a.text));
    EXPECT_TRUE(store->Check(m_b.text));
    store->Refresh();
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0], Path() + " line 2: the SHA-256 is not 64 hexadecimal digits; that line grants nothing");
    Write(m_a.Line() + "c\n");
    EXPECT_FALSE(store->Check(m_b.text));
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_EQ(m_reports[1], Path() + " line 2: 1 field, not the 4 of NAME USER SHA-256 CREATED; that line grants nothing");
    for (const std::string& report : m_reports)
        EXPECT_EQ(report.find(m_b.text), std::string::npos);
}

// The first use is written at once, later ones once a minute has passed since, and what is left at
// the end. The station writes only the file of uses: a token revoked meanwhile stays revoked and
// its use goes; while the file of tokens is refused, the uses of its tokens stay.
TEST_F(WebTokenStoreTest, WritesTheLastUsesAtMostOnceAMinute)
{
    Write(m_a.Line() + m_b.Line());
    auto store = Open();
    EXPECT_TRUE(store->Check(m_a.text));
    EXPECT_EQ(Uses(), UseLine(m_a, "2026-12-18T01:00:00Z"));
    struct stat st {};
    ::stat(UsesPath().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    m_clock.Advance(30s);
    EXPECT_TRUE(store->Check(m_b.text));
    m_clock.Advance(29s);
    EXPECT_TRUE(store->Refresh().empty());
    EXPECT_EQ(Uses(), UseLine(m_a, "2026-12-18T01:00:00Z"));
    m_clock.Advance(1s);
    store->Refresh();
    EXPECT_EQ(Uses(), UseLine(m_a, "2026-12-18T01:00:00Z") + UseLine(m_b, "2026-12-18T01:00:30Z"));

    m_clock.Advance(10s);
    EXPECT_TRUE(store->Check(m_a.text));
    Write(m_a.Line());
    m_clock.Advance(60s);
    EXPECT_EQ(store->Refresh(), std::vector<std::string>{"b"});
    EXPECT_EQ(Uses(), UseLine(m_a, "2026-12-18T01:01:10Z"));
    EXPECT_EQ(m_folder.read("Tokens"), m_a.Line());

    m_clock.Advance(10s);
    EXPECT_TRUE(store->Check(m_a.text));
    ::chmod(Path().c_str(), 0644);
    EXPECT_EQ(store->Refresh(), std::vector<std::string>{"a"});
    store.reset();
    EXPECT_EQ(Uses(), UseLine(m_a, "2026-12-18T01:02:20Z"));
}

// Checks and refreshes from several threads at once, while the file is rewritten: each revoked name
// is told exactly once, to one of them, and the revoked token grants nothing once the file lists it
// no longer.
TEST_F(WebTokenStoreTest, ThreadsAtOnceHearOfARevokedNameOnce)
{
    Write(m_a.Line() + m_b.Line());
    const auto store = Open();
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200;
    std::latch start(THREADS + 1);
    std::latch revoked(THREADS + 1);
    std::mutex toldMutex;
    std::vector<std::string> told;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            const auto refresh = [&] {
                const std::vector<std::string> gone = store->Refresh();
                const std::lock_guard<std::mutex> lock(toldMutex);
                told.insert(told.end(), gone.begin(), gone.end());
            };
            start.arrive_and_wait();
            for (int i = 0; i < ROUNDS; ++i) {
                store->Check(m_a.text);
                EXPECT_TRUE(store->Check(m_b.text));
                refresh();
            }
            revoked.arrive_and_wait();
            EXPECT_FALSE(store->Check(m_a.text));
            refresh();
        });
    start.arrive_and_wait();
    Write(m_b.Line());
    revoked.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(told, std::vector<std::string>{"a"});
}
