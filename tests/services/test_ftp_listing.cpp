// Entries of the FTP server's long listing.
#include "FtpListing.h"
#include "TestDates.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Pairs one listing entry with the exact long-listing line that FtpLongEntry must produce for it.
struct EntryCase {
    FtpListEntry entry;
    const char* expected;
};

TEST(FtpListing, LongEntries)
{
    // Passed as the current year: entries dated 2024 show hour and minute, others show their year,
    // e.g. Jan 15 2019 prints "Jan 15  2019".
    const int thisYear = 2024;
    // As these lines show, the second field set gives a "d" line with x bits, the third set drops
    // every w bit, a name ending ".Exe" gets x bits, and sizes pad to ten columns; wider sizes
    // push the date right rather than being cut.
    const EntryCase cases[] = {
        {{"notes.txt", false, false, 1234, UtcTime(2024, 3, 5, 7, 9)},
         "-rw-rw-rw-   1 owner    group      1234       Mar  5  7:09 notes.txt"},
        {{"data", true, false, 4096, UtcTime(2024, 12, 31, 23, 59)},
         "drwxrwxrwx   1 owner    group      4096       Dec 31 23:59 data"},
        {{"setup.Exe", false, false, 10, UtcTime(2019, 1, 15, 10, 0)},
         "-rwxrwxrwx   1 owner    group      10         Jan 15  2019 setup.Exe"},
        {{"locked.bin", false, true, 0, UtcTime(2023, 6, 1, 0, 0)},
         "-r--r--r--   1 owner    group      0          Jun  1  2023 locked.bin"},
        {{"ro", true, true, 0, UtcTime(2024, 2, 29, 12, 30)},
         "dr-xr-xr-x   1 owner    group      0          Feb 29 12:30 ro"},
        // Sizes beyond 32 bits print whole and unsigned.
        {{"big.img", false, false, 5368709120ULL, UtcTime(2024, 7, 4, 1, 2)},
         "-rw-rw-rw-   1 owner    group      5368709120 Jul  4  1:02 big.img"},
        {{"huge.img", false, false, 123456789012345ULL, UtcTime(2024, 7, 4, 1, 2)},
         "-rw-rw-rw-   1 owner    group      123456789012345 Jul  4  1:02 huge.img"},
        {{"name with blanks", false, false, 1, UtcTime(2024, 1, 1, 0, 0)},
         "-rw-rw-rw-   1 owner    group      1          Jan  1  0:00 name with blanks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FtpLongEntry(c.entry, thisYear), c.expected);
}

// The year compared is the time's UTC year, so the result does not depend on the machine's zone.
TEST(FtpListing, YearOfTheTimeInUtc)
{
    // Late on New Year's Eve in UTC belongs to the old year whatever the local zone says.
    FtpListEntry entry{"x", false, false, 1, UtcTime(2023, 12, 31, 23, 30)};
    // Same year as given, so the time of day shows.
    EXPECT_EQ(FtpLongEntry(entry, 2023), "-rw-rw-rw-   1 owner    group      1          Dec 31 23:30 x");
    // A year later, so 2023 replaces the time.
    EXPECT_EQ(FtpLongEntry(entry, 2024), "-rw-rw-rw-   1 owner    group      1          Dec 31  2023 x");
}

} // namespace
