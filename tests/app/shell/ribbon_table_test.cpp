// The command table against the list of commands the window must offer:
// every item present once, in its tab and group, with its caption as written.
#include "app/shell/frm_main.h"
#include "app/shell/ribbon_table.h"
#include "platform/ribbon/ribbon.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
// One row of the command list the window must offer. Rows are matched to the table by position, so
// their order here is part of what is checked.
struct Expected {
    // Compared verbatim to the spec's container, so a tab caption, a popup name such as
    // "dx_popTree" or a toolbar name such as "Log Toolbar" must be spelt exactly as the table
    // holds it.
    const char* container;  // tab, popup, toolbar; "" for the application menu
    const char* group;
    // Compared to spec.key(). Keys must be unique across the table, which is why the two chart
    // rows captioned "Plot Options :" carry keys that differ only in their last part ("Line" and
    // "Pie").
    const char* key;        // component name, else the handler's name, else group|caption
    const char* caption;
};

// clang-format off
const Expected kInventory[] = {
    {"Spatial", "System", "dx_btnSystemCoord", "Coord"},
    {"Spatial", "View", "dx_barView2D3D", "2D/3D"},
    {"Spatial", "View", "cx_cbxViewArrow", "Arrow"},
    {"Spatial", "View", "cx_cbxViewMinimap", "Minimap"},
    {"Spatial", "View", "cx_cbxViewScale", "Scale"},
    {"Spatial", "Hints", "cx_cmbHintField", "Field"},
    {"Spatial", "Hints", "cx_cbxHintsShow", "Show Hints"},
    {"Spatial", "Search", "cx_cmbSearchField", "Field"},
    {"Spatial", "Search", "cx_cmbSearchOperator", "Operator"},
    {"Spatial", "Search", "cx_edtSearchValue", "Value"},
    {"Spatial", "Search", "cx_cbxSearchExtent", "Extent"},
    {"Spatial", "Search", "cx_cbxSearchZoom", "Zoom"},
    {"Spatial", "Search", "dx_btnSearchFind", "Find"},
    {"Spatial", "Coordinate Converter", "dx_btnConverterInputSystem", "Input System"},
    {"Spatial", "Coordinate Converter", "cx_cmbConverterInputFile", "Input"},
    {"Spatial", "Coordinate Converter", "dx_cmbConverterFileFormat", "Format"},
    {"Spatial", "Coordinate Converter", "dx_btnConverterOutputSystem", "Output System"},
    {"Spatial", "Coordinate Converter", "cx_edtConverterOutputFile", "Output"},
    {"Spatial", "Coordinate Converter", "dx_btnConverterConversion", "Perform Conversion"},
    {"Spatial", "Export", "dx_btnExportClipboard", "Clipboard"},
    {"Spatial", "Export", "dx_btnExportPrinter", "Printer"},
    {"Monitoring", "Parameter", "dx_btnParamSelect", "Select"},
    {"Monitoring", "Parameter", "dx_btnParamMin", "Min"},
    {"Monitoring", "Parameter", "dx_btnParamMax", "Max"},
    {"Monitoring", "Parameter", "dx_btnParamAvg", "Avg"},
    {"Monitoring", "Parameter", "dx_btnParamLast", "Last"},
    {"Monitoring", "Parameter", "dx_btnParamLabel", "Label"},
    {"Monitoring", "Date", "dx_cmbDateStart", "Start"},
    {"Monitoring", "Date", "dx_cmbDateStop", "Stop"},
    {"Monitoring", "Date", "cx_cbxDateFilter", "Filtered"},
    {"Monitoring", "Evaluate", "dx_btnEvaluateStandard", "Standard"},
    {"Monitoring", "Evaluate", "dx_btnEvaluteRelative", "Relative"},
    {"Monitoring", "Evaluate", "dx_btnEvaluateValue", "Value"},
    {"Monitoring", "Chart", "dx_btnChartLine", "Line / Bar"},
    {"Monitoring", "Chart", "dx_barMonitorChart|Plot Options :|Line", "Plot Options :"},
    {"Monitoring", "Chart", "cx_cbxChartLineStd", "Show Standard"},
    {"Monitoring", "Chart", "dx_btnChartParam", "Add"},
    {"Monitoring", "Chart", "dx_btnChartPie", "Pie"},
    {"Monitoring", "Chart", "dx_barMonitorChart|Plot Options :|Pie", "Plot Options :"},
    {"Monitoring", "Chart", "cx_cbxChartPiePercentage", "Percentage"},
    {"Monitoring", "Chart", "dx_btnChartPieSpatial", "Spatial View"},
    {"Monitoring", "Chart", "dx_btnChartRadar", "Radar"},
    {"Monitoring", "Chart", "dx_btnChartPiper", "Piper"},
    {"Monitoring", "Chart", "cx_lblChartOptions", "Plot Options :"},
    {"Monitoring", "Chart", "cx_cbxChartGrid", "Show grid lines"},
    {"Monitoring", "Chart", "cx_cbxChartProportional", "Proportional EC"},
    {"Aquifer Yield", "Yield", "dx_btnYieldRun", "Run"},
    {"Aquifer Yield", "Yield", "dx_btnYieldExport", "Export"},
    {"Aquifer Yield", "Graph", "dx_btnGraphRecharge", "Rainfall Recharge"},
    {"Aquifer Yield", "Graph", "dx_btnGraphAmbient", "Ambient State"},
    {"Aquifer Yield", "Graph", "dx_btnGraphSteady", "Steady State"},
    {"Aquifer Yield", "Graph", "dx_btnGraphTransient", "Transient State"},
    {"Aquifer Yield", "Graph", "dx_btnGraphYield", "Firm Yield"},
    {"Well Field", "Parameters", "cx_txParamsSelect", "Select  Parameter:"},
    {"Well Field", "Parameters", "dx_cmbParamsSelect", ""},
    {"Well Field", "Parameters", "dx_btnParamsMin", "Min"},
    {"Well Field", "Parameters", "dx_btnParamsMax", "Max"},
    {"Well Field", "Parameters", "dx_btnParamsAvg", "Avg"},
    {"Well Field", "Parameters", "dx_btnParamsLast", "Last"},
    {"Well Field", "Parameters", "dx_btnParamsLabel", "Label"},
    {"Well Field", "Parameters", "dx_btnParamsRisk", "Risk"},
    {"Well Field", "Model", "dx_btnWellfieldPump", "Pump Schedule"},
    {"Well Field", "Model", "dx_btnWellfiedRun", "Run"},
    {"Well Field", "Model", "dx_btnWellfieldExport", "Export"},
    {"Well Field", "Evaluation", "dx_btnEvalStandard", "Standard"},
    {"Well Field", "Evaluation", "dx_btnEvalRelative", "Relative"},
    {"Well Field", "Evaluation", "dx_btnEvalValue", "Value"},
    {"Well Field", "Charts", "dx_btnChartsLine", "Line"},
    {"Well Field", "Zones", "dx_btnZoneRefresh", "Refresh"},
    {"Options", "Data", "cx_sedMapPointMin", "Min Point"},
    {"Options", "Data", "cx_sedMapPointMax", "Max Point"},
    {"Options", "Data", "cx_sedMapPieSize", "Pie Size    "},
    {"Options", "Config", "cx_cbxConfigRebuild", "Rebuild on Connect"},
    {"Options", "Config", "dx_cmbConfigUnit", "Reserve Unit"},
    {"Options", "Config", "cx_sedConfigThreads", "Threads"},
    {"Options", "Status", "dx_cmbStatusPointComply", "Point: Comply"},
    {"Options", "Status", "dx_cmbStatusPointWarning", "Point: Warning"},
    {"Options", "Status", "dx_cmbStatusPointExceed", "Point: Exceed     "},
    {"Options", "Status", "dx_cmbStatusAreaComply", "Area: Comply"},
    {"Options", "Status", "dx_cmbStatusAreaWarning", "Area: Warning"},
    {"Options", "Status", "dx_cmbStatusAreaExceed", "Area: Exceed     "},
    {"Options", "Status", "dx_cmbStatusUndefined", "No Data"},
    {"", "Project", "Project|New", "New"},
    {"", "Project", "Project|Open", "Open"},
    {"", "Project", "Project|Save...", "Save..."},
    {"", "Project", "Project|Save As...", "Save As..."},
    {"", "Project", "Project|Export", "Export"},
    {"", "Database", "dx_btnDatabaseConnect", "Connect..."},
    {"", "Database", "dx_btnDatabaseClose", "Close"},
    {"", "Database", "dx_btnDatabaseRebuild", "Rebuild"},
    {"", "Utilities", "dx_btnUtilityChartClick", "Chart Office"},
    {"", "Utilities", "dx_btnUtilityQueryClick", "Dbq Query"},
    {"", "Utilities", "dx_btnUtilityConvertClick", "Unit Converter"},
    {"", "Help", "dx_btnHelpFileClick", "Help"},
    {"dx_popTree", "Add", "dx_btnTreeScenario", "Scenario » [Study Area]"},
    {"dx_popTree", "Add", "dx_btnTreeWellField", "Well Field » [Quat/Unit]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateQuat", "Quaternary » [Scenario]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateUnit", "Unit of Analysis » [Scenario]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateBorehole", "Borehole » [Well Field]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateNoflow", "No-Flow » [Well Field]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateRiver", "River » [Well Field]"},
    {"dx_popTree", "Delineate / Create", "dx_btnTreeDelineateWetland", "Wetland » [Well Field]"},
    {"dx_popTree", "Tools", "dx_btnTreeRecharge", "Recharge"},
    {"dx_popTree", "Tools", "dx_btnTreeRechargeCLClick", "Chloride Method » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeRechargeEARTHClick", "EARTH Method » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeRechargeSVFClick", "Saturated Volume Fluctuation » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeRechargeCRDClick", "Cumulative Rainfall Departure » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeRechargeIsotopesClick", "Istotope Method » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeBaseflow", "Baseflow"},
    {"dx_popTree", "Tools", "dx_btnTreeBaseflowHeroldClick", "Herold Method » [Quat/Unit]"},
    {"dx_popTree", "Tools", "dx_btnTreeBaseflowMassClick", "Mass Balance » [Quat/Unit]"},
    {"dx_popTree", "Protection Zones", "dx_btnTreeZoneRadius", "Radius of Influence"},
    {"dx_popTree", "Protection Zones", "dx_btnTreeZoneFracture", "Fracture Radius"},
    {"dx_popTree", "Protection Zones", "dx_btnTreeZoneRiver", "River Buffer"},
    {"dx_popTree", "Protection Zones", "dx_btnTreeZoneWetland", "Wetland Buffer"},
    {"dx_popTree", "Delete", "dx_btnTreeDeleteSelected", "Delete Selected"},
    {"dx_popTree", "Delete", "dx_btnTreeDeleteAll", "Delete All"},
    {"dx_popLegend", "", "dx_btnLayerExport", "Export Layer"},
    {"dx_popLegend", "", "dx_btnLayerProperties", "Properties..."},
    {"Chart Toolbar", "", "dx_btnChartOffice", "New Button"},
    {"Log Toolbar", "Primary", "dx_btnLogPriClearClick", "Clear primary log"},
    {"Log Toolbar", "Primary", "dx_btnLogPriSaveClick", "Save primary log"},
    {"Log Toolbar", "Primary", "dx_btnLogPriOpenClick", "Load primary log"},
    {"Log Toolbar", "Secondary", "dx_btnLogSecClearClick", "Clear secondary log"},
    {"Log Toolbar", "Secondary", "dx_btnLogSecSaveClick", "Save secondary log"},
    {"Log Toolbar", "Secondary", "dx_btnLogSecOpenClick", "Open secondary log"},
};
// clang-format on
} // namespace

// Checks the table in two passes: first that no key repeats, then that each row equals its
// inventory entry at the same index in key, caption, container and group.
TEST(RibbonTable, HoldsEveryCommandOnceWithItsCaptionAndPlace)
{
    // The table is held by reference and walked twice, once for duplicates and once against the
    // inventory.
    const auto& table = RibbonTable();
    // Collects every key seen so far, so a second row with the same key is caught when it is
    // reached.
    QSet<QString> keys;
    for (const RibbonRow& row : table) {
        // Checked before the insert, so each repeat after the first occurrence reports one failure
        // and the loop still goes on.
        EXPECT_FALSE(keys.contains(row.spec.key())) << "duplicate " << row.spec.key().toStdString();
        keys.insert(row.spec.key());
    }
    // Stops the test on a count mismatch, because the loop below indexes both arrays by the same
    // index and would read past the shorter one.
    ASSERT_EQ(table.size(), std::size(kInventory));
    // A table with the right rows in another order fails here, since row i is compared only with
    // entry i.
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& spec = table[i].spec;
        const Expected& e = kInventory[i];
        // Reported by row number, because the key itself is what may differ; the other checks name
        // the expected key instead.
        EXPECT_EQ(spec.key(), QString::fromUtf8(e.key)) << "row " << i;
        // Captions are compared exactly, so trailing spaces such as in "Pie Size    " and "Point:
        // Exceed     " must match too.
        EXPECT_EQ(spec.caption, QString::fromUtf8(e.caption)) << e.key;
        EXPECT_EQ(spec.container, QString::fromUtf8(e.container)) << e.key;
        EXPECT_EQ(spec.group, QString::fromUtf8(e.group)) << e.key;
    }
}

// Checks the window built from the table: its tabs in order, each command's action and start
// state, the editable stored options, one exclusive toggle group, and that the popups and menus
// reuse the ribbon's actions.
TEST(RibbonTable, WindowOffersTheTabsMenusAndStartStates)
{
    // A temporary program folder supplies the context the window is built on.
    ProgramFolder folder;
    // The window is constructed but not shown yet, so the start states below are read before any
    // show event.
    TfrmMain window(folder.context());
    auto* ribbon = window.Ribbon();
    // The tab order is compared as a whole list, so a missing, extra or moved tab fails.
    EXPECT_EQ(ribbon->tabCaptions(),
              QStringList({"Spatial", "Monitoring", "Aquifer Yield", "Well Field", "Options"}));

    // Commands whose workflow is not there are present but disabled (unless another command reads
    // them); stored options can be edited.
    for (const RibbonRow& row : RibbonTable()) {
        // The key looks up both the action and the editor of a row.
        const QString key = row.spec.key();
        // Every command row must have an action whose text is the table's caption.
        if (row.spec.isCommand()) {
            ASSERT_NE(ribbon->action(key), nullptr) << key.toStdString();
            EXPECT_EQ(ribbon->action(key)->text(), row.spec.caption);
            // Enabled only when the row has a handler or another command reads it, and it also
            // starts enabled. For example, a row with startEnabled set but no handler and
            // readByCommand false is expected disabled.
            EXPECT_EQ(ribbon->action(key)->isEnabled(),
                      (row.handler != nullptr || row.spec.readByCommand) && row.spec.startEnabled)
                << key.toStdString();
        }
        // Stored options must stay editable whatever their command's state.
        if (row.spec.stored) {
            // A stored option may be an action or an editor widget; the action wins when both
            // exist. The static_cast gives the conditional operator one common type, and QAction
            // and QWidget both expose an "enabled" property.
            QObject* o = ribbon->action(key) ? static_cast<QObject*>(ribbon->action(key)) : ribbon->editor(key);
            // Stops before reading a property from a null object.
            ASSERT_NE(o, nullptr) << key.toStdString();
            EXPECT_TRUE(o->property("enabled").toBool()) << key.toStdString();
        }
    }

    // Statistic toggles: exactly one down, "Last" at first.
    EXPECT_TRUE(ribbon->action(QStringLiteral("dx_btnParamLast"))->isChecked());
    // Shown only now, after the start states were checked on the window that had never been shown.
    clicks::ShowWindow(window);
    // Pressing "Min" in the Monitoring tab's Parameter group releases "Last" there, so that
    // exactly one toggle of the group stays down.
    clicks::SetDown(*ribbon, "dx_btnParamMin", true);
    EXPECT_FALSE(ribbon->action(QStringLiteral("dx_btnParamLast"))->isChecked());
    // The Well Field tab's "Last" stays checked, so pressing in one tab's group leaves the other
    // tab's group untouched.
    EXPECT_TRUE(ribbon->action(QStringLiteral("dx_btnParamsLast"))->isChecked());  // the other tab's group

    // The same actions serve the menus.
    QMenu* tree = ribbon->popup(QStringLiteral("dx_popTree"));
    // Stops before the popup is dereferenced.
    ASSERT_NE(tree, nullptr);
    // Checks pointer identity: the popup holds the very action the ribbon knows by that key.
    EXPECT_TRUE(tree->actions().contains(ribbon->action(QStringLiteral("dx_btnTreeDeleteAll"))));
    // The Recharge item carries a sub-menu rather than being a plain command.
    QMenu* recharge = ribbon->action(QStringLiteral("dx_btnTreeRecharge"))->menu();
    ASSERT_NE(recharge, nullptr);
    // Five entries: the Chloride, EARTH, Saturated Volume Fluctuation, Cumulative Rainfall
    // Departure and isotope rows that follow Recharge in the table.
    EXPECT_EQ(recharge->actions().size(), 5);
    // Database commands sit in the application menu as the same action objects.
    EXPECT_TRUE(ribbon->applicationMenu()->actions().contains(ribbon->action(QStringLiteral("dx_btnDatabaseConnect"))));
    // The toolbar's result is dereferenced without a check, so a missing "Log Toolbar" ends the
    // test here.
    EXPECT_TRUE(ribbon->toolbar(QStringLiteral("Log Toolbar"))
                    ->actions()
                    .contains(ribbon->action(QStringLiteral("dx_btnLogSecOpenClick"))));
}
