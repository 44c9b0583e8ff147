#include "WebValues.h"

#include "ConsoleKeywordRequest.h"
#include "ConsoleRights.h"
#include "ObjectWindow.h"
#include "WebText.h"
#include "basalt.h"

#include <QJsonObject>

namespace {

using Outcome = WebValueAnswer::Outcome;

constexpr int MAX_LAYERS = 32;

// The object at the path in the station's code page, null when there is none or the user does not
// reach it.
HOSTINFO* Reached(HOSTINFO* root, const ConsoleRights& rights, const std::string& path)
{
    if (path.size() > ConsoleKeywordRequest::VALUE_LIMIT)
        return nullptr;
    HOSTINFO* object = a_FindHostinfo(root, path.c_str());
    return object && rights.Reaches(object) ? object : nullptr;
}

WebValueAnswer Read(ConsoleKeywordRequest& request)
{
    std::string value;
    if (!request.Get(value))
        return {Outcome::NotFound, {}};
    return {Outcome::Done, Utf8Text(value)};
}

// Runs `use` with the request of the keyword on the object, both named in UTF-8, when the user
// reaches the object and its look-up finds a row for the keyword; not found otherwise.
template <class Use>
WebValueAnswer WithKeyword(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                           const std::string& keyword, Use use)
{
    const std::optional<std::string> path = StationText(object);
    const std::optional<std::string> name = StationText(keyword);
    HOSTINFO* target = path && name ? Reached(root, rights, *path) : nullptr;
    if (!target || name->size() > ConsoleKeywordRequest::VALUE_LIMIT)
        return {Outcome::NotFound, {}};
    ConsoleKeywordRequest request(target, *name);
    return request.Found() ? use(request) : WebValueAnswer{Outcome::NotFound, {}};
}

} // namespace

WebValueAnswer WebGetValue(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                           const std::string& keyword)
{
    return WithKeyword(root, rights, object, keyword, [](ConsoleKeywordRequest& request) { return Read(request); });
}

WebValueAnswer WebSetValue(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                           const std::string& keyword, const std::string& value)
{
    return WithKeyword(root, rights, object, keyword, [&](ConsoleKeywordRequest& request) -> WebValueAnswer {
        const std::optional<std::string> text = StationText(value);
        if (!text || text->size() > ConsoleKeywordRequest::VALUE_LIMIT || text->empty())
            return {Outcome::BadValue, {}};
        // The rights judge the row the look-up confirmed, by its keyword, as the console's do.
        if (!rights.MaySet(request.Object(), request.Keyword(), *text))
            return {Outcome::Forbidden, {}};
        if (!request.Set(*text))
            return {Outcome::Refused, {}};
        return Read(request);
    });
}

QJsonArray WebObjects(HOSTINFO* root, const ConsoleRights& rights)
{
    QJsonArray objects;
    CHashTable<HOSTINFO*>* table = root && root->HasHostinfoTable() ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return objects;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        if (!object || object == root || !rights.Reaches(object))
            continue;
        QJsonArray layers;
        for (int number = 1; number <= MAX_LAYERS; ++number)
            if (object->m_dwLayers >> (number - 1) & 1)
                layers.append(number);
        objects.append(QJsonObject{
            {"name", QString::fromStdString(Utf8Text(object->GetName()))},
            {"class", QString::fromStdString(object->m_hWnd ? a_GetWindowClassName(object->m_hWnd) : std::string())},
            {"layers", layers},
        });
    }
    return objects;
}
