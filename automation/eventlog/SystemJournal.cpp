#include "SystemJournal.h"

// The fields are the event's own: no CODE_FILE, CODE_LINE, CODE_FUNC of this file.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <sys/uio.h>

void SystemJournal::Send(const std::vector<std::string>& fields)
{
    std::vector<iovec> vectors;
    vectors.reserve(fields.size());
    for (const std::string& field : fields)
        vectors.push_back(iovec{const_cast<char*>(field.data()), field.size()});
    // A journal that is not there (no journald) loses only this copy; the database has the event.
    sd_journal_sendv(vectors.data(), int(vectors.size()));
}
