#pragma once
// Writes a project's main file "main.pn": the version line, the built-in administrator line,
// the layer lines, the root's saved keywords, every top-level object with its layer line, then
// the connection lines of every page window. The file is written beside the target and renamed
// over it only when it is complete, so a failed save keeps the previous main file.

#include <functional>
#include <string>

class CDocumentHost;
class CLayerList;

class CProjectWriter {
public:
    struct Content {
        std::string version;                // "V 1.0.0"
        std::string administratorPassword;  // of the installation, not of the project
        const CLayerList* layers = nullptr;
        CDocumentHost* root = nullptr;
    };
    // Steps through the objects of the two passes (position, range).
    using ProgressSink = std::function<void(size_t position, size_t range)>;

    // False (traced) when the file cannot be written completely. The file holds the installation's
    // administrator password: it is owner-only (0600), whatever was there.
    static bool WriteMainFile(const std::string& fsPath, const Content& content, const ProgressSink& progress = {});
};
