#pragma once
// Opens a file named by outside input (a line, a setting, the command line), or one the program
// writes where others may put something, only when it is a plain file. A pipe or a device could
// block the reader or the writer for ever, a folder reads as garbage: those are refused without
// being opened, and the descriptor itself is checked again, so that one swapped in after the name
// was looked at is refused too. The caller reads and writes through the descriptor, never by the
// name again.

#include "UniqueFd.h"
#include "basalt_export.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>

// `flags` are open(2)'s (O_RDONLY, O_RDWR | O_CREAT ...); O_CLOEXEC and O_NOCTTY are added. A file
// that is not plain gives an empty descriptor with errno EINVAL, traced with its path. A name
// opened for writing (write access, O_CREAT or O_TRUNC) is never followed when it is a symbolic
// link: O_NOFOLLOW is added, and the link gives an empty descriptor with errno ELOOP, traced with
// its path; links further up the path are followed. Any other failure is open(2)'s, untraced. The
// descriptor blocks as usual.
BASALT_EXPORT UniqueFd OpenPlainFileAt(int folder, const char* name, int flags, mode_t mode = 0666);
BASALT_EXPORT UniqueFd OpenPlainFile(const char* path, int flags = O_RDONLY, mode_t mode = 0666);

// OpenPlainFile with stdio, `mode` as fopen(3) takes it ("rb", "wb", "ab", "r+b" ...): "w" makes
// the file or empties it, "a" makes it or appends, new files 0666 less the umask, as fopen does;
// every mode but "r" writes, and so never through a link; null when refused or failed.
BASALT_EXPORT FILE* OpenPlainFileStream(const char* path, const char* mode = "rb");

// Copies the whole plain file open on `from`, from its start (the descriptor's offset is left as it
// is), to `to`, through the bounded read loop: no more than `bound` bytes, the bound of what reads
// the copy. A source larger than that is refused before anything is written. The copy is written
// under a temporary name beside `to` and put in place whole, never through a link there; a copy
// that fails, grows past the bound or is stopped by the program's stop leaves nothing, and what
// was at `to` stays. A new copy takes the permission bits of the source, one that replaces a file
// takes that file's. `to` being the source itself is left as it is. False with errno when it fails:
// EFBIG past the bound, ECANCELED when stopped, ELOOP for a link at `to` and EINVAL for something
// there that is no plain file (both traced, as by the opener), else that of the failed call. `copied`, when given, gets
// the bytes copied.
BASALT_EXPORT bool CopyPlainFile(int from, const char* to, uint64_t bound, uint64_t* copied = nullptr);
