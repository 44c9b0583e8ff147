#pragma once
// The user archive "mainp.pn" of a project: a zip archive with the comment "PASSWORDS" and one
// entry "password.pn" of lines "password=<name>,<password>,<layers>" (CR LF), the form the
// root's password keyword reads. Installations exchange projects, so the form is fixed.

#include <functional>
#include <string>
#include <vector>

struct UserRecord {
    std::string name;
    std::string password;
    std::string layers;  // the layer list as print_list_based_char writes it
};

class CUserArchive {
public:
    using LineSink = std::function<void(const char* line)>;

    static constexpr const char* ENTRY = "password.pn";
    static constexpr const char* COMMENT = "PASSWORDS";
    static constexpr size_t LINE_LIMIT = 4095;
    // A user entry larger than this is not read (no project holds that many users).
    static constexpr size_t ENTRY_LIMIT = size_t(16) << 20;

    static std::string FormatLine(const UserRecord& user);

    // Writes the archive anew (a file-system path or one below the program folder). False with
    // a trace when it cannot be written completely, or when a name or password holds ',', CR or
    // LF (the line could not be read back); an existing archive then stays as it was. The
    // archive is owner-only (0600), whatever was there.
    static bool Write(const std::string& path, const std::vector<UserRecord>& users);

    // Hands every "password=" line of the entry to the sink, in order. Lines end at CR or LF;
    // empty lines are skipped; text after the last line end is a last line; a line longer than
    // LINE_LIMIT arrives in pieces. Other lines are skipped (traced). False when the archive or
    // its entry is missing or cannot be read; nothing is handed on then.
    static bool Read(const std::string& path, const LineSink& sink);
};
