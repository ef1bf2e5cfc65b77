#pragma once
// The chart's series and colour bands as plain objects: settings and values
// only. A ChartView draws whatever is attached to it; an object can be
// detached and attached again (the shell's reusable series and bands live for
// the whole run), or be created by the view and freed when the view clears.

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

namespace chart {

class ChartView;

enum class Axis { Left, Right };

// The automatic colour of the series at this position; positions past the
// palette's end wrap around, never read beyond it.
QColor PaletteColour(int position);
// The palette without the colours whose hue is that of one of the given
// colours (the standard bands behind the series), so a line never reads as
// a band's status.
QColor PaletteColourBeside(int position, const std::vector<QColor>& beside);

class Series {
public:
    Series() = default;
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;
    virtual ~Series();

    QString title;
    bool inLegend = true;
    QColor colour;          // invalid: the palette colour of the series' position
    int transparency = 0;   // per cent

    ChartView* parentChart() const { return view_; }

protected:
    // Asks the view (if any) to draw again.
    void changed();

private:
    friend class ChartView;
    ChartView* view_ = nullptr;
};

// Values over x (a day count from 1899-12-30 with the time as fraction when
// xDates is set) on one vertical axis.
class XYSeries : public Series {
public:
    Axis axis = Axis::Left;
    bool xDates = false;

    void addXY(double x, double y);
    void clear();
    const std::vector<QPointF>& points() const { return points_; }

private:
    std::vector<QPointF> points_;
};

class LineSeries : public XYSeries {
public:
    enum class Pointer { Circle, Square };
    int penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool pointsVisible = false;
    Pointer pointer = Pointer::Circle;
    int pointerSize = 3;            // half the marker's width, in pixels
    bool allowSinglePoint = false;  // one point alone is drawn as a marker
};

// Bars stand on 0 (or on the bars below them in a stacked group) and are
// centred on their x, filled and outlined alike in the series colour; see
// ChartView for their width.
class BarSeries : public XYSeries {
public:
    bool stacked = false;   // stacked bars of one group share a place at each x
    int stackGroup = 0;
};

class PieSeries : public Series {
public:
    enum class Marks { LabelValue, LabelPercent };
    struct Slice {
        QString label;
        double value = 0;
        QColor colour;
    };
    Marks marks = Marks::LabelValue;
    bool marksVisible = true;
    int markDecimals = -1;  // decimals of a value mark; -1: up to 15 significant digits
    double rotation = 90;   // degrees, where the first slice starts
    QColor markArrowColour = Qt::black;

    void addSlice(double value, const QString& label, const QColor& colour);
    void clear();
    const std::vector<Slice>& slices() const { return slices_; }

private:
    std::vector<Slice> slices_;
};

// Values around a circle, one spoke per point, the spokes labelled.
class RadarSeries : public Series {
public:
    struct Point {
        QString label;
        double value = 0;
    };
    int penWidth = 1;
    bool circleLabels = true;

    void add(double value, const QString& label);
    void clear();
    const std::vector<Point>& values() const { return points_; }

private:
    std::vector<Point> points_;
};

// A horizontal band of colour across the plot between two values of a
// vertical axis, painted under the series. Start and end may come in either order.
class BandTool {
public:
    BandTool() = default;
    BandTool(const BandTool&) = delete;
    BandTool& operator=(const BandTool&) = delete;
    ~BandTool();

    double start = 0;
    double end = 0;
    QColor colour{Qt::white};
    int transparency = 0;   // per cent
    bool outlineVisible = true;
    bool active = true;
    Axis axis = Axis::Left;

    ChartView* parentChart() const { return view_; }

private:
    friend class ChartView;
    ChartView* view_ = nullptr;
};

}  // namespace chart
