#pragma once
// The open dialog's filter for every layer file the stand-in reads, in Qt's
// "Name (*.a *.b);;…" form. Entry 1 takes all of them; entries 8, 9 and 10
// are the arc, polygon and label classes of an Arc/Info coverage, which the
// "Add layer" command opens by appending "?ARC", "?PAL" or "?LAB" to the path.

#include <QString>

namespace gismap {

QString LayerFileFilter();
// The class suffix for a chosen filter entry (counted from 1), empty for others.
QString CoverageClassSuffix(int filterIndex);

}  // namespace gismap
