#pragma once
// The chart's export: the picture on show saved as an image, a drawing or a
// document, the format chosen by the file name's extension.

#include "platform/dialogs/dialogs.h"

#include <QString>

class QWidget;

namespace chart {

// The formats offered, in the file chooser's filter form.
QString ExportFilter();

// Saves the widget's picture at its current size to path (.png, .jpg,
// .jpeg, .bmp, .svg or .pdf); false when the format is unknown or the file
// cannot be written (then reason, when given, tells the system's reason).
bool SaveChartPicture(QWidget& chart, const QString& path, QString* reason = nullptr);

// Asks for a file and saves the picture there; a failure is shown as an
// error. False when cancelled or failed.
bool ExportChart(QWidget& chart, platform::Dialogs& dialogs);

}  // namespace chart
