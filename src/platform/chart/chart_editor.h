#pragma once
// The chart editor: the user's own changes to the chart's look (titles,
// legend, walls, axes). It shows the view's look when made and writes it
// back, redrawing the chart, when accepted. Over the Piper diagram, which
// has no walls and no axes, it offers the title and the legend.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace chart {

class ChartView;
class PiperView;

class ChartEditor : public QDialog {
    Q_OBJECT
public:
    explicit ChartEditor(ChartView& view, QWidget* parent = nullptr);
    explicit ChartEditor(PiperView& view, QWidget* parent = nullptr);

    void accept() override;

private:
    struct AxisRow {
        QLineEdit* title = nullptr;
        QCheckBox* titleVisible = nullptr;
        QCheckBox* grid = nullptr;
        QCheckBox* inverted = nullptr;
    };

    // The title, its visibility, the legend and (with walls) the walls.
    void addChartGroup(const QString& title, bool titleVisible, bool legend, const bool* walls);
    void addButtons();

    ChartView* view_ = nullptr;
    PiperView* piper_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* titleVisible_ = nullptr;
    QCheckBox* legend_ = nullptr;
    QCheckBox* walls_ = nullptr;
    AxisRow axes_[3];
};

}  // namespace chart
