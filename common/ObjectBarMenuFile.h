#pragma once
// Reading and writing the object bar's XML menu files.
//
// A menu file is <objectbar> with <objecttype name> children, each with <group name> children,
// each with <control class> entries holding an <icon> path and a <cfg> keyword line. Files are
// parsed defensively: no network, no entity substitution, no external subset, a size cap, and a
// document whose DTD declares entities is refused.

#include <cstddef>
#include <string>

class CObjectBarModel;

// Menu files larger than this are refused unread.
constexpr size_t MENU_FILE_SIZE_LIMIT = 4 * 1024 * 1024;

// Merges the object types of the menu file at a file-system path into the model's tabs: a type or group
// whose name is already there (exactly) gets the new content appended. False, with a trace naming
// the file and the reason, when the file is refused or does not parse (nothing is added then); a
// file with another root element adds nothing and is not an error.
bool ReadMenuFile(CObjectBarModel& model, const std::string& path);
// The same for a file with one more level: the object types are those of the first child element
// named `section` of the root element `root`; another root or no such section adds nothing.
bool ReadMenuSection(CObjectBarModel& model, const std::string& path, const std::string& root,
                     const std::string& section);

// Writes the built-in catalogue of devices, interfaces and controls to a file-system path through
// a temporary file renamed into place; false (traced) when it could not be written.
bool WriteObjectsCatalogue(const std::string& path);
