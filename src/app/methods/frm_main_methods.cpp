// The object tree's "Recharge" and "Baseflow" commands on a unit: each asks
// for a name and adds one method object under the unit. The water-level
// methods start from the level series of the first listed site that has one
// and a monthly rainfall completed from a rain gauge and the unit's rainfall
// record; the Herold method from the monthly flow of a flow gauge, else the
// unit's natural flow.
#include "app/shell/frm_main.h"

#include "app/methods/calc/method_series.h"
#include "app/yield/calc/yield_run.h"
#include "app/yield/yield_reference.h"
#include "database/dm_main.h"
#include "model/baseflow_methods.h"
#include "model/kinds.h"
#include "base/number_format.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "model/recharge_methods.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/tree/object_tree.h"

#include <QListWidget>
#include <QStringList>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString kWaterLevelTable = QStringLiteral("Time Waterlevel");
const QString kWaterLevelField = QStringLiteral("WaterLevel mbgl");
const QString kRainfallTable = QStringLiteral("Time Rainfall");
const QString kRainfallField = QStringLiteral("Rainfall mm");
const QString kFlowTable = QStringLiteral("Time Flow");
const QString kFlowField = QStringLiteral("Flow m3");

TObjectUnit* FocusedUnit(const TfrmMain& window)
{
    const tree::Node* node = window.FNode;
    return node && node->object && node->object->ObjType == okUnit ? static_cast<TObjectUnit*>(node->object.get())
                                                                    : nullptr;
}

// The name of the new object; nothing when the answer is empty or the tree has no node.
std::optional<std::string> AskName(TfrmMain& window, const char* caption)
{
    const std::optional<QString> answer = window.Context().dialogs->askText(
        QString::fromUtf8(caption), QStringLiteral("Please enter name..."), QString());
    if (!answer || answer->isEmpty() || window.FTree->topLevel().empty())
        return std::nullopt;
    return answer->toStdString();
}

// The object made whole before it goes into the tree: a ticked child of the
// unit's node, which is expanded fully; the new node is not focused.
void AddUnderFocused(TfrmMain& window, std::unique_ptr<TObjectBase> object, std::int32_t kind, const std::string& name)
{
    object->ObjType = kind;
    object->ObjImage = kind;
    object->ObjName = name;
    window.FTree->addChild(window.FNode, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    window.vstTree->expandRecursively(window.FTree->indexFromNode(window.FNode));
    window.vstTree->viewport()->update();
}

template <class T> std::unique_ptr<TObjectBase> Make(std::int32_t kind, const std::function<void(T&)>& values)
{
    std::unique_ptr<TObjectBase> object = CreateObject(kind);
    values(static_cast<T&>(*object));
    return object;
}

QStringList ListedSites(const TfrmMain& window)
{
    QStringList sites;
    for (int i = 0; i < window.lbxResult->count(); ++i)
        sites << window.lbxResult->item(i)->text();
    return sites;
}

// The series of the first listed site with records of the field, in date
// order; each site without any gets the message when there is one.
TTimeSeriesArray FirstSeries(TfrmMain& window, db::Query& query, const QString& table, const QString& field,
                             const QString& noDataMessage)
{
    const DateWindow dates = window.MonitorDateWindow();
    for (const QString& site : ListedSites(window)) {
        window.Statistics().DataSeriesOpen(site, table, field, query, dates);
        if (query.eof()) {
            query.close();
            if (!noDataMessage.isEmpty())
                window.Context().dialogs->showMessage(platform::MessageIcon::Information, noDataMessage);
            continue;
        }
        TTimeSeriesArray series;
        for (; !query.eof(); query.next())
            series.push_back({query.asFloat(0), query.asFloat(1)});
        query.close();
        return series;
    }
    return {};
}

db::Connection& Reference(TfrmMain& window)
{
    if (!window.Context().dm)
        throw std::logic_error("the window has no data module");
    return window.Context().dm->adoMain;
}

// A record holds values of its own once a load has dated its months; one
// only sized by the load of the other record holds none.
bool HoldsValues(const TTimeSeriesArray& record)
{
    return std::any_of(record.begin(), record.end(), [](const TTimeSeries& month) { return month.t != 0; });
}

// The unit's rainfall or flow record as a method takes it. A record without
// values of its own is loaded: into the unit when the unit has no record
// yet, else into a copy, since sizing the unit's model again would empty the
// other record. Either way the method gets what it would get alone.
TTimeSeriesArray UnitRecord(TObjectUnit& unit, TTimeSeriesArray TQuat::*record,
                            YieldLoadResult (*load)(TObjectUnit&, std::vector<YieldRow>),
                            const std::function<std::vector<YieldRow>()>& rows)
{
    if (HoldsValues(unit.AAYM().Quat.*record))
        return unit.AAYM().Quat.*record;
    if ((unit.AAYM().Quat.*record).empty()) {
        load(unit, rows());
        return unit.AAYM().Quat.*record;
    }
    std::unique_ptr<TObjectBase> scratch = CreateObject(okUnit);
    auto& copy = static_cast<TObjectUnit&>(*scratch);
    copy.Scale = unit.Scale;
    copy.AAYM().Quat.RE_Precip = unit.AAYM().Quat.RE_Precip;
    load(copy, rows());
    return copy.AAYM().Quat.*record;
}

void CopyInto(TTimeSeriesArray& target, const TTimeSeriesArray& source)
{
    std::copy(source.begin(), source.end(), target.begin());
}

// The EARTH, SVF and CRD commands: the level and rainfall series first, then
// the object with its values.
template <class T>
void LevelMethodCreate(TfrmMain& window, std::int32_t kind, const char* caption,
                       const std::function<void(T&, const TObjectUnit&)>& values)
{
    TObjectUnit* unit = FocusedUnit(window);
    if (!unit)
        return;
    const std::optional<std::string> name = AskName(window, caption);
    if (!name)
        return;
    db::Query query(window.Context().dm ? &window.Context().dm->adoAccess : nullptr);
    if (window.FPriTable != kWaterLevelTable || window.FPriField != kWaterLevelField) {
        window.Context().dialogs->showMessage(
            platform::MessageIcon::Information,
            QStringLiteral("The water level parameter needs to be selected in the monitoring data..."));
        return;
    }
    if (window.lbxResult->count() == 0) {
        // Nothing would be made and nothing said: the user has to pick the sites first.
        window.Context().dialogs->showMessage(
            platform::MessageIcon::Information,
            QStringLiteral("No monitoring site is selected on the map: select the site with the water levels (and "
                           "a rain gauge) before making the %1 of unit \"%2\".")
                .arg(QString::fromUtf8(caption).section(QStringLiteral(": "), 1),
                     QString::fromStdString(unit->ObjName)));
        return;
    }
    const TTimeSeriesArray level = FirstSeries(window, query, window.FPriTable, window.FPriField,
                                               QStringLiteral("No water level data is available..."));
    if (level.empty())
        return;
    const TTimeSeriesArray gauge = FirstSeries(window, query, kRainfallTable, kRainfallField, QString());

    unit->AAYM().Quat.RE_Precip = unit->HydroMAP;
    TTimeSeriesArray rain = UnitRecord(*unit, &TQuat::TS_Rainfall, &YieldRainfallLoad, [&] {
        return ReferenceRows(Reference(window), "WR_Rain", "ZONE", unit->Zone, "PER_");
    });
    if (HoldsValues(rain) &&
        std::all_of(rain.begin(), rain.end(), [](const TTimeSeries& month) { return month.f == 0; })) {
        // A record scaled by a MAP of 0 stands over every gauge month it covers:
        // the series would be all 0.
        window.Context().dialogs->showMessage(
            platform::MessageIcon::Warning,
            QStringLiteral("The rainfall record of unit \"%1\" (rain zone \"%2\", MAP (mm/a) %3) holds only zeros: "
                           "no monthly rainfall series can be made.")
                .arg(QString::fromStdString(unit->ObjName), QString::fromStdString(unit->Zone),
                     QString::fromStdString(FormatGeneral(unit->HydroMAP))));
        return;
    }
    const std::vector<int> withoutMean = CalcRainfall(rain, gauge, level);
    if (!withoutMean.empty()) {
        // A month with neither rainfall nor gauge record has no value to take.
        QStringList months;
        for (int m : withoutMean)
            months << QString::number(m);
        window.Context().dialogs->showMessage(
            platform::MessageIcon::Warning,
            QStringLiteral("The rainfall record of unit \"%1\" (rain zone \"%2\") has no values for the calendar "
                           "months %3, which the rain gauge does not cover either: no monthly rainfall series can "
                           "be made.")
                .arg(QString::fromStdString(unit->ObjName), QString::fromStdString(unit->Zone),
                     months.join(QStringLiteral(", "))));
        return;
    }

    std::unique_ptr<TObjectBase> object = Make<T>(kind, [&](T& method) {
        values(method, *unit);
        method.SetLevelSize(static_cast<std::int32_t>(level.size()));
        CopyInto(method.GetLevelArray(), level);
        method.SetRainSize(static_cast<std::int32_t>(rain.size()));
        CopyInto(method.GetRainArray(), rain);
    });
    AddUnderFocused(window, std::move(object), kind, *name);
}

} // namespace

void TfrmMain::dx_btnTreeRechargeCLClick()
{
    if (!FocusedUnit(*this))
        return;
    const std::optional<std::string> name = AskName(*this, "Recharge: Chloride Method");
    if (!name)
        return;
    AddUnderFocused(*this, Make<TObjectChloride>(okChloride, [](TObjectChloride& cl) {
                        cl.SeaDist = 1000;
                        cl.RainCL = 1;
                        cl.BoreCL = 10;
                        cl.CalcRecharge();
                    }),
                    okChloride, *name);
}

void TfrmMain::dx_btnTreeRechargeEARTHClick()
{
    LevelMethodCreate<TObjectEarth>(*this, okEarth, "Recharge: EARTH Method", [](TObjectEarth& m, const TObjectUnit&) {
        m.RechERH = 0.1;
        m.Resistance = 1;
        m.SYield = 0.0001;
    });
}

void TfrmMain::dx_btnTreeRechargeSVFClick()
{
    LevelMethodCreate<TObjectSVF>(*this, okSVF, "Recharge: SVF Method", [](TObjectSVF& m, const TObjectUnit& unit) {
        m.Area = unit.Area;
        m.RechSVF = 0.1;
        m.SYield = 0.0001;
        m.Inflow = 0;
        m.Outflow = 0;
    });
}

void TfrmMain::dx_btnTreeRechargeCRDClick()
{
    LevelMethodCreate<TObjectCRD>(*this, okCRD, "Recharge: CRD Method", [](TObjectCRD& m, const TObjectUnit& unit) {
        m.MAP = unit.HydroMAP;
        m.Area = unit.Area;
        m.Fraction = 0.001;
        m.Cutoff = 1;
        m.SYield = 0.0001;
        m.Inflow = 0;
        m.Outflow = 0;
    });
}

void TfrmMain::dx_btnTreeRechargeIsotopesClick()
{
    const TObjectUnit* unit = FocusedUnit(*this);
    if (!unit)
        return;
    const std::optional<std::string> name = AskName(*this, "Recharge: Isotope Method");
    if (!name)
        return;
    const double map = unit->HydroMAP;
    AddUnderFocused(*this, Make<TObjectIsotope>(okIsotope, [map](TObjectIsotope& iso) {
                        iso.MAP = map;
                        iso.Diff2H = 0.1;
                        iso.CalcRecharge();
                    }),
                    okIsotope, *name);
}

void TfrmMain::dx_btnTreeBaseflowHeroldClick()
{
    TObjectUnit* unit = FocusedUnit(*this);
    if (!unit)
        return;
    const std::optional<std::string> name = AskName(*this, "Baseflow: Herold Method");
    if (!name)
        return;
    db::Query query(FContext.dm ? &FContext.dm->adoAccess : nullptr);
    TTimeSeriesArray gauge;
    if (FPriTable == kFlowTable && FPriField == kFlowField)
        gauge = FirstSeries(*this, query, FPriTable, FPriField, QString());
    TTimeSeriesArray flow = UnitRecord(*unit, &TQuat::TS_NatFlow, &YieldFlowLoad, [&] {
        return ReferenceRows(Reference(*this), "WR_Flow", "NAME", unit->Quat, "VAL_");
    });
    CalcFlow(flow, gauge);
    // A record a yield run has dated holds months without any flow when the
    // quaternary has no rows: that is no flow either.
    if (std::none_of(flow.begin(), flow.end(), [](const TTimeSeries& month) { return month.f != 0; })) {
        // The object is still made (its values can be typed), but not in silence.
        FContext.dialogs->showMessage(
            platform::MessageIcon::Information,
            QStringLiteral("The unit's quaternary \"%1\" has no natural flow record and no flow gauge is listed: "
                           "the Herold object starts without flow.")
                .arg(QString::fromStdString(unit->Quat)));
    }
    AddUnderFocused(*this, Make<TObjectHerold>(okHerold, [&flow](TObjectHerold& herold) {
                        herold.PG = 0;
                        herold.QGmax = 0;
                        herold.Decay = 0;
                        herold.SetFlowSize(static_cast<std::int32_t>(flow.size()));
                        CopyInto(herold.GetFlowArray(), flow);
                    }),
                    okHerold, *name);
}

void TfrmMain::dx_btnTreeBaseflowMassClick()
{
    if (!FocusedUnit(*this))
        return;
    const std::optional<std::string> name = AskName(*this, "Baseflow: Mass Balance Method");
    if (!name)
        return;
    AddUnderFocused(*this, Make<TObjectBalance>(okBalance, [](TObjectBalance& balance) {
                        balance.RiverC = 10;
                        balance.RunoffC = 1;
                        balance.GroundC = 100;
                        balance.TotalQ = 1;
                        balance.CalcBaseflow();
                    }),
                    okBalance, *name);
}
