// The monitoring sites layer "[DATA]": built from [Site Info], refreshed with
// each site's statistics and thresholds, and painted by the three
// evaluations (status against the standards, relative size, label).
#include "app/calc/site_evaluation.h"
#include "app/frm_main.h"
#include "database/dm_main.h"
#include "map/pel_tatuk_gis_plugin.h"
#include "model/day_count.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_names.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <limits>

namespace {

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
// DataLayerBuild adds these fields in this order. Coordinates keep 8 decimals and measured values
// keep 2.
constexpr DataField kDataFields[] = {
    {"SiteName", 0, 100, 0}, {"AltName", 0, 255, 0},   {"Type", 0, 10, 0},      {"X", 2, 0, 8},
    {"Y", 2, 0, 8},          {"Z(mamsl)", 2, 0, 2},    {"Status", 0, 10, 0},    {"Parameter", 0, 20, 0},
    {"Minimum", 2, 0, 2},    {"Maximum", 2, 0, 2},     {"Average", 2, 0, 2},    {"Last", 2, 0, 2},
    {"Abs(High)", 2, 0, 2},  {"Rec(High)", 2, 0, 2},   {"Rec(Low)", 2, 0, 2},   {"Abs(Low)", 2, 0, 2},
};

// Lets paint and timer events through between sites; user input waits, so
// no second command starts inside a pass.
void LetMessagesThrough() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// A number of [Site Info]; nothing when the cell is empty.
std::optional<double> SiteNumber(db::Table& table, const QString& field)
{
    const QVariant value = table.value(field);
    // A null value, or a string that is empty after trimming, counts as empty. Anything else goes
    // through asFloat.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return std::nullopt;
    return table.asFloat(field);
}

// The threshold questions asked of the monitoring and reference databases,
// with the names in brackets and the values bound.
class DatabaseStandards final : public StandardSource {
public:
    // Each call runs a fresh query with bound parameters. Site lookups use adoAccess, and
    // reference standards use adoMain.
    explicit DatabaseStandards(TdmMain& dm) : dm_(dm) {}

    std::string siteStandardName(const std::string& siteName) override
    {
        db::Query query(&dm_.adoAccess);
        query.addLine(QStringLiteral("SELECT Standard"));
        query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Site Info")));
        query.addLine(QStringLiteral("WHERE ") + db::Bracket(QStringLiteral("SiteName")) + QStringLiteral("=:Site"));
        query.setParameter(QStringLiteral("Site"), QString::fromStdString(siteName));
        query.open();
        // A site with no row gives an empty standard name.
        return query.eof() ? std::string() : query.value(0).toString().toStdString();
    }

    std::optional<StandardValues> siteStandard(const std::string& parameter, const std::string& standard) override
    {
        db::Query query(&dm_.adoAccess);
        query.addLine(QStringLiteral("SELECT AbsLow,RecLow,RecHigh,AbsHigh"));
        query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Site Standard")));
        query.addLine(QStringLiteral("WHERE ") + db::Bracket(QStringLiteral("Parameter")) +
                      QStringLiteral("=:Parameter"));
        query.addLine(QStringLiteral("AND ") + db::Bracket(QStringLiteral("Standard")) + QStringLiteral("=:Standard"));
        query.setParameter(QStringLiteral("Parameter"), QString::fromStdString(parameter));
        query.setParameter(QStringLiteral("Standard"), QString::fromStdString(standard));
        // Only the first matching row is read, and the four thresholds are taken by column
        // position.
        return firstRow(query);
    }

    std::optional<StandardValues> referenceStandard(const std::string& key) override
    {
        db::Query query(&dm_.adoMain);
        query.addLine(QStringLiteral("SELECT AbsLow,RecLow,RecHigh,AbsHigh"));
        query.addLine(QStringLiteral("FROM ") + db::Bracket(QStringLiteral("Standard")));
        query.addLine(QStringLiteral("WHERE ") + db::Bracket(QStringLiteral("Parameter")) +
                      QStringLiteral("=:Parameter"));
        query.setParameter(QStringLiteral("Parameter"), QString::fromStdString(key));
        return firstRow(query);
    }

private:
    static std::optional<StandardValues> firstRow(db::Query& query)
    {
        query.open();
        if (query.eof())
            return std::nullopt;
        StandardValues values;
        values.AbsLow = query.asFloat(0);
        values.RecLow = query.asFloat(1);
        values.RecHigh = query.asFloat(2);
        values.AbsHigh = query.asFloat(3);
        return values;
    }

    TdmMain& dm_;
};

} // namespace

// ------------------------------------------------------------------ helpers

SiteStatistics& TfrmMain::Statistics()
{
    // The statistics object is created on first use over adoAccess and reused after that.
    if (!FStatistics)
        FStatistics = std::make_unique<SiteStatistics>(FContext.dm->adoAccess);
    return *FStatistics;
}

int TfrmMain::StatisticDown() const
{
    const char* toggles[] = {"dx_btnParamMin", "dx_btnParamMax", "dx_btnParamAvg", "dx_btnParamLast"};
    // Codes 1 to 4 stand for min, max, average and last, and the first checked toggle wins; 0
    // means none is checked.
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
    // An index outside the layer range does nothing.
    gis::Layer* layer = index >= 0 && index < gisMap->layerCount() ? gisMap->layerAt(index) : nullptr;
    if (!layer)
        return;
    gis::Extent extent = layer->extent();
    if (extent.isEmpty())
        return;
    // One site, or sites on a line, still get a view around them.
    const double margin = std::max({extent.width(), extent.height(), 1e-3}) * 0.05;
    gisMap->setVisibleExtent(extent.inflated(margin, margin));
}

// A site the loops work on: a row with a name that the build put on the map
// (rows without a name or a position are left off it).
bool TfrmMain::OnDataLayer(const QString& ASiteName) const
{
    return !ASiteName.isEmpty() && !FSitesOffMap.contains(ASiteName);
}

// ------------------------------------------------------------------ building

void TfrmMain::DataLayerBuild()
{
    // End resets the progress bar and refreshes the component on every exit, including exceptions.
    struct End {
        TfrmMain* window;
        ~End()
        {
            window->cx_prbStatusProgress->setValue(0);
            window->pelGIS->ControlRefresh();
        }
    } end{this};

    // Protection is lifted so the old layer can be removed, then restored so the rebuilt layer
    // with the same name stays protected.
    if (pelGIS->LayerGetIndex(kDataLayer) >= 0) {
        pelGIS->LayerRemoveProtected(kDataLayer);
        pelGIS->LayerRemoveByIndex(pelGIS->LayerGetIndex(kDataLayer));
        pelGIS->LayerAddProtected(kDataLayer);
    }
    pelGIS->LayerNewVector(kDataLayer, false);
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    for (const DataField& field : kDataFields)
        pelGIS->LayerAddField(index, QString::fromLatin1(field.name), field.type, field.width, field.decimals);

    // FSitesOffMap is rebuilt on every build, so sites fixed in the table return to the map.
    FSitesOffMap.clear();
    QSet<QString> placed;
    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    cx_prbStatusProgress->setMaximum(count);
    const int minPoint = FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt();
    sites.first();
    for (int i = 0; i < count && !sites.eof(); ++i, sites.next()) {
        // A row without a name or a position is left off the map and named
        // in the log; the rows after it are still built.
        const QString name = sites.asString(kSiteName);
        if (name.isEmpty()) {
            memLogPri->appendPlainText(QStringLiteral("Site Info: row %1 has no SiteName; it is skipped").arg(i + 1));
            continue;
        }
        const QString altName = sites.asString(QStringLiteral("AltName"));
        const QString siteType = sites.asString(QStringLiteral("SiteType"));
        const std::optional<double> x = SiteNumber(sites, QStringLiteral("Xcoord"));
        const std::optional<double> y = SiteNumber(sites, QStringLiteral("Ycoord"));
        const std::optional<double> z = SiteNumber(sites, QStringLiteral("Zcoord"));
        if (!x || !y) {
            // With duplicate names, a name already placed from an earlier row stays on the map. A
            // later row that has coordinates takes the name back off the list.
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
        pelGIS->FeatureAddMarkerSymbol(index, SiteMarkerStyle(siteType.toStdString()), lines, *x, *y);
        // New markers start at the minimum point size, white with a black outline, until an
        // evaluation repaints them.
        pelGIS->FeatureSetSizeWidth(index, kSiteName, name, minPoint);
        pelGIS->FeatureSetColor(index, kSiteName, name, kWhite);
        pelGIS->FeatureSetOutlineWidth(index, kSiteName, name, 1);
        pelGIS->FeatureSetOutlineColor(index, kSiteName, name, kBlack);
        // The bar advances only for rows put on the map.
        cx_prbStatusProgress->setValue(cx_prbStatusProgress->value() + 1);
        LetMessagesThrough();
    }
}

// ------------------------------------------------------------------ refreshing

void TfrmMain::DataLayerRefresh(const QString& ATable, const QString& AField, const DateWindow& AWindow)
{
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    // Without the layer the method returns before touching the cursor.
    if (index < 0)
        return;
    CursorSet(Qt::WaitCursor);
    struct End {
        TfrmMain* window;
        ~End()
        {
            window->cx_prbStatusProgress->setValue(0);
            window->CursorReset();
        }
    } end{this};

    FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:") + AField);
    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    cx_prbStatusProgress->setMaximum(count);
    SiteStatistics& statistics = Statistics();
    sites.first();
    // The loop stops at count or at the table's end, whichever comes first.
    for (int i = 0; i < count && !sites.eof(); ++i, sites.next()) {
        const QString name = sites.asString(kSiteName);
        // Sites left off the map are not queried or updated.
        if (!OnDataLayer(name))
            continue;
        TSite site;
        ::SiteInit(name.toStdString(), sites.asString(QStringLiteral("AltName")).toStdString(),
                   sites.asString(QStringLiteral("SiteType")).toStdString(), AField.toStdString(), site);
        // Each site gets four statistic queries, each limited to the date window.
        site.Min = statistics.DataMinValue(ATable, AField, name, AWindow);
        site.Max = statistics.DataMaxValue(ATable, AField, name, AWindow);
        site.Avg = statistics.DataAvgValue(ATable, AField, name, AWindow);
        site.Last = statistics.DataLastValue(ATable, AField, name, AWindow);
        SiteStandardLoad(AField, name, site);
        // The values are written back to the site's feature by field name.
        for (const auto& [field, value] : DataLayerRefreshValues(site))
            pelGIS->QueryUpdateFieldValue(index, kSiteName, name, QString::fromStdString(field),
                                          QString::fromStdString(value));
        cx_prbStatusProgress->setValue(cx_prbStatusProgress->value() + 1);
        LetMessagesThrough();
    }
}

void TfrmMain::SiteStandardLoad(const QString& AParameter, const QString& ASiteName, TSite& ASite)
{
    // A fresh source is built on each call and lives only for this load.
    DatabaseStandards source(*FContext.dm);
    ::SiteStandardLoad(AParameter.toStdString(), ASiteName.toStdString(), ASite, source);
}

void TfrmMain::SiteReadFromLayer(int ALayerIndex, const QString& ASiteName, TSite& ASite)
{
    const auto attribute = [this, ALayerIndex, &ASiteName](const std::string& field) {
        return pelGIS->QueryGetFieldValue(ALayerIndex, kSiteName, ASiteName, QString::fromStdString(field))
            .toStdString();
    };
    for (const std::string& line : SiteReadFromAttributes(attribute, ASiteName.toStdString(), ASite))
        memLogPri->appendPlainText(QString::fromStdString(line));
    // The log tab is shown whenever the log holds any text, not only lines from this call.
    if (!memLogPri->document()->isEmpty())
        cx_pctMain->setCurrentWidget(cx_tshLog);
}

// ------------------------------------------------------------------ evaluating

void TfrmMain::SiteEvaluateStandard(int ALayerIndex, const TSite& ASite, int AStat)
{
    const bool down = FRibbon->action(QStringLiteral("dx_btnEvaluateStandard"))->isChecked();
    const SiteStatus status = ::SiteEvaluateStandard(ASite, AStat, down);
    // Any other status keeps the undefined colour.
    const char* colour = "dx_cmbStatusUndefined";
    if (status == SiteStatus::Comply)
        colour = "dx_cmbStatusPointComply";
    else if (status == SiteStatus::Warning)
        colour = "dx_cmbStatusPointWarning";
    else if (status == SiteStatus::Exceed)
        colour = "dx_cmbStatusPointExceed";
    const QString name = QString::fromStdString(ASite.SiteName);
    pelGIS->QueryUpdateFieldValue(ALayerIndex, kSiteName, name, QStringLiteral("Status"),
                                  QString::fromLatin1(SiteStatusText(status)));
    // The point colour comes from the ribbon's combo for that status.
    pelGIS->FeatureSetColor(ALayerIndex, kSiteName, name, FRibbon->value(QString::fromLatin1(colour)).value<QColor>());
}

void TfrmMain::SiteEvaluateRelative(int ALayerIndex, const TSite& ASite, int AStat, double ALow, double AHigh)
{
    const bool down = FRibbon->action(QStringLiteral("dx_btnEvaluteRelative"))->isChecked();
    // The marker size is placed between the ribbon's minimum and maximum point sizes, according to
    // the statistic's place between low and high.
    const int size = RelativeMarkerSize(SiteStatistic(ASite, AStat), ALow, AHigh,
                                        FRibbon->value(QStringLiteral("cx_sedMapPointMin")).toInt(),
                                        FRibbon->value(QStringLiteral("cx_sedMapPointMax")).toInt(), down);
    pelGIS->FeatureSetSizeWidth(ALayerIndex, kSiteName, QString::fromStdString(ASite.SiteName), size);
}

void TfrmMain::SiteEvaluateValue(int ALayerIndex, const TSite& ASite, int AStat)
{
    const bool labelDown = FRibbon->action(QStringLiteral("dx_btnParamLabel"))->isChecked();
    pelGIS->FeatureSetLabel(ALayerIndex, kSiteName, QString::fromStdString(ASite.SiteName),
                            QString::fromStdString(SiteLabelText(ASite, AStat, labelDown)), kWhite);
}

void TfrmMain::SitesEvaluate(SiteEvaluation AKind, int AStat, const DateWindow& AWindow)
{
    // Value labels work without a primary field. Standard and relative evaluation return when
    // there is none.
    if (AKind != SiteEvaluation::Value && FPriField.isEmpty())
        return;
    const int index = pelGIS->LayerGetIndex(kDataLayer);
    if (index < 0)
        return;
    CursorSet(Qt::WaitCursor);
    struct End {
        TfrmMain* window;
        ~End()
        {
            window->cx_pctMain->setCurrentWidget(window->cx_tshSpatial);
            window->cx_prbStatusProgress->setValue(0);
            window->pelGIS->ControlRefresh();
            window->CursorReset();
        }
    } end{this};

    db::Table& sites = FContext.dm->tblSiteInfo;
    const int count = sites.recordCount();
    cx_prbStatusProgress->setMaximum(count);
    double low = 0;
    double high = 0;
    if (AKind == SiteEvaluation::Relative) {
        // The range over all sites (empty name) is computed once, before the loop, for relative
        // sizing.
        low = Statistics().DataMinValue(FPriTable, FPriField, QString(), AWindow);
        high = Statistics().DataMaxValue(FPriTable, FPriField, QString(), AWindow);
    }
    // The value toggle is read once. When it is up, statistic 0 is passed.
    const bool valueDown = FRibbon->action(QStringLiteral("dx_btnEvaluateValue"))->isChecked();
    // One TSite is reused for every row, and SiteReadFromLayer fills it each time.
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
            break;
        case SiteEvaluation::Relative:
            SiteEvaluateRelative(index, site, AStat, low, high);
            break;
        case SiteEvaluation::Value:
            SiteEvaluateValue(index, site, valueDown ? AStat : 0);
            break;
        }
        cx_prbStatusProgress->setValue(cx_prbStatusProgress->value() + 1);
        LetMessagesThrough();
    }
}

void TfrmMain::dx_btnEvaluateStandardClick()
{
    // Each of the three handlers passes the checked statistic and the current date window.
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
