/*
 * Declares the test button's keyword table: shared rows from CommonRow plus its own saved "label"
 * row, bound to m_label through TextRow. Rows between Nothing and End stand in alphabetical order,
 * case aside.
 */
#include "TESTBUTTONPROPERTIES.h"

#include "CommonRow.h"

const CONTROLKEYWORD TESTBUTTONPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::Bitmap,
    CommonRow::Caption,
    CommonRow::Click,
    CommonRow::Connection,
    CommonRow::Interval,
    {"label", &KeywordRow<TESTBUTTONPROPERTIES, &TESTBUTTONPROPERTIES::LabelRow>, KW_SAVED},
    CommonRow::Layer,
    CommonRow::Level,
    CommonRow::End,
};

const CUserControl::Keywords TESTBUTTONPROPERTIES::KEYWORDS{s_keywords, Lookup::Halving,
                                                            "Test button Keyword not found: %s\n"};

TESTBUTTONPROPERTIES::TESTBUTTONPROPERTIES() : CUserControl(KEYWORDS) {}

BOOL TESTBUTTONPROPERTIES::LabelRow(REQUESTITEM* request, TESTBUTTONPROPERTIES* control)
{
    // Reading and writing m_label are left to TextRow.
    return TextRow(request, control->m_label);
}
