#pragma once
// Drawing parameters of a layer and of a single shape. Sizes and widths follow
// the platform's sign rule: a negative value is in screen pixels (-8 is 8 px),
// a positive value is in twips (1/1440 inch), 0 draws nothing.

#include "platform/gis/types.h"

#include <QColor>
#include <string>
#include <vector>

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
    std::string value;  // empty: no label, unless a field is named
    std::string field;  // the label is this field's value when `value` is empty
    int fontSize = 0;   // points; 0: the default size
    QColor color{0, 0, 0};
    bool visible = true;
    // A band of this colour around the letters keeps the text readable on any
    // background; an invalid colour draws none. Its width in the sign rule.
    QColor halo;
    int haloWidth = -2;
    bool operator==(const LabelParams&) const = default;
};

struct ChartParams {
    // "min:max:v1:v2..." ("0:0:12:8:0": scale from the values, then three values); empty: no chart.
    std::string values;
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

// The parts of a chart value text: the scale's minimum and maximum and the
// values; false when the text is empty or a part is not a number.
struct ChartValues {
    double minimum = 0;
    double maximum = 0;
    std::vector<double> values;
};
bool ParseChartValues(const std::string& text, ChartValues& out);

// The halo that sets off text of the given colour: black behind light text,
// white behind dark text.
QColor ContrastHalo(const QColor& text);

}  // namespace gis
