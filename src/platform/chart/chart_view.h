#pragma once
// The chart widget: draws the attached series and bands on Qt Charts.
// Settings live in plain fields (the look below, the series' own fields);
// attaching, detaching and changing values schedule a redraw, refresh()
// redraws at once. Axes always scale to the values they show.

#include "platform/chart/series.h"

#include <QChartView>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

class QAbstractAxis;
class QChart;
class QPolarChart;

namespace chart {

class Underlay;

// Where n pies stand in the plot: a grid of cells, as many columns as give
// the largest cells, each pie filling most of its cell (the rest holds its
// outside labels and its title).
struct PieGrid {
    int columns = 1;
    int rows = 1;
    double diameter = 0;  // pixels
    bool marksShown = false;
    // Too many pies for whole marks: each mark shows its value only (the
    // legend names the slices), and only on slices of a readable size.
    bool compactMarks = false;
    QPointF centre(const QRectF& plot, int i) const
    {
        const double w = plot.width() / columns;
        const double h = plot.height() / rows;
        return {plot.left() + (i % columns + 0.5) * w, plot.top() + (i / columns + 0.5) * h};
    }
};

struct AxisLook {
    QString title;
    bool titleVisible = true;
    QFont titleFont;
    bool inverted = false;
    bool gridVisible = true;
};

struct ChartLook {
    QColor colour{Qt::white};
    QString title;
    bool titleVisible = false;
    QFont titleFont;
    QColor titleColour{Qt::black};
    bool legendVisible = true;
    bool axesVisible = true;
    AxisLook left;
    AxisLook right;
    AxisLook bottom;
    bool wallsVisible = true;   // the plot area's background and frame
    bool zoomAllowed = true;    // rubber-band zoom with the mouse
    QColor zoomColour{Qt::red};  // the rubber band's
};

// The look a reset restores (only the items it names, axis titles cleared;
// the left and bottom grids and the title text stay as they were).
void RestoreDefaultLook(ChartLook& look);

class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    ChartLook look;

    // A series the view owns, attached at the end; freed by clearSeries().
    template <class T>
    T* create()
    {
        auto series = std::make_unique<T>();
        T* raw = series.get();
        owned_.push_back(std::move(series));
        attach(*raw);
        return raw;
    }

    // Attaches a series the caller keeps (at the end of the drawing order);
    // detach hands it back untouched. A series moves between views freely.
    void attach(Series& series);
    void detach(Series& series);
    // Removes every attached series, freeing those the view created.
    void clearSeries();
    const std::vector<Series*>& series() const { return series_; }

    // Bands are painted in the order attached.
    void attach(BandTool& band);
    void detach(BandTool& band);
    void clearBands();
    const std::vector<BandTool*>& bands() const { return bands_; }

    // Frees the view's own series, detaches the rest and every band, and
    // restores the default look. Objects to keep are detached before.
    void reset();

    // Draws everything again from the current settings, now.
    void refresh();
    // Schedules refresh() once, after the current event.
    void scheduleRefresh();

    // Pixel position of a value (x in the series' units, day counts on a date
    // axis) in the current plot; the vertical axis decides y.
    QPointF mapToPixel(QPointF value, Axis axis = Axis::Left) const;
    // The width of each bar in x units, as last drawn.
    double barWidth() const { return barWidth_; }
    // True when the bottom axis shows dates (some attached series has xDates).
    bool bottomIsDate() const;

signals:
    // A double click anywhere on the chart (the shell opens the editor).
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void build();
    void buildCartesian();
    void buildPolar();
    QAbstractAxis* verticalAxis(Axis axis) const;
    QPointF mapToChart(QPointF value, Axis axis) const;

    std::vector<Series*> series_;
    std::vector<std::unique_ptr<Series>> owned_;
    std::vector<BandTool*> bands_;
    QChart* cartesian_ = nullptr;
    QPolarChart* polar_ = nullptr;
    Underlay* underlay_ = nullptr;
    QAbstractAxis* bottomAxis_ = nullptr;
    QAbstractAxis* leftAxis_ = nullptr;
    QAbstractAxis* rightAxis_ = nullptr;
    double barWidth_ = 0;
    PieGrid pieGrid_;       // where the pies were placed, as last drawn
    double pieSize_ = 0.7;  // their diameter over the plot's smaller side
    std::vector<double> pieCaptionTops_;  // each pie's caption, below its centre, over its radius
    bool pending_ = false;

    friend class Underlay;
};

}  // namespace chart
