#pragma once
// The map status bar: ten text panels in a QStatusBar (labels in the order they
// were added). The main window writes the captions of panels 0, 2, 4 and 6;
// the map component writes the others.

#include <QString>

class QLabel;
class QStatusBar;

namespace gismap {

constexpr int kStatusPanelCount = 10;

// Adds the ten panels with their widths and the main window's captions.
void BuildMapStatusBar(QStatusBar* bar);
// The panel's label, or null when the bar or the panel is missing.
QLabel* StatusPanel(const QStatusBar* bar, int index);
QString StatusPanelText(const QStatusBar* bar, int index);
// Writes the panel when it exists; nothing otherwise.
void SetStatusPanelText(QStatusBar* bar, int index, const QString& text);

// The selection report at the bar's right end ("3 selected", "5 found");
// made on first use, after the ten panels.
void SetSelectionReport(QStatusBar* bar, const QString& text);
QString SelectionReport(const QStatusBar* bar);

// Panel 7: "1:%.0f" of the reciprocal of the viewer's scale (1:50000); empty
// when the scale is not a positive finite number.
QString FormatScale(double scaleAsFloat);
// Panel 9: the mouse position, with the pixel value under it, or a measurement.
QString FormatPosition(double x, double y);
QString FormatPosition(double x, double y, double z);
QString FormatLength(double km);
QString FormatLengthArea(double km, double km2);

}  // namespace gismap
