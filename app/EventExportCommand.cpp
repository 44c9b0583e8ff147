/*
 * Answers --export-events. It picks the database, opens it and writes the rows the query selects
 * to the standard output. Either step failing is reported with its reason and exit code 1.
 */
#include "EventExportCommand.h"

#include "CommandLine.h"
#include "EventExport.h"
#include "ProgramFolderOption.h"

#include <cstdio>
#include <string>

namespace {

// The database the command line names, else the station's own in its program folder.
bool DatabaseOf(const CommandLine& commandLine, std::string& database)
{
    database = commandLine.exportQuery.database;
    if (!database.empty())
        return true;
    // The station's database lies in the program folder, so the folder option is applied only when
    // --db names none.
    if (!UseProgramFolderOption(commandLine.programFolder)) {
        fprintf(stderr, "%s\n", CommandLineUsage());
        return false;
    }
    database = EventExport::StationDatabase();
    return true;
}

}  // namespace

int RunEventExport(const CommandLine& commandLine)
{
    std::string database;
    if (!DatabaseOf(commandLine, database))
        return 2;
    // The buffer is static because stdout keeps using it until the program ends. Fully buffered in
    // 64 KiB blocks, a long export is written in few large writes.
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    EventExport exporter;
    std::string error;
    if (!exporter.Open(database, error) || !exporter.Write(commandLine.exportQuery, stdout, error)) {
        fprintf(stderr, "Kelonet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
