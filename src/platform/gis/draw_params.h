#pragma once
// Drawing parameters of a layer and of a single shape. Sizes and widths follow
// the platform's sign rule: a negative value is in screen pixels (-8 is 8 px),
// a positive value is in twips (1/1440 inch), 0 draws nothing.

#include "platform/gis/types.h"

#include <QColor>
#include <string>

namespace gis {

struct MarkerParams {
    MarkerStyle style = MarkerStyle::Box;
    QColor color{128, 128, 128};
    int size = -8;
    QColor outlineColor{0, 0, 0};
    int outlineWidth = -1;
    bool operator==(const MarkerParams&) const = default;
};

struct LineParams {
    QColor color{0, 0, 0};
    int width = -1;
    QColor outlineColor{0, 0, 0};
    int outlineWidth = 0;
    bool operator==(const LineParams&) const = default;
};

struct AreaParams {
    QColor color{192, 192, 192};
    AreaPattern pattern = AreaPattern::Solid;
    QColor outlineColor{0, 0, 0};
    int outlineWidth = -1;
    bool operator==(const AreaParams&) const = default;
};

struct LabelParams {
    std::string value;  // empty: no label
    QColor color{0, 0, 0};
    bool visible = true;
    bool operator==(const LabelParams&) const = default;
};

struct ChartParams {
    std::string values;  // the platform's value text, e.g. "0:0:10:20:30" (empty: no chart)
    ChartStyle style = ChartStyle::Pie;
    int size = 0;
    bool operator==(const ChartParams&) const = default;
};

struct DrawParams {
    MarkerParams marker;
    LineParams line;
    AreaParams area;
    LabelParams labels;
    ChartParams chart;
    bool visible = true;  // false: not drawn and left out of query results that honour it
    bool operator==(const DrawParams&) const = default;
};

}  // namespace gis
