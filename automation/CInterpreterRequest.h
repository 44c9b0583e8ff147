#pragma once
// One numbered input of the interpreter: the request that is sent to the bound object, followed
// by the interpreter's own fields. Owned by its slot; never copied or moved, so the request's
// text pointers into its own strings stay valid.

#include "HOSTINFO.h"

#include <cstdint>
#include <string>

struct CInterpreterRequest : REQUESTITEM {
    CInterpreterRequest() = default;
    CInterpreterRequest(const CInterpreterRequest&) = delete;
    CInterpreterRequest& operator=(const CInterpreterRequest&) = delete;

    // Redefines the record for a keyword look-up; the last value stays.
    void Define(const std::string& newKeyword, const std::string& newObjectName)
    {
        keyword = newKeyword;
        objectName = newObjectName;
        dwOperation = REQ_FIND;
        dwIndex = 0;
        dwType = 0;
        dwLoadCode = 0;
        pValue = keyword.data();
        pKeyword = keyword.c_str();
        dwReserved = 0;
        pBound = nullptr;
        reread = true;
    }

    // The object part of the name ("Amp1" of "Amp1.ch2"), which binding compares.
    std::string ObjectHead() const { return objectName.substr(0, objectName.find('.')); }
    // The sub-address after the first "." ("ch2"), or null when the name has none. The request's
    // reserved word is 32 bits wide, so the sub-address is kept here.
    const char* SubAddress() const
    {
        size_t dot = objectName.find('.');
        return dot == std::string::npos ? nullptr : objectName.c_str() + dot + 1;
    }

    std::string keyword;          // the parameter name
    std::string objectName;       // the object name, dotted part included
    HOSTINFO* pBound = nullptr;   // null while no object of that name exists
    std::string lastValue;        // the text last read from the object
    uint64_t generation = 0;      // changes whenever the record is redefined or (un)bound
    // A redefinition sets in<n> to 0 while the last value stays: the next poll must read the
    // object's value even when it equals the last value.
    bool reread = true;
};
