// The "Monitoring" tab's own commands: the primary and secondary parameter
// through the parameter dialog, the statistic toggles, the label toggle, the
// date window and its filter, and the two marker-size bounds of "Options".
// Each change recomputes the sites layer or repaints it with the evaluations
// that are down.
#include "app/shell/frm_main.h"

#include "app/monitoring/frm_param.h"
#include "app/monitoring/radio_group.h"
#include "database/dm_main.h"
#include "map/map_component.h"
#include "base/day_count.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QTabWidget>

#include <stdexcept>

namespace {

bool Down(const TfrmMain& window, const char* key)
{
    const QAction* action = window.Ribbon()->action(QString::fromLatin1(key));
    return action && action->isChecked();
}

// The evaluations whose toggles are down run again, in this order.
void EvaluationsRerun(TfrmMain& window)
{
    if (Down(window, "dx_btnEvaluateStandard"))
        window.dx_btnEvaluateStandardClick();
    if (Down(window, "dx_btnEvaluteRelative"))
        window.dx_btnEvaluteRelativeClick();
    if (Down(window, "dx_btnEvaluateValue"))
        window.dx_btnEvaluateValueClick();
}

QDate DateOf(double dayCount)
{
    const CalendarDate date = DecodeDate(dayCount);
    return QDate(date.year, date.month, date.day);
}

// Between the rows of a long pass: the window paints, user input waits.
void LetPaintsThrough() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

bool PrimarySet(const TfrmMain& window) { return !window.FPriTable.isEmpty() && !window.FPriField.isEmpty(); }

} // namespace

bool TfrmMain::ParamSelect(QString& ATable, QString& AField)
{
    if (!frmParam) {
        if (!FContext.dm)
            throw std::logic_error("the window has no data module");
        frmParam = new TfrmParam(*FContext.dm, this);
    }
    frmParam->SetSelection(ATable, AField);
    if (ModalExec(*frmParam) != QDialog::Accepted)
        return false;
    const QString tableBefore = ATable;
    const QString fieldBefore = AField;
    if (frmParam->cx_rgpTables->itemIndex() >= 0 && frmParam->cx_rgpFields->itemIndex() >= 0) {
        ATable = frmParam->cx_rgpTables->selectedCaption();
        AField = frmParam->cx_rgpFields->selectedCaption();
    }
    if (ATable == FPriTable && !ATable.isEmpty() && !AField.isEmpty()) {
        try {
            SitesFollow(FRibbon->value(QStringLiteral("cx_cbxDateFilter")).toBool());
        } catch (...) {
            // A parameter without statistics (a column of texts) ends the
            // refresh: the sites keep the parameter they show.
            ATable = tableBefore;
            AField = fieldBefore;
            FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:") + FPriField);
            throw;
        }
        return true;
    }
    return false;
}

void TfrmMain::SitesFollow(bool AFiltered)
{
    DataLayerRefresh(AFiltered);
    // The refresh sets every status back to "NONE": the evaluations that are
    // down paint the new figures at once.
    EvaluationsRerun(*this);
    pelGIS->ControlRefresh();
    MonitorChartRedraw();
}

void TfrmMain::DataLayerRefresh(bool AFiltered)
{
    if (pelGIS->LayerGetIndex(QStringLiteral("[DATA]")) < 0)
        return;
    if (!AFiltered) {
        // The window becomes the primary table's whole span, shown in both
        // combos; one pass over the table finds the span and the statistics.
        const SiteStatistics::SiteScan scan =
            Statistics().DataSiteValues(FPriTable, FPriField, nullptr, [] { LetPaintsThrough(); });
        const QDate first = DateOf(scan.firstDate);
        const QDate last = DateOf(scan.lastDate);
        for (const char* key : {"dx_cmbDateStart", "dx_cmbDateStop"})
            FRibbon->setDateRange(QString::fromLatin1(key), first, last);
        FRibbon->setValue(QStringLiteral("dx_cmbDateStart"), first);
        FRibbon->setValue(QStringLiteral("dx_cmbDateStop"), last);
        DataLayerRefresh(FPriTable, FPriField, MonitorDateWindow(), &scan.values);
        return;
    }
    DataLayerRefresh(FPriTable, FPriField, MonitorDateWindow());
}

void TfrmMain::dx_btnParamSelectClick()
{
    if (StatusPanel(3) == QStringLiteral("None"))
        return;
    const bool refreshed = ParamSelect(FPriTable, FPriField);
    cx_pctMain->setCurrentWidget(cx_tshSpatial);
    pelGIS->ControlRefresh();
    if (!refreshed)  // a refresh has run them already
        EvaluationsRerun(*this);
}

namespace {

// A new statistic: the evaluations that are down and the pies and radar,
// which show the statistic, follow.
void StatisticChanged(TfrmMain& window)
{
    EvaluationsRerun(window);
    window.MonitorChartRedraw();
}

} // namespace

void TfrmMain::dx_btnParamMinClick() { StatisticChanged(*this); }

void TfrmMain::dx_btnParamMaxClick() { StatisticChanged(*this); }

void TfrmMain::dx_btnParamAvgClick() { StatisticChanged(*this); }

void TfrmMain::dx_btnParamLastClick() { StatisticChanged(*this); }

void TfrmMain::dx_btnParamLabelClick() { dx_btnEvaluateValueClick(); }

void TfrmMain::dx_cmbDateStartCloseUp()
{
    if (PrimarySet(*this) && FRibbon->value(QStringLiteral("cx_cbxDateFilter")).toBool())
        SitesFollow(true);
}

void TfrmMain::dx_cmbDateStopCloseUp() { dx_cmbDateStartCloseUp(); }

void TfrmMain::cx_cbxDateFilterChange()
{
    if (PrimarySet(*this))
        SitesFollow(FRibbon->value(QStringLiteral("cx_cbxDateFilter")).toBool());
}

void TfrmMain::cx_sedMapPointMinChange()
{
    const int low = FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt();
    if (low > FRibbon->value(QStringLiteral("cx_sedMapPointMax")).toInt())
        FRibbon->setValue(QStringLiteral("cx_sedMapPointMax"), low);
}

void TfrmMain::cx_sedMapPointMaxChange()
{
    const int high = FRibbon->value(QStringLiteral("cx_sedMapPointMax")).toInt();
    if (high < FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt())
        FRibbon->setValue(QStringLiteral("cx_sedMapPointMin"), high);
}
