#pragma once
// The keywords of "Kelo.INI": a table sorted by strcmp (row 0 a dummy) with one handler per
// keyword that answers get (1) and set (2) of text (type 11).

#include "HOSTINFO.h"

#include <string>

class CMainFrame;

using MAINFRAMEKEYWORD = KEYWORDENTRY_T<CMainFrame>;

const MAINFRAMEKEYWORD* MainFrameKeywords();
int MainFrameKeywordCount();  // rows with the dummy, without the terminating row
// The row of the keyword; 0 when it is not in the table.
int FindMainFrameKeyword(const char* keyword);

struct HOSTRECT {
    int x = 0, y = 0, width = 0, height = 0;
};
// Reads "x,y,wxh"; false when four numbers are not found.
bool ParseHostRect(const char* text, HOSTRECT& rect);
// Keeps at least 100 x 100 pixels of the window on a virtual screen of the given size.
HOSTRECT ClampHostRect(HOSTRECT rect, int screenWidth, int screenHeight);
// The logging options of a "logging" value (bits 0..3); options are only added.
void ParseLoggingOptions(const char* text, uint32_t& options);
std::string LoggingOptionsText(uint32_t options);
// A hexadecimal language id with or without "0x"; false when the text is no such number.
bool ParseLanguage(const char* text, uint16_t& language);
