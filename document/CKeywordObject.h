#pragma once
// A drawn object whose lines go through its keyword table: `T` gives the table (Keywords()), the
// name its debug texts use (TRACE_NAME) and the keyword of its definition line (DEFINITION).
// The property dialog of each kind is registered by the program; with none the command does
// nothing.

#include "CDrawnObject.h"
#include "CKeywordTable.h"

#include <functional>

template <class T>
class CKeywordObject : public CDrawnObject {
public:
    using CDrawnObject::CDrawnObject;

    // line: the address of "keyword=value"; 1 when handled.
    long OnLoad(UINT code, long line) override
    {
        return T::Keywords().ExecuteLine(Self(), code, a_LineText(line), T::TRACE_NAME);
    }
    // file: a FILE*; save code 0 writes the lines of the main project text.
    long OnSave(UINT saveCode, long file) override
    {
        if (saveCode != 0) {
            TRACE("Unknown wSaveCode %x\n", saveCode);
            return 0;
        }
        T::Keywords().Save(Self(), a_SaveFile(file), T::DEFINITION);
        return 0;
    }
    long OnSaveToListCtrl(UINT, long listView) override
    {
        T::Keywords().FillList(Self(), a_ListView(listView));
        return 0;
    }
    void ShowPropertyDialog() override
    {
        if (const auto& runner = PropertyDialogRunner())
            runner(Self());
    }

    static void SetPropertyDialogRunner(std::function<void(T&)> runner) { PropertyDialogRunner() = std::move(runner); }

private:
    static std::function<void(T&)>& PropertyDialogRunner()
    {
        static std::function<void(T&)> runner;
        return runner;
    }
    T& Self() { return static_cast<T&>(*this); }
};
