#pragma once
// Draws a day of the weather history into a client area: hour and degree grid with labels, the
// temperature curve, the day's maximum and minimum marked and written, and the date.

class CWeatherHistory;
class QPainter;
class QSize;

void PaintWMR928Graph(QPainter& dc, const CWeatherHistory& history, const QSize& client);
