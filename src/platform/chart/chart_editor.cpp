/*
 * Builds a dialog over either a ChartView or a PiperView, fills its fields from that view's
 * current look and, on OK, writes them back and redraws. The constructor chosen sets exactly one
 * of view_ and piper_, and accept branches on which one is set. Both constructors call
 * addChartGroup first, because it installs the dialog's vertical layout, which later widgets and
 * addButtons reach through layout(). The ChartView form adds one row per axis, kept in axes_ in
 * the same Left, Right, Bottom order that accept uses to write them back.
 */
#include "platform/chart/chart_editor.h"

#include "platform/chart/chart_view.h"
#include "platform/chart/piper_view.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace chart {

namespace {

QCheckBox* Check(const QString& text, bool checked, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setObjectName(name);
    return box;
}

QLineEdit* Edit(const QString& text, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

ChartEditor::ChartEditor(ChartView& view, QWidget* parent) : QDialog(parent), view_(&view)
{
    const ChartLook& look = view.look;
    addChartGroup(look.title, look.titleVisible, look.legendVisible, &look.wallsVisible);

    auto* axesBox = new QGroupBox(QStringLiteral("Axes"), this);
    auto* grid = new QGridLayout(axesBox);
    // The order of this table fixes each row's index in axes_, and accept's axes array must list
    // the same three axes in the same order.
    const struct {
        const char* name;
        const AxisLook& look;
    } axes[] = {{"Left", look.left}, {"Right", look.right}, {"Bottom", look.bottom}};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(axes[i].name);
        // The lowercased label prefixes each widget's object name: "Left" gives "leftTitle",
        // "leftTitleVisible", "leftGrid" and "leftInverted".
        const QString key = name.toLower();
        AxisRow& row = axes_[i];
        row.title = Edit(axes[i].look.title, key + QStringLiteral("Title"), axesBox);
        row.titleVisible = Check(QStringLiteral("Title visible"), axes[i].look.titleVisible,
                                 key + QStringLiteral("TitleVisible"), axesBox);
        row.grid = Check(QStringLiteral("Grid"), axes[i].look.gridVisible, key + QStringLiteral("Grid"), axesBox);
        row.inverted =
            Check(QStringLiteral("Inverted"), axes[i].look.inverted, key + QStringLiteral("Inverted"), axesBox);
        grid->addWidget(new QLabel(name, axesBox), i, 0);
        grid->addWidget(row.title, i, 1);
        grid->addWidget(row.titleVisible, i, 2);
        grid->addWidget(row.grid, i, 3);
        grid->addWidget(row.inverted, i, 4);
    }
    // layout() is the QVBoxLayout that addChartGroup made, so this step must come after that call.
    layout()->addWidget(axesBox);
    addButtons();
}

ChartEditor::ChartEditor(PiperView& view, QWidget* parent) : QDialog(parent), piper_(&view)
{
    // Passing nullptr for walls leaves walls_ null and axes_ empty. That is fine only because
    // accept's Piper branch returns before it reads either of them.
    addChartGroup(view.title, view.titleVisible, view.legendVisible, nullptr);
    addButtons();
}

void ChartEditor::addChartGroup(const QString& title, bool titleVisible, bool legend, const bool* walls)
{
    setWindowTitle(QStringLiteral("Edit Chart"));
    // Passing this makes the new layout the dialog's own, and layout() returns it from then on.
    auto* layout = new QVBoxLayout(this);
    auto* chartBox = new QGroupBox(QStringLiteral("Chart"), this);
    auto* form = new QFormLayout(chartBox);
    title_ = Edit(title, QStringLiteral("title"), chartBox);
    titleVisible_ = Check(QStringLiteral("Visible"), titleVisible, QStringLiteral("titleVisible"), chartBox);
    legend_ = Check(QStringLiteral("Legend"), legend, QStringLiteral("legend"), chartBox);
    form->addRow(QStringLiteral("Title"), title_);
    form->addRow(QString(), titleVisible_);
    form->addRow(QString(), legend_);
    // The walls checkbox is made only when a starting value is given. The ChartView branch of
    // accept reads walls_ without a check, so that constructor must always pass one.
    if (walls) {
        walls_ = Check(QStringLiteral("Walls"), *walls, QStringLiteral("walls"), chartBox);
        form->addRow(QString(), walls_);
    }
    layout->addWidget(chartBox);
}

void ChartEditor::addButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

void ChartEditor::accept()
{
    // The Piper path sets only the title, its visibility and the legend, then calls update(). The
    // chart path ends in refresh(), which rebuilds the whole chart from the look.
    if (piper_) {
        piper_->title = title_->text();
        piper_->titleVisible = titleVisible_->isChecked();
        piper_->legendVisible = legend_->isChecked();
        piper_->update();
        QDialog::accept();
        return;
    }
    ChartLook& look = view_->look;
    look.title = title_->text();
    look.titleVisible = titleVisible_->isChecked();
    look.legendVisible = legend_->isChecked();
    look.wallsVisible = walls_->isChecked();
    AxisLook* axes[] = {&look.left, &look.right, &look.bottom};
    for (int i = 0; i < 3; ++i) {
        axes[i]->title = axes_[i].title->text();
        axes[i]->titleVisible = axes_[i].titleVisible->isChecked();
        axes[i]->gridVisible = axes_[i].grid->isChecked();
        axes[i]->inverted = axes_[i].inverted->isChecked();
    }
    view_->refresh();
    QDialog::accept();
}

}  // namespace chart
