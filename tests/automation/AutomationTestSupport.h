#pragma once
// Shared by the automation tests: a time zone for the length of a test, UTC times written as
// dates, and a small object window whose integer keyword "gain" answers gets the way pollers
// expect (nonzero and written only when the value differs from the caller's).

#include "AutomationClock.h"
#include "CalendarTime.h"
#include "ScopedTimeZone.h"
#include "basalt.h"

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* BERLIN = "Europe/Berlin";
inline constexpr const char* UTC_ZONE = "UTC";

// A UTC time from a written date: Utc(2024, 12, 24, 8, 0, 0).
inline int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    CivilTime fields;
    fields.year = year;
    fields.month = month - 1;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return UtcFieldsToTime(fields);
}

// An object with one integer keyword "gain" (row 1). Lines "gain=<n>" set it; every set is
// recorded with the automation clock's time.
class GainObject : public HOSTINFO {
public:
    static constexpr uint32_t GAIN_ROW = 1;

    long OnLoad(UINT, long line) override
    {
        std::string keyword, value;
        const char* text = reinterpret_cast<const char*>(line);
        if (!text || !a_GetKeyword(text, keyword) || keyword != "gain" || !a_GetParameter(text, value))
            return 0;
        Set(atoi(value.c_str()));
        return 1;
    }

    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (!request)
            return 0;
        ++requests;
        if (request->dwOperation == REQ_FIND) {
            const char* keyword = static_cast<const char*>(request->pValue);
            request->dwIndex = keyword && strcmp(keyword, "gain") == 0 ? GAIN_ROW : 0;
            return request->dwIndex;
        }
        if (request->dwIndex != GAIN_ROW || request->dwType != TYPE_INT || !request->pValue)
            return 0;
        int* value = static_cast<int*>(request->pValue);
        if (request->dwOperation == REQ_SET) {
            Set(*value);
            return 1;
        }
        if (request->dwOperation != REQ_GET || *value == gain)
            return 0;
        *value = gain;
        return 1;
    }

    void Set(int value)
    {
        gain = value;
        sets.push_back(AutomationClock::Current().Now());
    }

    int gain = 0;
    int requests = 0;
    std::vector<int64_t> sets;  // clock times of the sets
};

// The object's window; it enters the object in the root's table and takes it out again.
class GainWindow : public QWidget, public CObjectWindow {
public:
    GainWindow(HOSTINFO* root, const char* name) : CObjectWindow(this)
    {
        object.SetName(name);
        a_InitializeHostinfo(this, &object, root);
        a_AddHostinfo(root, &object);
    }
    ~GainWindow() override
    {
        if (HOSTINFO* root = object.m_pParent; root && a_FindHostinfo(root, object.GetName()) == &object)
            a_RemoveHostinfo(root, &object);
    }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_GETHOSTINFO:
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&object));
        case WM_APP_REQUEST:
            return object.OnMessage(0, long(lParam));
        case WM_APP_LINE:
            return object.OnLoad(0, long(lParam));
        default:
            return 0;
        }
    }

    GainObject object;
};
