#pragma once
// The EQ screen of the touch display: the summed curve of a 300-point response in the upper area
// and one box per section with its type, frequency, gain, slope and q, drawn command by command.

#include "display/CILCDWriter.h"
#include "display/FILTERRESPONSE.h"

// Draws the curve of `response` and the boxes of its first two sections.
void DrawILCDCurve(CILCDWriter& display, const FILTERRESPONSE& response);
