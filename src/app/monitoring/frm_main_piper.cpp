// The Piper diagram of the listed sites' major ions: the geometry and the
// bubbles come from the Piper arithmetic, the page's Piper view draws them.
#include "app/monitoring/calc/piper_geometry.h"
#include "app/shell/frm_main.h"
#include "database/dm_main.h"
#include "platform/chart/piper_view.h"
#include "platform/chart/series.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace {

QPointF At(double x, double y)
{
    return {x, y};
}

// Picks the ribbon colour key for a status and returns the colour stored under it. None, and any
// status not listed, keeps "dx_cmbStatusUndefined". The keys are the same as those
// SiteEvaluateStandard uses on the map, so a Piper bubble and its map marker share a colour.
QColor StatusPointColour(const ribbon::Ribbon& ribbon, SiteStatus status)
{
    const char* key = "dx_cmbStatusUndefined";
    switch (status) {
    case SiteStatus::Comply:
        key = "dx_cmbStatusPointComply";
        break;
    case SiteStatus::Warning:
        key = "dx_cmbStatusPointWarning";
        break;
    case SiteStatus::Exceed:
        key = "dx_cmbStatusPointExceed";
        break;
    case SiteStatus::None:
        break;
    }
    return ribbon.value(QString::fromLatin1(key)).value<QColor>();
}

}  // namespace

// Draws the grid shapes first, then adds three point groups. It builds one PiperSite per entry of
// lbxResult, in list order, and hands them to PiperPlotSites. Each bubble it gets back is placed
// once in each group.
void TfrmMain::dx_btnChartPiperClick()
{
    ChartReset();
    FChartStack->setCurrentWidget(Piper);
    Piper->clear();
    Piper->title = QStringLiteral("Piper Plot");
    Piper->titleVisible = true;
    Piper->legendTexts = true;
    Piper->legendVisible = true;

    // The grid box only travels into PiperBuildGrid, which decides which shapes come back.
    const bool grid = FRibbon->value(QStringLiteral("cx_cbxChartGrid")).toBool();
    QFont labelFont;
    labelFont.setPointSize(7);
    QFont captionFont;
    captionFont.setPointSize(10);
    captionFont.setBold(true);
    for (const PiperShape& shape : PiperBuildGrid(grid).Shapes) {
        const PiperRect& r = shape.Rect;
        switch (shape.Kind) {
        case PiperShapeKind::Line:
            // Side lines are solid black and all other lines dotted light grey. Pen width 0 is
            // Qt's cosmetic pen, one device pixel at any scale.
            Piper->addLine(At(r.X0, r.Y0), At(r.X1, r.Y1),
                           shape.Side ? QPen(Qt::black, 0, Qt::SolidLine) : QPen(QColor(192, 192, 192), 0, Qt::DotLine));
            break;
        case PiperShapeKind::Label:
        case PiperShapeKind::Caption:
            // normalized() turns a rectangle whose corners come reversed (X1 < X0 or Y1 < Y0) into
            // one with positive width and height, so the text still has room.
            Piper->addText(QRectF(At(r.X0, r.Y0), At(r.X1, r.Y1)).normalized(), QString::fromStdString(shape.Text),
                           shape.Kind == PiperShapeKind::Label ? labelFont : captionFont);
            break;
        case PiperShapeKind::Diamond: {
            // The outline is the rhombus through the midpoints of the rectangle's sides. For
            // example, a rectangle from (0,0) to (10,20) gives (5,0), (10,10), (5,20), (0,10).
            const double midX = (r.X0 + r.X1) / 2;
            const double midY = (r.Y0 + r.Y1) / 2;
            Piper->addOutline(QPolygonF({At(midX, r.Y0), At(r.X1, midY), At(midX, r.Y1), At(r.X0, midY)}));
            break;
        }
        }
    }
    // The indices returned here are the group handles that addPoint takes below.
    const int cations = Piper->addGroup(QStringLiteral("Cations"), false, 25);
    const int anions = Piper->addGroup(QStringLiteral("Anions"), false, 25);
    const int ions = Piper->addGroup(QStringLiteral("Ions"), true, 25);

    // The chemistry of the listed sites, each as the chosen statistic in the window.
    const PiperScale scale = PiperComputeScale(std::max(1, FChartStack->width()), std::max(1, FChartStack->height()));
    // Reads one field's chosen statistic for a site from "Time Chemistry". The scale above comes
    // from the chart stack's size, with each side clamped to at least 1, so a page not yet laid
    // out still gives a scale.
    const auto value = [this](const QString& site, const char* field) {
        return ChartStatisticValue(QStringLiteral("Time Chemistry"), QString::fromLatin1(field), site);
    };
    // Nitrate joins the chloride corner where the table has a column for it.
    QString nitrateField;
    // The columns are scanned only when there is a site to read. The match ignores case but keeps
    // the table's own spelling, and if several columns match, the last one wins.
    if (lbxResult->count() > 0) {
        for (const QString& field : FContext.dm->adoAccess.fieldNames(QStringLiteral("Time Chemistry")))
            if (field.compare(QLatin1String("NO3 mg/l"), Qt::CaseInsensitive) == 0)
                nitrateField = field;
    }
    std::vector<PiperSite> sites;
    for (int i = 0; i < lbxResult->count(); ++i) {
        const QString name = lbxResult->item(i)->text();
        PiperSite site;
        site.SiteName = name.toStdString();
        PiperChemistry& c = site.Chemistry;
        c.Ca = value(name, "Ca mg/l");
        c.Mg = value(name, "Mg mg/l");
        c.Na = value(name, "Na mg/l");
        c.K = value(name, "K mg/l");
        c.PAlk = value(name, "PAlk mg/l");
        c.MAlk = value(name, "MAlk mg/l");
        c.Cl = value(name, "Cl mg/l");
        c.SO4 = value(name, "SO4 mg/l");
        // Without such a column, NO3 keeps whatever PiperChemistry starts it with.
        if (!nitrateField.isEmpty())
            c.NO3 = ChartStatisticValue(QStringLiteral("Time Chemistry"), nitrateField, name);
        c.EC = value(name, "EC mS/m");
        ChartSiteRead(name, site.Record);
        sites.push_back(std::move(site));
    }
    // The statistic code (1 to 4, or 0) and the primary field go to PiperPlotSites along with the
    // proportional and standard toggles.
    const bool standard = FRibbon->action(QStringLiteral("dx_btnEvaluateStandard"))->isChecked();
    const PiperPlot plot = PiperPlotSites(sites, scale, FRibbon->value(QStringLiteral("cx_cbxChartProportional")).toBool(),
                                          standard, StatisticDown(), FPriField.toStdString());
    for (const std::string& line : plot.LegendTitle)
        Piper->legendTitle << QString::fromStdString(line);
    for (const PiperBubble& bubble : plot.Bubbles) {
        const QColor colour = bubble.Colour.FromStatus ? StatusPointColour(*FRibbon, bubble.Colour.Status)
                                                       : chart::PaletteColour(bubble.Colour.PalettePosition);
        // The bubble radius is divided by the scale's k before drawing. For example, a radius of 3
        // with k = 0.5 gives 6.
        const double pixels = bubble.Radius / scale.k;
        const QString label = QString::fromStdString(bubble.SiteName);
        Piper->addPoint(cations, At(bubble.Points.Cation.X, bubble.Points.Cation.Y), pixels, colour, label);
        Piper->addPoint(anions, At(bubble.Points.Anion.X, bubble.Points.Anion.Y), pixels, colour, label);
        Piper->addPoint(ions, At(bubble.Points.Diamond.X, bubble.Points.Diamond.Y), pixels, colour, label);
    }
    cx_pctMain->setCurrentWidget(cx_tshChart);
    // Legend texts stay on only when the plot has no bubble.
    if (!plot.Bubbles.empty())
        Piper->legendTexts = false;
    Piper->update();
    // Sites the plot left out are reported after drawing, one per line, in a single information
    // box.
    if (!plot.Skipped.empty()) {
        QStringList lines;
        for (const std::string& line : plot.Skipped)
            lines << QString::fromStdString(line);
        FContext.dialogs->showMessage(platform::MessageIcon::Information, lines.join(QLatin1Char('\n')));
    }
}
