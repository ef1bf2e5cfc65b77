// The monitoring sites layer "[DATA]": built from [Site Info], refreshed with
// each site's statistics and thresholds, and painted by the three
// evaluations (status against the standards, relative size, label).
#include "app/monitoring/calc/site_evaluation.h"
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "database/dm_main.h"
#include "database/site_statistics.h"
#include "map/map_component.h"
#include "base/day_count.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

// The layer is found, removed and rebuilt by this name. Every feature update below picks its
// feature by the SiteName field.
const QString kDataLayer = QStringLiteral("[DATA]");
const QString kSiteName = QStringLiteral("SiteName");
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// The sixteen fields of "[DATA]" in order: name, type code (0 text, 2 floating point), width, decimals.
struct DataField {
    const char* name;
    int type;
    int width;
    int decimals;
};
// DataLayerBuild adds these fields to the new layer in this array order.
constexpr DataField kDataFields[] = {
    {"SiteName", 0, 100, 0}, {"AltName", 0, 255, 0},   {"Type", 0, 10, 0},      {"X", 2, 0, 8},
    {"Y", 2, 0, 8},          {"Z(mamsl)", 2, 0, 2},    {"Status", 0, 10, 0},    {"Parameter", 0, 20, 0},
    {"Minimum", 2, 0, 2},    {"Maximum", 2, 0, 2},     {"Average", 2, 0, 2},    {"Last", 2, 0, 2},
    {"Abs(High)", 2, 0, 2},  {"Rec(High)", 2, 0, 2},   {"Rec(Low)", 2, 0, 2},   {"Abs(Low)", 2, 0, 2},
};

// Moves the progress bar one site on and, every few hundredths of a second,
// lets paint and timer events through; user input waits, so no second command
// starts inside a pass. Letting them through after every site would cost
// more than the site's own work. A pass over no site keeps a maximum of 1: a
// bar whose maximum is 0 shows itself busy, and would stay so afterwards.
class PassProgress {
public:
    // The maximum is clamped to at least 1. For example, a count of 0 gives a maximum of 1 and the
    // bar stays at 0.
    PassProgress(QProgressBar& bar, int count) : bar_(bar)
    {
        bar_.setMaximum(std::max(count, 1));
        clock_.start();
    }
    // Counts every call, but moves the bar and lets events through only once at least 40 ms have
    // passed since the last time. For example, 1000 sites at 1 ms each give about 25 updates, so
    // the bar can lag behind done_.
    void step()
    {
        ++done_;
        if (clock_.elapsed() < 40)
            return;
        bar_.setValue(done_);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.restart();
    }

private:
    QProgressBar& bar_;
    QElapsedTimer clock_;
    int done_ = 0;
};

// A number of [Site Info]; nothing when the cell is empty.
std::optional<double> SiteNumber(db::Table& table, const QString& field)
{
    const QVariant value = table.value(field);
    // A string of spaces counts as empty. Any other value goes through asFloat.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return std::nullopt;
    return table.asFloat(field);
}

// The threshold questions asked of the monitoring and reference databases,
// with the names in brackets and the values bound. Each table is read once
// per pass and kept by key, so a pass asks three questions, not three per site.
class DatabaseStandards final : public StandardSource {
public:
    // One object serves one pass. Its caches fill on first use and last as long as it does.
    explicit DatabaseStandards(TdmMain& dm) : dm_(dm) {}

    // The first call reads the Standard column of every [Site Info] row and keys it by SiteKey. A
    // site with no row gets QHash's default empty string.
    std::string siteStandardName(const std::string& siteName) override
    {
        if (!siteStandards_) {
            siteStandards_.emplace();
            db::Query query(&dm_.adoAccess);
            query.addLine(QStringLiteral("SELECT ") + db::Bracket(QStringLiteral("SiteName")) +
                          QStringLiteral(", Standard"));
            query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Site Info")));
            query.addLine(QStringLiteral("ORDER BY rowid"));
            query.open();
            for (; !query.eof(); query.next()) {
                const QString key = SiteStatistics::SiteKey(query.value(0).toString());
                // Rows come in rowid order, so with repeated names the earliest row's standard is
                // kept.
                if (!siteStandards_->contains(key))  // the first row of a name answers
                    siteStandards_->insert(key, query.value(1).toString().toStdString());
            }
        }
        return siteStandards_->value(SiteStatistics::SiteKey(QString::fromStdString(siteName)));
    }

    std::optional<StandardValues> siteStandard(const std::string& parameter, const std::string& standard) override
    {
        // Only one parameter's rows are cached. A call with a different parameter drops them and
        // asks again, so switching back and forth asks the table each time.
        if (parameter != standardsParameter_ || !standards_) {
            standards_.emplace();
            standardsParameter_ = parameter;
            db::Query query(&dm_.adoAccess);
            query.addLine(QStringLiteral("SELECT Standard,AbsLow,RecLow,RecHigh,AbsHigh"));
            query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Site Standard")));
            query.addLine(QStringLiteral("WHERE ") + db::Bracket(QStringLiteral("Parameter")) +
                          QStringLiteral("=:Parameter"));
            query.addLine(QStringLiteral("ORDER BY rowid"));
            query.setParameter(QStringLiteral("Parameter"), QString::fromStdString(parameter));
            query.open();
            for (; !query.eof(); query.next()) {
                const QString key = SiteStatistics::SiteKey(query.value(0).toString());
                if (!standards_->contains(key))
                    standards_->insert(key, valuesAt(query, 1));
            }
        }
        const auto found = standards_->constFind(SiteStatistics::SiteKey(QString::fromStdString(standard)));
        // A standard name missing from [Site Standard] gives nullopt rather than zero values.
        return found == standards_->constEnd() ? std::nullopt : std::optional<StandardValues>(*found);
    }

    // The reference standard comes from adoMain, not adoAccess. Misses are cached as nullopt too,
    // so a key with no row is asked only once per pass.
    std::optional<StandardValues> referenceStandard(const std::string& key) override
    {
        if (const auto known = reference_.find(key); known != reference_.end())
            return known->second;
        db::Query query(&dm_.adoMain);
        query.addLine(QStringLiteral("SELECT AbsLow,RecLow,RecHigh,AbsHigh"));
        query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Standard")));
        query.addLine(QStringLiteral("WHERE ") + db::Bracket(QStringLiteral("Parameter")) +
                      QStringLiteral("=:Parameter"));
        query.setParameter(QStringLiteral("Parameter"), QString::fromStdString(key));
        query.open();
        std::optional<StandardValues> values;
        // Only the first matching row is read.
        if (!query.eof())
            values = valuesAt(query, 0);
        reference_[key] = values;
        return values;
    }

private:
    // Reads four columns in a row starting at first, in the order AbsLow, RecLow, RecHigh,
    // AbsHigh. The site query starts at 1 to skip Standard, the reference query at 0.
    static StandardValues valuesAt(db::Query& query, int first)
    {
        StandardValues values;
        values.AbsLow = query.asFloat(first);
        values.RecLow = query.asFloat(first + 1);
        values.RecHigh = query.asFloat(first + 2);
        values.AbsHigh = query.asFloat(first + 3);
        return values;
    }

    TdmMain& dm_;
    std::optional<QHash<QString, std::string>> siteStandards_;
    std::string standardsParameter_;
    std::optional<QHash<QString, StandardValues>> standards_;
    std::map<std::string, std::optional<StandardValues>> reference_;
};

} // namespace

// ------------------------------------------------------------------ helpers

SiteStatistics& TfrmMain::Statistics()
{
    // Created on first use on adoAccess, then kept and shared by every later call.
    if (!FStatistics)
        FStatistics = std::make_unique<SiteStatistics>(FContext.dm->adoAccess);
    return *FStatistics;
}

// Returns 1 to 4 for Min, Max, Avg or Last, taking the first checked toggle in that order. It
// returns 0 when none is checked or an action is missing. For example, Avg and Last both checked
// gives 3.
int TfrmMain::StatisticDown() const
{
    const char* toggles[] = {"dx_btnParamMin", "dx_btnParamMax", "dx_btnParamAvg", "dx_btnParamLast"};
    for (int code = 1; code <= 4; ++code) {
        QAction* action = FRibbon->action(QString::fromLatin1(toggles[code - 1]));
        if (action && action->isChecked())
            return code;
    }
    return 0;
}

DateWindow TfrmMain::MonitorDateWindow() const
{
    // An empty combo leaves that end of the window open.
    const auto day = [this](const char* key, double open) {
        // An invalid date gives the open end passed in, the lowest double for the start or the
        // largest for the stop, so every encoded day falls inside that side.
        const QDate date = FRibbon->value(QString::fromLatin1(key)).toDate();
        return date.isValid() ? EncodeDate(date.year(), date.month(), date.day()) : open;
    };
    DateWindow window;
    window.StartDate = day("dx_cmbDateStart", std::numeric_limits<double>::lowest());
    window.StopDate = day("dx_cmbDateStop", std::numeric_limits<double>::max());
    return window;
}

void TfrmMain::MapZoomLayer(int index)
{
    // An index outside the map's layers does nothing.
    gis::Layer* layer = index >= 0 && index < gisMap->layerCount() ? gisMap->layerAt(index) : nullptr;
    if (!layer)
        return;
    // The layer's extent is in its own system; the view wants the map's.
    gis::Extent extent = layer->extent();
    if (extent.isEmpty())
        return;
    try {
        extent = gis::CoordinateTransform(layer->cs(), gisMap->cs()).apply(extent);
    } catch (const gis::GisError&) {
        return;  // not on the map's system at all: the view stays
    }
    if (extent.isEmpty())
        return;
    // An extent with no width and no height is shown as it is. Otherwise the margin is 5% of the
    // larger side. For example, a 1000 by 0 extent gets a margin of 50 on both axes, so a row of
    // sites still gets some height.
    if (extent.width() <= 0 && extent.height() <= 0) {
        gisMap->setVisibleExtent(extent);  // one site, or all at one place
        return;
    }
    // Sites on a line still get a view around them.
    const double margin = std::max(extent.width(), extent.height()) * 0.05;
    gisMap->setVisibleExtent(extent.inflated(margin, margin));
}

gis::CoordinateSystem TfrmMain::SitesSystem() const
{
    // Sites are placed in the geographic system that goes with the map's own system.
    return gisMap->cs().geographic();
}

// A site the loops work on: a row with a name that the build put on the map
// (rows without a name or a position are left off it).
bool TfrmMain::OnDataLayer(const QString& ASiteName) const
{
    // An empty name also counts as off the layer, so every loop skips nameless rows.
    return !ASiteName.isEmpty() && !FSitesOffMap.contains(ASiteName);
}

// ------------------------------------------------------------------ building

void TfrmMain::DataLayerBuild()
{
    // Runs on every way out of the build, so the bar always ends at 0 and the GIS control redraws.
    Finally end{[this] {
        cx_prbStatusProgress->setValue(0);
        pelGIS->ControlRefresh();
    }};

    // Protection is lifted before the old layer is removed, and the name is protected again before
    // the layer is made anew under it.
    if (pelGIS->LayerGetIndex(kDataLayer) >= 0) {
        pelGIS->LayerRemoveProtected(kDataLayer);
        pelGIS->LayerRemoveByIndex(pelGIS->LayerGetIndex(kDataLayer));
        pelGIS->LayerAddProtected(kDataLayer);
    }
    // The sites' positions are degrees: the layer says so, and the map shows
    // it in its own system, projected or not.
    pelGIS->LayerNewVector(kDataLayer, false, SitesSystem());
    // The index is read again after creation; every field and feature call below uses it.
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    for (const DataField& field : kDataFields)
        pelGIS->LayerAddField(index, QString::fromLatin1(field.name), field.type, field.width, field.decimals);

    FSitesOffMap.clear();
    // Names given a position in this pass. With rows "A" without X and then "A" with X, A ends up
    // on the map. In the reverse order, the later row without a position does not take A off it.
    QSet<QString> placed;
    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    PassProgress progress(*cx_prbStatusProgress, count);
    // Every new marker starts at the ribbon's minimum point size.
    const int minPoint = FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt();
    sites.first();
    // The loop stops at the record count or at eof, whichever comes first.
    for (int i = 0; i < count && !sites.eof(); ++i, sites.next()) {
        // A row without a name or a position is left off the map and named
        // in the log; the rows after it are still built.
        const QString name = sites.asString(kSiteName);
        if (name.isEmpty()) {
            // The row number is 1-based, counted from the table's first record.
            memLogPri->appendPlainText(QStringLiteral("Site Info: row %1 has no SiteName; it is skipped").arg(i + 1));
            continue;
        }
        const QString altName = sites.asString(QStringLiteral("AltName"));
        const QString siteType = sites.asString(QStringLiteral("SiteType"));
        const std::optional<double> x = SiteNumber(sites, QStringLiteral("Xcoord"));
        const std::optional<double> y = SiteNumber(sites, QStringLiteral("Ycoord"));
        const std::optional<double> z = SiteNumber(sites, QStringLiteral("Zcoord"));
        if (!x || !y) {
            if (!placed.contains(name))
                FSitesOffMap.insert(name);
            memLogPri->appendPlainText(QStringLiteral("Site Info: the site %1 has no number in %2; it is not on the map")
                                           .arg(name, x ? QStringLiteral("Ycoord") : QStringLiteral("Xcoord")));
            continue;
        }
        placed.insert(name);
        FSitesOffMap.remove(name);
        if (!z)
            memLogPri->appendPlainText(
                QStringLiteral("Site Info: the site %1 has no number in Zcoord; its Z(mamsl) is empty").arg(name));
        QStringList lines;
        for (const std::string& line : DataLayerAttributeLines(name.toStdString(), altName.toStdString(),
                                                               siteType.toStdString(), *x, *y, z))
            lines << QString::fromStdString(line);
        // The marker style follows the site type. Size, fill and outline are then set on the
        // feature found by its SiteName.
        pelGIS->FeatureAddMarkerSymbol(index, SiteMarkerStyle(siteType.toStdString()), lines, *x, *y);
        pelGIS->FeatureSetSizeWidth(index, kSiteName, name, minPoint);
        pelGIS->FeatureSetColor(index, kSiteName, name, kWhite);
        pelGIS->FeatureSetOutlineWidth(index, kSiteName, name, 1);
        pelGIS->FeatureSetOutlineColor(index, kSiteName, name, kBlack);
        // Only rows that get a marker advance the bar; skipped rows continue before this line.
        progress.step();
    }
}

// ------------------------------------------------------------------ refreshing

void TfrmMain::DataLayerRefresh(const QString& ATable, const QString& AField, const DateWindow& AWindow,
                                const QHash<QString, SiteStatistics::SiteValues>* AValues)
{
    // Without the layer, nothing is done, not even the busy cursor.
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    if (index < 0)
        return;
    BusyCursor busy(*this);
    Finally end{[this] { cx_prbStatusProgress->setValue(0); }};

    FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:") + AField);
    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    PassProgress progress(*cx_prbStatusProgress, count);
    // Every site's statistics from one grouped pass and the standards from
    // one read of each table: the pass grows with the sites, not their square.
    const QHash<QString, SiteStatistics::SiteValues> values =
        AValues ? *AValues
                : Statistics()
                      .DataSiteValues(ATable, AField, &AWindow,
                                      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); })
                      .values;
    // One source for the whole loop, so each standards table is read once per refresh.
    DatabaseStandards standards(*FContext.dm);
    sites.first();
    for (int i = 0; i < count && !sites.eof(); ++i, sites.next()) {
        const QString name = sites.asString(kSiteName);
        if (!OnDataLayer(name))
            continue;
        // Each site starts fresh from SiteInit, so nothing carries over from the previous row.
        TSite site;
        ::SiteInit(name.toStdString(), sites.asString(QStringLiteral("AltName")).toStdString(),
                   sites.asString(QStringLiteral("SiteType")).toStdString(), AField.toStdString(), site);
        // A site without a value in the window keeps the fresh site's -1s.
        if (const auto found = values.constFind(SiteStatistics::SiteKey(name)); found != values.constEnd()) {
            site.Min = found->Min;
            site.Max = found->Max;
            site.Avg = found->Avg;
            site.Last = found->Last;
        }
        ::SiteStandardLoad(AField.toStdString(), name.toStdString(), site, standards);
        // Each field and value pair is written into the feature's attributes by field name.
        for (const auto& [field, value] : DataLayerRefreshValues(site))
            pelGIS->QueryUpdateFieldValue(index, kSiteName, name, QString::fromStdString(field),
                                          QString::fromStdString(value));
        progress.step();
    }
}

// Makes a new source on every call, so each call reads the tables again.
void TfrmMain::SiteStandardLoad(const QString& AParameter, const QString& ASiteName, TSite& ASite)
{
    DatabaseStandards source(*FContext.dm);
    ::SiteStandardLoad(AParameter.toStdString(), ASiteName.toStdString(), ASite, source);
}

void TfrmMain::SiteReadFromLayer(int ALayerIndex, const QString& ASiteName, TSite& ASite)
{
    // Reads one attribute of the site's feature as text.
    const auto attribute = [this, ALayerIndex, &ASiteName](const std::string& field) {
        return pelGIS->QueryGetFieldValue(ALayerIndex, kSiteName, ASiteName, QString::fromStdString(field))
            .toStdString();
    };
    // Lines from SiteReadFromAttributes go to the log. The log tab comes forward whenever the log
    // holds any text, including text from before this call.
    for (const std::string& line : SiteReadFromAttributes(attribute, ASiteName.toStdString(), ASite))
        memLogPri->appendPlainText(QString::fromStdString(line));
    if (!memLogPri->document()->isEmpty())
        cx_pctMain->setCurrentWidget(cx_tshLog);
}

// ------------------------------------------------------------------ evaluating

void TfrmMain::SiteEvaluateStandard(int ALayerIndex, const TSite& ASite, int AStat)
{
    const bool down = FRibbon->action(QStringLiteral("dx_btnEvaluateStandard"))->isChecked();
    const SiteStatus status = ::SiteEvaluateStandard(ASite, AStat, down);
    // The status maps to the same ribbon colour keys as the Piper bubbles, and None keeps the
    // undefined colour.
    const char* colour = "dx_cmbStatusUndefined";
    if (status == SiteStatus::Comply)
        colour = "dx_cmbStatusPointComply";
    else if (status == SiteStatus::Warning)
        colour = "dx_cmbStatusPointWarning";
    else if (status == SiteStatus::Exceed)
        colour = "dx_cmbStatusPointExceed";
    const QString name = QString::fromStdString(ASite.SiteName);
    // The Status text is written before the fill colour is set.
    pelGIS->QueryUpdateFieldValue(ALayerIndex, kSiteName, name, QStringLiteral("Status"),
                                  QString::fromLatin1(SiteStatusText(status)));
    pelGIS->FeatureSetColor(ALayerIndex, kSiteName, name, FRibbon->value(QString::fromLatin1(colour)).value<QColor>());
}

void TfrmMain::SiteEvaluateRelative(int ALayerIndex, const TSite& ASite, int AStat, double ALow, double AHigh)
{
    const bool down = FRibbon->action(QStringLiteral("dx_btnEvaluteRelative"))->isChecked();
    // The chosen statistic is placed between the pass's low and high and turned into a size
    // between the ribbon's minimum and maximum point sizes.
    const int size = RelativeMarkerSize(SiteStatistic(ASite, AStat), ALow, AHigh,
                                        FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt(),
                                        FRibbon->value(QStringLiteral("cx_sedMapPointMax")).toInt(), down);
    pelGIS->FeatureSetSizeWidth(ALayerIndex, kSiteName, QString::fromStdString(ASite.SiteName), size);
}

void TfrmMain::SiteEvaluateValue(int ALayerIndex, const TSite& ASite, int AStat)
{
    const bool labelDown = FRibbon->action(QStringLiteral("dx_btnParamLabel"))->isChecked();
    // The label is always white.
    pelGIS->FeatureSetLabel(ALayerIndex, kSiteName, QString::fromStdString(ASite.SiteName),
                            QString::fromStdString(SiteLabelText(ASite, AStat, labelDown)), kWhite);
}

void TfrmMain::SitesEvaluate(SiteEvaluation AKind, int AStat, const DateWindow& AWindow)
{
    // Value runs without a primary field; Standard and Relative need one.
    if (AKind != SiteEvaluation::Value && FPriField.isEmpty())
        return;
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    if (index < 0)
        return;
    BusyCursor busy(*this);
    // Runs on every return after the busy cursor is set: the spatial tab comes forward, the bar
    // resets and the map redraws.
    Finally end{[this] {
        cx_pctMain->setCurrentWidget(cx_tshSpatial);
        cx_prbStatusProgress->setValue(0);
        pelGIS->ControlRefresh();
    }};

    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    PassProgress progress(*cx_prbStatusProgress, count);
    double low = 0;
    double high = 0;
    if (AKind == SiteEvaluation::Relative) {
        // Only Relative needs the range. It is read over the whole primary table in the window,
        // with an empty site argument.
        low = Statistics().DataMinValue(FPriTable, FPriField, QString(), AWindow);
        high = Statistics().DataMaxValue(FPriTable, FPriField, QString(), AWindow);
    }
    const bool valueDown = FRibbon->action(QStringLiteral("dx_btnEvaluateValue"))->isChecked();
    int withStandard = 0;
    int evaluated = 0;
    // One site is reused across the loop; SiteReadFromLayer fills it again for each name.
    TSite site;
    sites.first();
    for (int i = 0; i < count && !sites.eof(); ++i, sites.next()) {
        const QString name = sites.asString(kSiteName);
        if (!OnDataLayer(name))
            continue;
        SiteReadFromLayer(index, name, site);
        switch (AKind) {
        case SiteEvaluation::Standard:
            SiteEvaluateStandard(index, site, AStat);
            ++evaluated;
            withStandard += SiteHasStandard(site) ? 1 : 0;
            break;
        case SiteEvaluation::Relative:
            SiteEvaluateRelative(index, site, AStat, low, high);
            break;
        case SiteEvaluation::Value:
            // With the value toggle up, the label gets statistic code 0 instead of the chosen one.
            SiteEvaluateValue(index, site, valueDown ? AStat : 0);
            break;
        }
        progress.step();
    }
    // Every marker "No Data" needs a word why.
    if (AKind == SiteEvaluation::Standard && evaluated > 0)
        SetStatusMessage(withStandard > 0
                             ? QString()
                             : QStringLiteral("\"%1\" has no standard at any site: the markers show \"No Data\".")
                                   .arg(FPriField));
}

void TfrmMain::dx_btnEvaluateStandardClick()
{
    // All three buttons read the statistic and the date window at the moment of the click.
    SitesEvaluate(SiteEvaluation::Standard, StatisticDown(), MonitorDateWindow());
}

void TfrmMain::dx_btnEvaluteRelativeClick()
{
    SitesEvaluate(SiteEvaluation::Relative, StatisticDown(), MonitorDateWindow());
}

void TfrmMain::dx_btnEvaluateValueClick()
{
    SitesEvaluate(SiteEvaluation::Value, StatisticDown(), MonitorDateWindow());
}
