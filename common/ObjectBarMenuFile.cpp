/*
 * Reads object-bar menu files into a CObjectBarModel and writes a built-in catalogue in the same
 * format. A file is read whole under a size cap and parsed by libxml2 from memory, with nothing
 * external fetched. Documents that declare entities are refused. The objecttype, group and control
 * elements are then walked into tabs, groups and items, which are found or added by name. The
 * catalogue table is built into a fresh document, dumped indented and committed through a
 * CPartialFile. InitialiseXml runs before any parse or build.
 */
#include "ObjectBarMenuFile.h"

#include "CBoundedRead.h"
#include "CObjectBarModel.h"
#include "CPartialFile.h"
#include "PlainFile.h"
#include "basalt.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// These deleters free each libxml2 document, parser context and returned string on every return
// path.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlCtxtFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using XmlCtxtPtr = std::unique_ptr<xmlParserCtxt, XmlCtxtFree>;

struct XmlTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlTextPtr = std::unique_ptr<xmlChar, XmlTextFree>;

// Nothing a menu file names is ever fetched: not a DTD, not an entity, not over the network.
xmlParserInputPtr RefuseExternal(const char* url, const char*, xmlParserCtxtPtr)
{
    // Returning null makes libxml2 fail that load instead of reading anything; the URL is only
    // traced.
    TRACE("Menu file: external resource %s not loaded\n", url ? url : "(none)");
    return nullptr;
}

void InitialiseXml()
{
    // Parser set-up and the global entity loader are installed once per process, even when several
    // threads arrive first.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        LIBXML_TEST_VERSION
        xmlSetExternalEntityLoader(RefuseExternal);
    });
}

// libxml2 takes unsigned xmlChar strings; this reinterprets a char string in place without copying
// it.
const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

std::optional<std::vector<char>> ReadCapped(const std::string& path)
{
    UniqueFd fd = OpenPlainFile(path.c_str());
    struct stat st;
    if (!fd.IsOpen() || fstat(fd.Get(), &st) != 0) {
        // A missing file is not traced, but any other open or stat failure is; both return
        // nullopt.
        if (errno != ENOENT)
            TRACE("Menu file %s refused: %s\n", path.c_str(), strerror(errno));
        return std::nullopt;
    }
    // The size is checked before any byte is read. A file of MENU_FILE_SIZE_LIMIT + 1 bytes is
    // refused outright, and the read itself is given the same limit.
    if (static_cast<uint64_t>(st.st_size) > MENU_FILE_SIZE_LIMIT) {
        TRACE("Menu file %s refused: %lld bytes, the limit is %zu\n", path.c_str(),
              static_cast<long long>(st.st_size), MENU_FILE_SIZE_LIMIT);
        return std::nullopt;
    }
    std::vector<char> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    CBoundedRead reading(path, MENU_FILE_SIZE_LIMIT, fd.Get());
    const CBoundedRead::State end =
        reading.ReadAll([&](const char* data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
    // Any end other than AtEnd refuses the whole file, so a partly read document is never parsed.
    if (end != CBoundedRead::State::AtEnd) {
        TRACE("Menu file %s refused: not read to its end\n", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

bool DeclaresEntities(const xmlDoc* doc)
{
    // Looks at the top-level declarations of both subsets; any entity declaration, used or not,
    // makes the answer true.
    for (const xmlDtd* dtd : {doc->intSubset, doc->extSubset}) {
        if (!dtd)
            continue;
        for (const xmlNode* node = dtd->children; node; node = node->next) {
            if (node->type == XML_ENTITY_DECL)
                return true;
        }
    }
    return false;
}

XmlDocPtr ParseMenuFile(const std::string& path)
{
    std::optional<std::vector<char>> bytes = ReadCapped(path);
    if (!bytes)
        return nullptr;
    XmlCtxtPtr context(xmlNewParserCtxt());
    if (!context) {
        TRACE("Menu file %s refused: no parser\n", path.c_str());
        return nullptr;
    }
    // No XML_PARSE_NOENT and no XML_PARSE_DTDLOAD: entities stay references, no subset is fetched.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // NOERROR and NOWARNING stop libxml2 from printing on its own; the reason is read back from
    // the context instead.
    XmlDocPtr doc(xmlCtxtReadMemory(context.get(), bytes->data(), static_cast<int>(bytes->size()), path.c_str(),
                                    nullptr, options));
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        // The fallback carries its own newline because the trace format adds none.
        std::string reason = error && error->message ? error->message : "not well-formed\n";
        TRACE("Menu file %s refused: line %d: %s", path.c_str(), error ? error->line : 0, reason.c_str());
        return nullptr;
    }
    // This check runs after parsing, because with entities left unexpanded the declarations are
    // still visible in the subsets.
    if (DeclaresEntities(doc.get())) {
        TRACE("Menu file %s refused: its document type declares entities\n", path.c_str());
        return nullptr;
    }
    return doc;
}

bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

std::optional<std::string> Attribute(const xmlNode* node, const char* name)
{
    // A missing attribute gives nullopt, while an attribute that is present but empty gives an
    // empty string.
    XmlTextPtr value(xmlGetProp(node, X(name)));
    if (!value)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value.get()));
}

// The whole text of the first child element of that name, untrimmed; empty when there is none.
std::string FirstChildText(const xmlNode* first, const char* name)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (!IsElement(node, name))
            continue;
        // Only the first matching element counts, and its content is all of its descendant text
        // joined together.
        XmlTextPtr text(xmlNodeGetContent(node));
        return text ? std::string(reinterpret_cast<const char*>(text.get())) : std::string();
    }
    return std::string();
}

std::string ReadIcon(const xmlNode* first)
{
    const std::string text = FirstChildText(first, "icon");
    // Empty icon text stays empty without calling a_MapPath.
    return text.empty() ? std::string() : a_MapPath(text);
}

std::string ReadCfg(const xmlNode* first)
{
    return FirstChildText(first, "cfg");
}

CObjectBarItem ReadControl(const xmlNode* control)
{
    // A control without a class attribute gets an empty class name; its icon and cfg come from its
    // own child elements.
    return CObjectBarItem(Attribute(control, "class").value_or(std::string()), ReadIcon(control->children),
                          ReadCfg(control->children));
}

void ReadControls(CObjectBarGroup& group, const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (IsElement(node, "control"))
            group.AddItem(ReadControl(node));
    }
}

void ReadGroup(CObjectBarTab& tab, const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (!IsElement(node, "group"))
            continue;
        // A group without a name is skipped along with its controls. Groups that repeat a name
        // feed the same group through FindOrAddGroup.
        if (std::optional<std::string> name = Attribute(node, "name"))
            ReadControls(tab.FindOrAddGroup(*name), node->children);
    }
}

void ReadObjectType(CObjectBarModel& model, const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (!IsElement(node, "objecttype"))
            continue;
        // Object types without a name are skipped; repeated names merge into one tab.
        if (std::optional<std::string> name = Attribute(node, "name"))
            ReadGroup(model.FindOrAddTab(*name), node->children);
    }
}

// The element whose children are the object types: the root when `section` is null, else the
// root's first child element of that name; null when the document has neither.
const xmlNode* ObjectTypesParent(const xmlDoc* doc, const char* root, const char* section)
{
    const xmlNode* top = xmlDocGetRootElement(doc);
    // A root element whose name differs from `root` gives null, just as an empty document does.
    if (!top || !IsElement(top, root))
        return nullptr;
    if (!section)
        return top;
    for (const xmlNode* node = top->children; node; node = node->next) {
        if (IsElement(node, section))
            return node;
    }
    return nullptr;
}

bool ReadObjectTypes(CObjectBarModel& model, const std::string& path, const char* root, const char* section)
{
    InitialiseXml();
    XmlDocPtr doc = ParseMenuFile(path);
    if (!doc)
        return false;
    // A parsed document without the expected parent still returns true. For example, a file whose
    // root is not "objectbar" leaves the model unchanged but counts as read.
    if (const xmlNode* parent = ObjectTypesParent(doc.get(), root, section))
        ReadObjectType(model, parent->children);
    return true;
}

}  // namespace

bool ReadMenuFile(CObjectBarModel& model, const std::string& path)
{
    // Object types sit directly under an "objectbar" root.
    return ReadObjectTypes(model, path, "objectbar", nullptr);
}

bool ReadMenuSection(CObjectBarModel& model, const std::string& path, const std::string& root,
                     const std::string& section)
{
    // Both names must match. An empty section is not treated as absent: it matches no element, so
    // nothing is read and the answer is true.
    return ReadObjectTypes(model, path, root.c_str(), section.c_str());
}

namespace {

struct CatalogueEntry {
    const char* tab;
    const char* group;
    const char* className;
    const char* icon;
    const char* file;  // project file named by the entry's line, without ".pn"
};

constexpr const char* DEVICE_FOLDER = ".\\Dialogs\\Add Devices & Interfaces\\";
constexpr const char* CONTROL_FOLDER = ".\\Dialogs\\Add Controls\\";

// In file order; consecutive rows of one tab and group share its element.
constexpr CatalogueEntry CATALOGUE[] = {
    {"Devices", "Corvix", "Z4700", "Devices\\z4700.ico", "Z4700"},
    {"Devices", "Amplifiers", "Ambrel-B", "Devices\\ostraa.ico", "Ambrel-B"},
    {"Devices", "Amplifiers", "Ambrel-D", "Devices\\ostraa.ico", "Ambrel-D"},
    {"Devices", "Amplifiers", "Ambrel-E", "Devices\\ostraa.ico", "Ambrel-E"},
    {"Devices", "Amplifiers", "Ambrel-A", "Devices\\ostraa.ico", "Ambrel-A"},
    {"Devices", "Amplifiers", "Ambrel-C", "Devices\\ostraa.ico", "Ambrel-C"},
    {"Interfaces", "CAN Interfaces", "PCAN USB", "Interfaces\\lorvane.ico", "PEAK USB-CAN"},
    {"Interfaces", "CAN Interfaces", "PCAN PCI", "Interfaces\\lorvane.ico", "PEAK PCI-CAN"},
    {"Interfaces", "CAN Interfaces", "Brisgate", "Interfaces\\ethernet can gateway.ico", "Ethernet CAN Gateway"},
    {"Interfaces", "Corvix Interfaces", "Network-IP", "Interfaces\\tolp.ico", "Network-IP"},
    {"Controls", "Button Controls", "SwitchButton", "Controls\\SwitchButton.ico", "SwitchButton"},
    {"Controls", "Button Controls", "PushButton", "Controls\\PushButton.ico", "PushButton"},
    {"Controls", "Button Controls", "RadioButton", "Controls\\SwitchButton.ico", "RadioButton"},
    {"Controls", "Button Controls", "RockerSwitch", "Controls\\RockerSwitch.ico", "RockerSwitch"},
    {"Controls", "Parameter Controls", "ComboBox", "Controls\\ComboBox.ico", "ComboBox"},
    {"Controls", "Parameter Controls", "Edit", "Controls\\Edit.ico", "Edit"},
    {"Controls", "Parameter Controls", "Fader", "Controls\\Fader.ico", "Fader"},
    {"Controls", "Parameter Controls", "Bargraph", "Controls\\Bargraph.ico", "Bargraph"},
    {"Controls", "Parameter Controls", "Knob", "Controls\\Knob.ico", "Knob"},
    {"Controls", "Parameter Controls", "Meter", "Controls\\Meter.ico", "Meter"},
    {"Controls", "Parameter Controls", "MiniEdit", "Controls\\MiniEdit.ico", "MiniEdit"},
    {"Controls", "Parameter Controls", "MiniRouting", "Controls\\MiniRouting.ico", "MiniRouting"},
    {"Controls", "Parameter Controls", "SpinEdit", "Controls\\SpinEdit.ico", "SpinEdit"},
    {"Controls", "Display Controls", "Display Value", "Controls\\Display Value.ico", "Display Value"},
    {"Controls", "Display Controls", "Led", "Controls\\Led.ico", "Led"},
    {"Controls", "Display Controls", "Scale", "Controls\\Scale.ico", "Scale"},
    {"Controls", "Filter Controls", "MasterEQ", "Controls\\EQ.ico", "MasterEQ"},
    {"Controls", "Filter Controls", "ChannelEQ", "Controls\\EQ.ico", "ChannelEQ"},
    {"Controls", "Filter Controls", "MiniDelay", "Controls\\MiniDelay.ico", "MiniDelay"},
    {"Controls", "Filter Controls", "MiniDynamics", "Controls\\MiniDynamics.ico", "MiniDynamics"},
    {"Controls", "Filter Controls", "MiniMasterEQ", "Controls\\MiniEQ.ico", "MiniMasterEQ"},
    {"Controls", "Filter Controls", "MiniChannelEQ", "Controls\\MiniEQ.ico", "MiniChannelEQ"},
    {"Controls", "Filter Controls", "MiniXOver", "Controls\\MiniXOver.ico", "MiniXOver"},
    {"Controls", "Filter Controls", "XOver", "Controls\\XOver.ico", "XOver"},
    {"Controls", "Special Controls", "Group", "Controls\\Group.ico", "Group"},
};

// Controls use the control folder, and the Devices and Interfaces tabs use the device folder. For
// example, the PCAN USB row gives "newobject=.\Dialogs\Add Devices & Interfaces\PEAK USB-CAN.pn".
std::string CatalogueLine(const CatalogueEntry& entry)
{
    const bool control = std::strcmp(entry.tab, "Controls") == 0;
    return std::string("newobject=") + (control ? CONTROL_FOLDER : DEVICE_FOLDER) + entry.file + ".pn";
}

xmlNode* NewNamedChild(xmlNode* parent, const char* element, const char* name)
{
    // A null parent, left behind by an earlier failed element, yields null, so the rows below it
    // are skipped.
    xmlNode* child = parent ? xmlNewChild(parent, nullptr, X(element), nullptr) : nullptr;
    if (child)
        xmlSetProp(child, X("name"), X(name));
    return child;
}

XmlDocPtr BuildCatalogue()
{
    XmlDocPtr doc(xmlNewDoc(X("1.0")));
    if (!doc)
        return nullptr;
    xmlNode* root = xmlNewNode(nullptr, X("objectbar"));
    if (!root)
        return nullptr;
    // From here on the document owns the root element and frees it with itself.
    xmlDocSetRootElement(doc.get(), root);
    xmlNode* type = nullptr;
    xmlNode* group = nullptr;
    const CatalogueEntry* previous = nullptr;
    for (const CatalogueEntry& entry : CATALOGUE) {
        // A new tab starts a new objecttype and clears the group, so a group name that recurs
        // under another tab gets its own element.
        if (!previous || std::strcmp(previous->tab, entry.tab) != 0) {
            type = NewNamedChild(root, "objecttype", entry.tab);
            group = nullptr;
        }
        // Only consecutive rows share a group element. The five Amplifiers rows share one, while a
        // group name that reappeared later in the table would get a second element.
        if (!group || std::strcmp(previous->group, entry.group) != 0)
            group = NewNamedChild(type, "group", entry.group);
        previous = &entry;
        // A row whose group could not be made is skipped, but `previous` has already advanced, so
        // the next row still compares against it.
        if (!group)
            continue;
        xmlNode* control = xmlNewChild(group, nullptr, X("control"), nullptr);
        if (!control)
            continue;
        xmlSetProp(control, X("class"), X(entry.className));
        // Text children escape what they hold, so the '&' of a folder is written as "&amp;".
        xmlNewTextChild(control, nullptr, X("icon"), X(entry.icon));
        xmlNewTextChild(control, nullptr, X("cfg"), X(CatalogueLine(entry).c_str()));
    }
    return doc;
}

}  // namespace

bool WriteObjectsCatalogue(const std::string& path)
{
    InitialiseXml();
    XmlDocPtr doc = BuildCatalogue();
    if (!doc) {
        TRACE("Catalogue %s not written: the document could not be made\n", path.c_str());
        return false;
    }
    xmlChar* raw = nullptr;
    int size = 0;
    // The dump is indented (format 1); libxml2 allocates the text, and `text` frees it.
    xmlDocDumpFormatMemory(doc.get(), &raw, &size, 1);
    XmlTextPtr text(raw);
    // The partial file is made in the target's folder: for "menus/objects.xml" that is "menus",
    // and for a bare name it is ".".
    const size_t slash = path.find_last_of('/');
    CPartialFile file;
    // Any failed step, whether dump, create, write or commit, returns false and traces errno.
    if (!text || size < 0 || !file.Create(slash == std::string::npos ? "." : path.substr(0, slash)) ||
        !file.Write(reinterpret_cast<const char*>(text.get()), static_cast<size_t>(size)) || !file.Commit(path)) {
        TRACE("Catalogue %s not written: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    return true;
}
