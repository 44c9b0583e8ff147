#pragma once
// Kelonet --add-token NAME --user USER, --list-tokens, --revoke-token NAME: the station's tokens
// for machines in the file Tokens of the program folder (services/web/WebTokenList.h), changed
// and listed without a display, the single-instance lock or the settings, beside a running station
// too, which reads the file again at its next request. A token is printed once, when it is made;
// the list never shows a token or its digest.

struct CommandLine;

// The exit code: 0 when done; 1 when the file could not be written (or its lock taken); 2 for a
// program folder that is none, a name or user that can not stand in the file, a name that is
// taken (adding) or unknown (revoking), and a file that is refused or holds a line that does not
// read (the reason on the standard error, nothing changed).
int RunTokenCommand(const CommandLine& commandLine);
