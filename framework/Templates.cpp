// Windows built from named templates (tool windows, dialogs, imported objects), and saved user
// controls copied into the project.

#include "CBoundedRead.h"
#include "CFactoryRegistry.h"
#include "CModule.h"
#include "PlainFile.h"
#include "RectConversion.h"
#include "WindowCreation.h"
#include "basalt.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

namespace fs = std::filesystem;

namespace {

using TemplateRegistry = CFactoryRegistry<TEMPLATEFACTORY>;
using TemplateEntry = TemplateRegistry::Entry;

// Maps each template name to the factory that builds it. Each entry also records the module that
// was loading when it was added, so that module's templates can be removed together.
TemplateRegistry g_templates;

bool FindTemplate(const std::string& name, TemplateEntry& out) { return g_templates.Find(name, out); }

// ---- definitions ----------------------------------------------------------------------------

struct TemplateDefinition {
    std::string name;   // the template
    // In the title form this is the window's title, and it falls back to the template name. In the
    // import form it is the object name and must be given.
    std::string title;  // or the object name
    // x and y are read only by the import form; the title form leaves them at 0.
    int x = 0;
    int y = 0;
};

// <name> ["<title>"]: text before the first double quote, then the quoted text.
bool SplitNameAndTitle(std::string_view text, TemplateDefinition& def, std::string_view& rest, std::string& error)
{
    // Without a double quote, open is npos and the whole text becomes the name. For example,
    // `Palette "Tools"` gives the name "Palette" and the title "Tools", with rest empty.
    const size_t open = text.find('"');
    def.name = std::string(TrimBlanks(text.substr(0, open)));
    if (def.name.empty()) {
        error = "no template name";
        return false;
    }
    // With no quoted part, the title stays empty and nothing follows.
    if (open == std::string_view::npos) {
        rest = {};
        return true;
    }
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) {
        error = "the title has no closing double quote";
        return false;
    }
    // The title is kept exactly as quoted, inner blanks included. A pair "" gives an empty title,
    // which is the same as giving none.
    def.title = std::string(text.substr(open + 1, close - open - 1));
    rest = TrimBlanks(text.substr(close + 1));
    return true;
}

bool ParseTitleForm(const char* definition, TemplateDefinition& def, std::string& error)
{
    std::string_view rest;
    if (!SplitNameAndTitle(definition, def, rest, error))
        return false;
    // An empty title falls back to the template name. Any text after the closing quote is not read
    // in this form.
    if (def.title.empty())
        def.title = def.name;
    return true;
}

// One decimal int at the start of `text`; advances past it.
bool ReadNumber(std::string_view& text, int& value)
{
    text = TrimBlanks(text);
    // strtol needs a zero-terminated string, which a view does not promise, so at most 24
    // characters are copied into one.
    std::string digits(text.substr(0, std::min<size_t>(text.size(), 24)));
    char* end = nullptr;
    errno = 0;
    const long number = strtol(digits.c_str(), &end, 10);
    // Fails when no digit was read or the number is outside the range of long or int. In that case
    // value is left unchanged.
    if (end == digits.c_str() || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = int(number);
    // Moves past the characters strtol used, so "12,30" gives 12 and leaves ",30".
    text.remove_prefix(size_t(end - digits.c_str()));
    return true;
}

// <name> "<object name>" x,y [word]
bool ParseImportForm(const char* definition, TemplateDefinition& def, std::string& error)
{
    std::string_view rest;
    if (!SplitNameAndTitle(definition, def, rest, error))
        return false;
    if (def.title.empty()) {
        error = "no object name in double quotes";
        return false;
    }
    // The name must fit the object's name field together with its terminator.
    if (def.title.size() >= HOSTINFO_NAME_SIZE) {
        error = "object name too long";
        return false;
    }
    // The comma must directly follow x. `Gauge "Speed" 10, 20 big` gives 10 and 20, but "10 ,20"
    // fails, because rest then starts with a blank.
    bool position = ReadNumber(rest, def.x) && !rest.empty() && rest.front() == ',';
    if (position) {
        rest.remove_prefix(1);
        position = ReadNumber(rest, def.y);
    }
    if (!position)
        error = "position x,y expected after the name";
    return position;  // a word that follows is not used
}

// ---- windows --------------------------------------------------------------------------------

HWND Build(const char* what, HOSTINFO* root, HWND parent, const TemplateDefinition& def, const std::string& name)
{
    // Returns null, with a trace naming the caller `what`, when no template has this name or its
    // factory makes no window.
    TemplateEntry entry;
    if (!FindTemplate(def.name, entry)) {
        TRACE("%s: Template not found: %s\n", what, def.name.c_str());
        return nullptr;
    }
    CREATESTRUCT cs;
    // The factory receives the root through lpCreateParams, along with the parent, the position
    // and the name the object is to have.
    cs.lpCreateParams = root;
    cs.hwndParent = parent;
    cs.x = def.x;
    cs.y = def.y;
    cs.name = name;
    cs.className = entry.name;
    HWND window = entry.factory(cs);
    if (!window)
        TRACE("%s: template %s made no window for \"%s\"\n", what, entry.name.c_str(), name.c_str());
    return window;
}

// The object takes the window's place and is entered under `name`.
bool EnterTemplateObject(HOSTINFO* root, HWND window, HOSTINFO* object, const std::string& name)
{
    // The window's geometry is converted to the record's form, with right and bottom exclusive,
    // before the object is entered.
    object->m_rcPosition = ToRect(window->geometry());
    return EnterWindowObject("Template window", root, window, object, name);
}

// Tool windows and dialogs: separate windows, owned by the root's top-level window.
HWND LoadWindow(const char* what, HOSTINFO* root, const char* definition)
{
    if (!CanCreateWindow(what, definition))
        return nullptr;
    TemplateDefinition def;
    std::string error;
    if (!ParseTitleForm(definition, def, error)) {
        TRACE("%s: %s: %s\n", what, error.c_str(), definition);
        return nullptr;
    }
    // The owner is the top-level window of the root's window. It is null when there is no root or
    // the root has no window, and the window then stays as the factory made it.
    HWND owner = root && root->m_hWnd ? root->m_hWnd->window() : nullptr;
    HWND window = Build(what, root, owner, def, def.title);
    if (!window)
        return nullptr;
    // A separate window that the root's top-level window owns (and deletes).
    if (owner && (!window->parentWidget() || window->parentWidget() == owner))
        window->setParent(owner, window->windowFlags() | Qt::Window);
    // A window without an object is returned as it is and is not entered in the root. A window
    // with one is entered under a free name derived from the title, or deleted when no name is
    // found or entering fails.
    HOSTINFO* object = a_GetWindowHostinfo(window);
    if (object) {
        const std::string name = FreeObjectName("Template window", root, def.title);
        if (name.empty() || !EnterTemplateObject(root, window, object, name)) {
            delete window;  // its class deletes the object with it
            return nullptr;
        }
    }
    return window;
}

// ---- user controls --------------------------------------------------------------------------

bool IsInside(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    // Both paths are resolved first, so ".." and links in their existing parts cannot lead out of
    // the folder.
    const fs::path real = fs::weakly_canonical(path, ec);
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    // Paths are compared component by component, not as strings: /p/Temp/x is inside /p/Temp, but
    // /p/Temp2 is not.
    auto mismatch = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return mismatch.first == base.end();
}

// True only when b exists and names the same file or folder as a.
bool SamePath(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace

void UnregisterModuleTemplates(const CModule* module) { g_templates.RemoveOwnedBy(module); }

BOOL a_RegisterTemplate(const char* name, TEMPLATEFACTORY factory)
{
    // The module being loaded is recorded as the owner, so UnregisterModuleTemplates drops this
    // template when that module goes.
    return g_templates.Add("a_RegisterTemplate", name, factory, LoadingModule());
}

BOOL a_UnregisterTemplate(const char* name) { return g_templates.Remove(name); }

HWND a_LoadTemplate(HOSTINFO* root, const char* definition)
{
    return LoadWindow("a_LoadTemplate", root, definition);
}

HWND a_CreateDialog(int, HOSTINFO* root, const char* definition)
{
    return LoadWindow("a_CreateDialog", root, definition);
}

// The object name is reserved before the window is built, so the factory receives the final name.
HWND a_ImportTemplate(int, HOSTINFO* root, const char* definition)
{
    if (!CanCreateWindow("a_ImportTemplate", definition))
        return nullptr;
    TemplateDefinition def;
    std::string error;
    if (!ParseImportForm(definition, def, error)) {
        TRACE("a_ImportTemplate: %s: %s\n", error.c_str(), definition);
        return nullptr;
    }
    const std::string name = FreeObjectName("Template window", root, def.title);
    if (name.empty())
        return nullptr;
    HWND parent = root ? root->m_hWnd : nullptr;
    HWND window = Build("a_ImportTemplate", root, parent, def, name);
    if (!window)
        return nullptr;
    // Puts the window under the root's window if the factory chose another parent.
    if (parent && window->parentWidget() != parent)
        window->setParent(parent);
    // The window is made a child rather than a popup, so def.x and def.y place it inside its
    // parent.
    a_SetWindowStyle(window, (a_GetWindowStyle(window) & ~WS_POPUP) | WS_CHILD);
    window->move(def.x, def.y);
    HOSTINFO* object = a_GetWindowHostinfo(window);
    if (!object) {
        window->show();  // no layer will ever show it
        return window;
    }
    if (!EnterTemplateObject(root, window, object, name)) {
        delete window;
        return nullptr;
    }
    window->hide();  // the view shows the windows of the active layer
    return window;
}

HWND a_AddUserControl(HWND window, const char* path)
{
    // O_NOFOLLOW refuses a symbolic link as the last component. A null or empty path leaves the
    // descriptor closed, which is traced and gives null.
    const UniqueFd file = path && *path ? OpenPlainFile(path, O_RDONLY | O_NOFOLLOW) : UniqueFd();
    if (!file.IsOpen()) {
        TRACE("a_AddUserControl: no user-control file %s\n", path ? path : "");
        return nullptr;
    }
    return a_AddUserControl(window, path, file.Get());
}

// Copies the file read through fd into the "User Controls" folder under Temp, together with a
// picture folder named by its stem. Every path returns null.
HWND a_AddUserControl(HWND, const char* path, int fd)
{
    std::error_code ec;
    const fs::path source = path ? fs::path(path) : fs::path();
    // The path is tested with symlink_status here as well, because callers may pass their own fd.
    if (source.empty() || fs::is_symlink(fs::symlink_status(source, ec))) {
        TRACE("a_AddUserControl: no user-control file %s\n", path ? path : "");
        return nullptr;
    }
    const fs::path temp = fs::path(a_GetProgramFolder()) / "Temp";
    const fs::path library = a_MakeFullTempPathName("User Controls");
    // Refuses a library folder that is a link or resolves outside the program's Temp folder.
    if (fs::is_symlink(fs::symlink_status(library, ec)) || !IsInside(library, temp)) {
        TRACE("a_AddUserControl: %s is not inside the project's Temp folder\n", library.c_str());
        return nullptr;
    }
    // Failure to create the folder is ignored here and shows up as a failed copy.
    fs::create_directories(library, ec);
    const fs::path copy = library / source.filename();
    if (!CopyPlainFile(fd, copy.c_str(), CBoundedRead::TEXT_BOUND)) {
        TRACE("a_AddUserControl: can not copy %s: %s\n", source.c_str(), strerror(errno));
        return nullptr;
    }
    // Pictures for /x/Gauge.ctl are in /x/Gauge and are copied to <library>/Gauge. A linked folder
    // is not copied, and neither is one that is already that copy.
    const fs::path pictures = source.parent_path() / source.stem();
    const fs::path picturesCopy = library / source.stem();
    if (fs::is_directory(fs::symlink_status(pictures, ec)) && !SamePath(pictures, picturesCopy))
        a_CopyDirectory(pictures.c_str(), picturesCopy.c_str(), PICTURE_READ_BOUND, USER_CONTROL_PICTURES_BOUND);
    return nullptr;
}
