/*
 * Provides two HOSTINFO objects for the framework tests. The root hands out its own object table
 * and records every system call and every loaded line it receives. The windowless object answers
 * find, set and get requests for a fixed keyword list and stores each value as text. Keyword
 * indexes count from 1: REQ_FIND returns the keyword's position plus one, REQ_SET and REQ_GET take
 * that index back, and index 0 is refused.
 */
#pragma once
// Small object classes for the framework tests: a root that owns the object table, and an object
// without a window that answers requests and records what it was told.

#include "basalt.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TestRoot : public HOSTINFO {
public:
    bool HasHostinfoTable() override { return true; }
    CHashTable<HOSTINFO*>* GetHostinfoTable() override { return &table; }
    long OnSystem(UINT code, long param) override
    {
        // The system call's parameter is kept as the object pointer it carries.
        system.emplace_back(code, reinterpret_cast<HOSTINFO*>(param));
        return 0;
    }
    long OnLoad(UINT code, long line) override
    {
        // Every line is taken and answers 1; its text is copied, so the caller's buffer may go
        // afterwards.
        lines.emplace_back(code, reinterpret_cast<const char*>(line));
        return 1;
    }

    // The table that GetHostinfoTable returns.
    CHashTable<HOSTINFO*> table{16, false};
    std::vector<std::pair<UINT, HOSTINFO*>> system;
    std::vector<std::pair<UINT, std::string>> lines;
};

// Knows the keywords given at construction; keeps their values as text.
class TestObject : public HOSTINFO {
public:
    explicit TestObject(const char* name, std::vector<std::string> keywords = {"gain", "level", "text"})
        : m_keywords(std::move(keywords))
    {
        SetName(name);
    }

    long OnSystem(UINT code, long param) override
    {
        system.emplace_back(code, reinterpret_cast<HOSTINFO*>(param));
        // The hook runs after the call has been recorded, so it can already see the call in
        // `system`.
        if (onSystem)
            onSystem(code);
        return 0;
    }

    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        switch (request->dwOperation) {
        case REQ_FIND:
            for (size_t i = 0; i < m_keywords.size(); ++i) {
                if (m_keywords[i] == static_cast<const char*>(request->pValue)) {
                    request->dwIndex = uint32_t(i + 1);
                    return 1;
                }
            }
            return 0;
        case REQ_SET:
            // Only text values are taken; any other type, or index 0, answers 0.
            if (request->dwIndex == 0 || request->dwType != TYPE_TEXT)
                return 0;
            values[m_keywords[request->dwIndex - 1]] = static_cast<const char*>(request->pValue);
            return 1;
        case REQ_GET:
            if (request->dwIndex == 0 || request->dwType != TYPE_TEXT)
                return 0;
            // The answer is cut to REQUEST_TEXT_SIZE. A keyword never set reads as empty, because
            // the map's operator[] inserts an empty value.
            snprintf(static_cast<char*>(request->pValue), REQUEST_TEXT_SIZE, "%s",
                     values[m_keywords[request->dwIndex - 1]].c_str());
            return 1;
        default:
            return 0;
        }
    }

    std::map<std::string, std::string> values;
    std::vector<std::pair<UINT, HOSTINFO*>> system;
    std::function<void(UINT)> onSystem;

private:
    std::vector<std::string> m_keywords;
};
