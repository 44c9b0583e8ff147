#pragma once
// Reads a small file that decides who may log in or that holds a private key: only a plain file
// that no one but its owner may read or write, as the TLS keys are checked.

#include <fcntl.h>

#include <cstddef>
#include <string>

// "" with the file's text in `text`, or why the file was refused ("may be read by others (mode
// 0644): ...", "is not a plain file ..."). The text is the caller's to wipe when it held a secret.
// `flags` are the opener's (O_RDONLY | O_NOFOLLOW: a link at the name is refused too).
std::string ReadSecretFile(const std::string& path, size_t limit, std::string& text, int flags = O_RDONLY);
