/*
 * Builds, once, the list of rows that describes every command of the main window. The private
 * Table builder keeps a cursor made of place, container, group and group name. tab, popup, toolbar
 * and menuGroup move the cursor, group sets the group within it, and each add stamps the current
 * cursor onto a new row. The on call that follows attaches a window method to the row just added,
 * so each on must come right after its row. RibbonTable keeps the result of build in a local
 * static.
 */
#include "app/shell/ribbon_table.h"

#include "app/shell/frm_main.h"

#include <QColor>

namespace {

using ribbon::ItemSpec;
using ribbon::Kind;
using ribbon::Place;

// Accumulates rows in order. The cursor fields place_, container_, group_ and groupName_ are
// copied into each new row, so changing them affects only rows added afterwards.
class Table {
public:
    // A new tab uses its caption as the container and leaves the group empty until the next group
    // call.
    void tab(const char* caption) { at(Place::Tab, caption); }
    // The comma operator runs three steps in order. at switches to the application menu with an
    // empty container and clears both group fields; the caption then becomes the group and the
    // group name is cleared. So menuGroup("Database") gives container "" and group "Database",
    // whereas tab puts its caption in the container.
    void menuGroup(const char* caption) { at(Place::ApplicationMenu, ""), group_ = caption, groupName_.clear(); }
    // The popup's object name, for example "dx_popTree", becomes the container. A popup with no
    // group call, like the legend menu, gives its rows an empty group.
    void popup(const char* name) { at(Place::Popup, name); }
    // After at clears both group fields, groupName_ is set to name, so rows added before any group
    // call carry it. The chart toolbar's button gets group "" and group name "dx_barChartToolbar".
    // A later group call replaces both fields.
    void toolbar(const char* caption, const char* name = "") { at(Place::Toolbar, caption), groupName_ = name; }
    // Replaces both the caption and the name of the current group. The name defaults to empty, so
    // a named group's name never carries over into the next group.
    void group(const char* caption, const char* name = "")
    {
        group_ = QString::fromUtf8(caption);
        groupName_ = QString::fromUtf8(name);
    }

    // Copies the cursor and the given texts into a new row with a null handler and returns its
    // spec for chained settings. The reference points into rows_, and push_back may reallocate, so
    // it stays valid only until the next add. Each caller here finishes with it before adding
    // again.
    ItemSpec& add(Kind kind, const char* name, const char* caption, const char* handler = "")
    {
        RibbonRow row;
        row.spec.place = place_;
        row.spec.container = container_;
        row.spec.group = group_;
        row.spec.groupName = groupName_;
        row.spec.name = QString::fromUtf8(name);
        row.spec.caption = QString::fromUtf8(caption);
        row.spec.kind = kind;
        row.spec.handlerName = QString::fromUtf8(handler);
        rows_.push_back(std::move(row));
        return rows_.back().spec;
    }
    ItemSpec& button(const char* name, const char* caption, const char* handler)
    {
        return add(Kind::Button, name, caption, handler);
    }
    // Check button that starts down when down is true. Rows here give the Min, Max, Avg and Last
    // buttons of one tab a shared nonzero group, 1 on Monitoring and 2 on Well Field, with only
    // Last starting down; other toggles keep group 0.
    ItemSpec& toggle(const char* name, const char* caption, const char* handler, bool down = false, int group = 0)
    {
        ItemSpec& s = add(Kind::CheckButton, name, caption, handler);
        s.checked = down;
        s.exclusiveGroup = group;
        return s;
    }
    // Check box with its starting tick. The caller marks it stored when the properties store
    // should keep it.
    ItemSpec& tick(const char* name, const char* caption, const char* handler, bool ticked)
    {
        ItemSpec& s = add(Kind::CheckBox, name, caption, handler);
        s.checked = ticked;
        return s;
    }
    // An index of -1, the default, leaves defaultValue unset. Entries may be empty, as for the
    // hint and search field lists, which get none here.
    ItemSpec& list(const char* name, const char* caption, const char* handler, QStringList entries = {},
                   int index = -1)
    {
        ItemSpec& s = add(Kind::List, name, caption, handler);
        s.entries = std::move(entries);
        if (index >= 0)
            s.defaultValue = index;
        return s;
    }
    // Spin edit limited to 1..100 unless the caller widens the range afterwards, as the threads
    // row does. The value is not checked against the range here.
    ItemSpec& spin(const char* name, const char* caption, const char* handler, int value)
    {
        ItemSpec& s = add(Kind::SpinEdit, name, caption, handler);
        s.minimum = 1;
        s.maximum = 100;
        s.defaultValue = value;
        return s;
    }
    // Every colour combo is marked stored, so the status colours below need no .stored of their
    // own. They get no handler name.
    ItemSpec& colour(const char* name, const char* caption, QColor value)
    {
        ItemSpec& s = add(Kind::ColourCombo, name, caption);
        s.defaultValue = value;
        s.stored = true;
        return s;
    }
    // ownKey defaults to empty, and the named labels below keep that default.
    ItemSpec& label(const char* name, const char* caption, const char* ownKey = "")
    {
        ItemSpec& s = add(Kind::Label, name, caption);
        s.ownKey = QString::fromUtf8(ownKey);
        return s;
    }
    // The window's handler of the last row.
    void on(void (TfrmMain::*handler)()) { rows_.back().handler = handler; }

    // Moves the rows out and leaves the builder empty; build calls it once, at the end.
    std::vector<RibbonRow> take() { return std::move(rows_); }

private:
    // Switches the cursor to a new place and container and clears both group fields, so no group
    // leaks from one tab, menu or toolbar into the next.
    void at(Place place, const char* container)
    {
        place_ = place;
        container_ = QString::fromUtf8(container);
        group_.clear();
        groupName_.clear();
    }
    // Rows in insertion order, which becomes the order of RibbonTable.
    std::vector<RibbonRow> rows_;
    // build's first call is tab, so no row is ever stamped with this starting value.
    Place place_ = Place::Tab;
    QString container_, group_, groupName_;
};

// Lists the commands in this order: the five tabs, the application menu, the tree and legend
// popups, then the two page toolbars. Rows with no on call keep a null handler.
std::vector<RibbonRow> build()
{
    Table t;

    // ------------------------------------------------------------ "Spatial"
    t.tab(kTabSpatial);
    t.group("System");
    // Each handler name here matches the window method passed to the following on call; the row
    // takes both.
    t.button("dx_btnSystemCoord", "Coord", "dx_btnSystemCoordClick");
    t.on(&TfrmMain::dx_btnSystemCoordClick);
    t.group("View");
    t.toggle("dx_barView2D3D", "2D/3D", "dx_barView2D3DClick");
    t.on(&TfrmMain::dx_barView2D3DClick);
    // The three view ticks start ticked and are stored, so a saved state replaces the ticked
    // default when the store restores.
    t.tick("cx_cbxViewArrow", "Arrow", "cx_cbxViewArrowChange", true).stored = true;
    t.on(&TfrmMain::cx_cbxViewArrowChange);
    t.tick("cx_cbxViewMinimap", "Minimap", "cx_cbxViewMinimapChange", true).stored = true;
    t.on(&TfrmMain::cx_cbxViewMinimapChange);
    t.tick("cx_cbxViewScale", "Scale", "cx_cbxViewScaleChange", true).stored = true;
    t.on(&TfrmMain::cx_cbxViewScaleChange);
    t.group("Hints");
    // The hint field list and the Show Hints tick share one handler name and one window method, so
    // changing either runs the same code. The list gets no entries and no default index here.
    t.list("cx_cmbHintField", "Field", "cx_cbxHintsShowChange");
    t.on(&TfrmMain::cx_cbxHintsShowChange);
    t.tick("cx_cbxHintsShow", "Show Hints", "cx_cbxHintsShowChange", false);
    t.on(&TfrmMain::cx_cbxHintsShowChange);
    t.group("Search");
    // Rows marked readByCommand have an empty handler name and no on call. The operator list
    // starts at index 0, which is "=".
    t.list("cx_cmbSearchField", "Field", "").readByCommand = true;
    t.list("cx_cmbSearchOperator", "Operator", "", {"=", "<>", ">", "<", ">=", "<="}, 0).readByCommand = true;
    t.add(Kind::TextEdit, "cx_edtSearchValue", "Value").readByCommand = true;
    // The extent and zoom ticks are stored but have no handler at all.
    t.tick("cx_cbxSearchExtent", "Extent", "", false).stored = true;
    t.tick("cx_cbxSearchZoom", "Zoom", "", false).stored = true;
    t.button("dx_btnSearchFind", "Find", "dx_btnSearchFindClick");
    t.on(&TfrmMain::dx_btnSearchFindClick);
    t.group("Coordinate Converter");
    t.button("dx_btnConverterInputSystem", "Input System", "dx_btnConverterInputSystemClick");
    t.on(&TfrmMain::dx_btnConverterInputSystemClick);
    // The file picker's handler is named for its close-up event rather than a click.
    t.add(Kind::FilePicker, "cx_cmbConverterInputFile", "Input", "cx_cmbConverterInputFilePropertiesCloseUp");
    t.on(&TfrmMain::cx_cmbConverterInputFilePropertiesCloseUp);
    // The format list starts at its first entry, "x,y,z,name", and like the output edit below it
    // has no handler.
    t.list("dx_cmbConverterFileFormat", "Format", "",
           {"x,y,z,name", "y,x,z,name", "lon,lat,z,name", "lat,lon,z,name"}, 0)
        .readByCommand = true;
    t.button("dx_btnConverterOutputSystem", "Output System", "dx_btnConverterOutputSystemClick");
    t.on(&TfrmMain::dx_btnConverterOutputSystemClick);
    t.add(Kind::TextEdit, "cx_edtConverterOutputFile", "Output").readByCommand = true;
    t.button("dx_btnConverterConversion", "Perform Conversion", "dx_btnConverterConversionClick");
    t.on(&TfrmMain::dx_btnConverterConversionClick);
    t.group("Export");
    t.button("dx_btnExportClipboard", "Clipboard", "dx_btnExportClipboardClick");
    t.on(&TfrmMain::dx_btnExportClipboardClick);
    t.button("dx_btnExportPrinter", "Printer", "dx_btnExportPrinterClick");
    t.on(&TfrmMain::dx_btnExportPrinterClick);

    // --------------------------------------------------------- "Monitoring"
    t.tab(kTabMonitoring);
    // The Monitoring groups carry bar names, for example "dx_barMonitorParams", which add copies
    // into each row's groupName.
    t.group("Parameter", "dx_barMonitorParams");
    t.add(Kind::LargeButton, "dx_btnParamSelect", "Select", "dx_btnParamSelectClick");
    t.on(&TfrmMain::dx_btnParamSelectClick);
    // Min, Max, Avg and Last share exclusive group 1, and only Last starts down; Label keeps group
    // 0.
    t.toggle("dx_btnParamMin", "Min", "dx_btnParamMinClick", false, 1);
    t.on(&TfrmMain::dx_btnParamMinClick);
    t.toggle("dx_btnParamMax", "Max", "dx_btnParamMaxClick", false, 1);
    t.on(&TfrmMain::dx_btnParamMaxClick);
    t.toggle("dx_btnParamAvg", "Avg", "dx_btnParamAvgClick", false, 1);
    t.on(&TfrmMain::dx_btnParamAvgClick);
    t.toggle("dx_btnParamLast", "Last", "dx_btnParamLastClick", true, 1);
    t.on(&TfrmMain::dx_btnParamLastClick);
    t.toggle("dx_btnParamLabel", "Label", "dx_btnParamLabelClick");
    t.on(&TfrmMain::dx_btnParamLabelClick);
    t.group("Date", "dx_barMonitorDate");
    // The start and stop date combos are handled on close-up.
    t.add(Kind::DateCombo, "dx_cmbDateStart", "Start", "dx_cmbDateStartCloseUp");
    t.on(&TfrmMain::dx_cmbDateStartCloseUp);
    t.add(Kind::DateCombo, "dx_cmbDateStop", "Stop", "dx_cmbDateStopCloseUp");
    t.on(&TfrmMain::dx_cmbDateStopCloseUp);
    t.tick("cx_cbxDateFilter", "Filtered", "cx_cbxDateFilterChange", false);
    t.on(&TfrmMain::cx_cbxDateFilterChange);
    t.group("Evaluate", "dx_barMonitorEvaluate");
    // The three evaluation toggles keep group 0, unlike the parameter toggles above.
    t.toggle("dx_btnEvaluateStandard", "Standard", "dx_btnEvaluateStandardClick");
    t.on(&TfrmMain::dx_btnEvaluateStandardClick);
    t.toggle("dx_btnEvaluteRelative", "Relative", "dx_btnEvaluteRelativeClick");
    t.on(&TfrmMain::dx_btnEvaluteRelativeClick);
    t.toggle("dx_btnEvaluateValue", "Value", "dx_btnEvaluateValueClick");
    t.on(&TfrmMain::dx_btnEvaluateValueClick);
    t.group("Chart", "dx_barMonitorChart");
    t.button("dx_btnChartLine", "Line / Bar", "dx_btnChartLineClick");
    t.on(&TfrmMain::dx_btnChartLineClick);
    // The two "Plot Options :" labels have an empty name and the same caption, so only their
    // ownKey strings tell them apart.
    t.label("", "Plot Options :", "dx_barMonitorChart|Plot Options :|Line");
    // The chart option ticks are stored and have no handler.
    t.tick("cx_cbxChartLineStd", "Show Standard", "", true).stored = true;
    t.toggle("dx_btnChartParam", "Add", "dx_btnChartParamClick");
    t.on(&TfrmMain::dx_btnChartParamClick);
    t.button("dx_btnChartPie", "Pie", "dx_btnChartPieClick");
    t.on(&TfrmMain::dx_btnChartPieClick);
    t.label("", "Plot Options :", "dx_barMonitorChart|Plot Options :|Pie");
    t.tick("cx_cbxChartPiePercentage", "Percentage", "", false).stored = true;
    t.toggle("dx_btnChartPieSpatial", "Spatial View", "dx_btnChartPieSpatialClick");
    t.on(&TfrmMain::dx_btnChartPieSpatialClick);
    t.button("dx_btnChartRadar", "Radar", "dx_btnChartRadarClick");
    t.on(&TfrmMain::dx_btnChartRadarClick);
    t.button("dx_btnChartPiper", "Piper", "dx_btnChartPiperClick");
    t.on(&TfrmMain::dx_btnChartPiperClick);
    // This label has a name and no ownKey, unlike the two labels above.
    t.label("cx_lblChartOptions", "Plot Options :");
    t.tick("cx_cbxChartGrid", "Show grid lines", "", true).stored = true;
    t.tick("cx_cbxChartProportional", "Proportional EC", "", false).stored = true;

    // ------------------------------------------------------ "Aquifer Yield"
    t.tab(kTabAquifer);
    t.group("Yield");
    // All Aquifer Yield rows are plain buttons with a window method each.
    t.button("dx_btnYieldRun", "Run", "dx_btnYieldRunClick");
    t.on(&TfrmMain::dx_btnYieldRunClick);
    t.button("dx_btnYieldExport", "Export", "dx_btnYieldExportClick");
    t.on(&TfrmMain::dx_btnYieldExportClick);
    t.group("Graph");
    t.button("dx_btnGraphRecharge", "Rainfall Recharge", "dx_btnGraphRechargeClick");
    t.on(&TfrmMain::dx_btnGraphRechargeClick);
    t.button("dx_btnGraphAmbient", "Ambient State", "dx_btnGraphAmbientClick");
    t.on(&TfrmMain::dx_btnGraphAmbientClick);
    t.button("dx_btnGraphSteady", "Steady State", "dx_btnGraphSteadyClick");
    t.on(&TfrmMain::dx_btnGraphSteadyClick);
    t.button("dx_btnGraphTransient", "Transient State", "dx_btnGraphTransientClick");
    t.on(&TfrmMain::dx_btnGraphTransientClick);
    t.button("dx_btnGraphYield", "Firm Yield", "dx_btnGraphYieldClick");
    t.on(&TfrmMain::dx_btnGraphYieldClick);

    // --------------------------------------------------------- "Well Field"
    t.tab(kTabWellField);
    t.group("Parameters");
    t.label("cx_txParamsSelect", "Select  Parameter:");
    // The parameter list has an empty caption, since the label above names it, and starts at index
    // 0, "Drawdown (mbgl)".
    t.list("dx_cmbParamsSelect", "", "dx_cmbParamsSelectChange", {"Drawdown (mbgl)", "Sustainability Risk (%)"}, 0);
    t.on(&TfrmMain::dx_cmbParamsSelectChange);
    // The second set of Min, Max, Avg and Last toggles uses exclusive group 2, so it stays apart
    // from the Monitoring set's group 1.
    t.toggle("dx_btnParamsMin", "Min", "dx_btnParamsMinClick", false, 2);
    t.on(&TfrmMain::dx_btnParamsMinClick);
    t.toggle("dx_btnParamsMax", "Max", "dx_btnParamsMaxClick", false, 2);
    t.on(&TfrmMain::dx_btnParamsMaxClick);
    t.toggle("dx_btnParamsAvg", "Avg", "dx_btnParamsAvgClick", false, 2);
    t.on(&TfrmMain::dx_btnParamsAvgClick);
    t.toggle("dx_btnParamsLast", "Last", "dx_btnParamsLastClick", true, 2);
    t.on(&TfrmMain::dx_btnParamsLastClick);
    t.toggle("dx_btnParamsLabel", "Label", "dx_btnParamsLabelClick");
    t.on(&TfrmMain::dx_btnParamsLabelClick);
    // Read by the well-field run, which rates the risk only while it is down.
    t.toggle("dx_btnParamsRisk", "Risk", "").readByCommand = true;
    t.group("Model");
    // Pump Schedule has a handler name but no on call, and it starts disabled.
    t.button("dx_btnWellfieldPump", "Pump Schedule", "dx_btnWellfieldPumpClick").startEnabled = false;
    t.button("dx_btnWellfiedRun", "Run", "dx_btnWellfiedRunClick");
    t.on(&TfrmMain::dx_btnWellfiedRunClick);
    t.button("dx_btnWellfieldExport", "Export", "dx_btnWellfieldExportClick");
    t.on(&TfrmMain::dx_btnWellfieldExportClick);
    t.group("Evaluation");
    t.toggle("dx_btnEvalStandard", "Standard", "dx_btnEvalStandardClick");
    t.on(&TfrmMain::dx_btnEvalStandardClick);
    t.toggle("dx_btnEvalRelative", "Relative", "dx_btnEvalRelativeClick");
    t.on(&TfrmMain::dx_btnEvalRelativeClick);
    t.toggle("dx_btnEvalValue", "Value", "dx_btnEvalValueClick");
    t.on(&TfrmMain::dx_btnEvalValueClick);
    t.group("Charts");
    t.button("dx_btnChartsLine", "Line", "dx_btnChartsLineClick");
    t.on(&TfrmMain::dx_btnChartsLineClick);
    t.group("Zones");
    t.button("dx_btnZoneRefresh", "Refresh", "dx_btnZoneRefreshClick");
    t.on(&TfrmMain::dx_btnZoneRefreshClick);

    // ------------------------------------------------------------ "Options"
    t.tab(kTabOptions);
    t.group("Data");
    // The three map spins keep spin's 1..100 range and start at 8, 25 and 35; the pie-size spin
    // has no handler.
    t.spin("cx_sedMapPointMin", "Min Point", "cx_sedMapPointMinChange", 8).stored = true;
    t.on(&TfrmMain::cx_sedMapPointMinChange);
    t.spin("cx_sedMapPointMax", "Max Point", "cx_sedMapPointMaxChange", 25).stored = true;
    t.on(&TfrmMain::cx_sedMapPointMaxChange);
    t.spin("cx_sedMapPieSize", "Pie Size    ", "", 35).stored = true;
    t.group("Config");
    t.tick("cx_cbxConfigRebuild", "Rebuild on Connect", "", true).stored = true;
    // The reserve unit list is both stored and handled. On restore, the store rejects any index
    // outside 0..2 for these three entries.
    t.list("dx_cmbConfigUnit", "Reserve Unit", "dx_cmbConfigUnitCloseUp", {"Mm³/a", "m³/d", "l/s"}, 0).stored = true;
    t.on(&TfrmMain::dx_cmbConfigUnitCloseUp);
    {
        // The runs' worker threads; 0 is every core.
        ItemSpec& threads = t.spin("cx_sedConfigThreads", "Threads", "", 0);
        // The range is widened after spin sets 1..100 so that the default 0 falls within it; on
        // restore, the store rejects a saved value below 0 or above 256. The braces end the
        // reference's scope before the next add.
        threads.minimum = 0;
        threads.maximum = 256;
        threads.stored = true;
    }
    t.group("Status");
    // Seven stored status colours. Each area colour has 185 where the matching point colour has 0,
    // for example (185, 255, 185) against (0, 255, 0).
    t.colour("dx_cmbStatusPointComply", "Point: Comply", QColor(0, 255, 0));
    t.colour("dx_cmbStatusPointWarning", "Point: Warning", QColor(255, 255, 0));
    t.colour("dx_cmbStatusPointExceed", "Point: Exceed     ", QColor(255, 0, 0));
    t.colour("dx_cmbStatusAreaComply", "Area: Comply", QColor(185, 255, 185));
    t.colour("dx_cmbStatusAreaWarning", "Area: Warning", QColor(255, 255, 185));
    t.colour("dx_cmbStatusAreaExceed", "Area: Exceed     ", QColor(255, 185, 185));
    t.colour("dx_cmbStatusUndefined", "No Data", QColor(255, 255, 255));

    // --------------------------------------------------- application menu
    t.menuGroup("Project");
    // The project entries have neither a name nor a handler name, only a window method set through
    // on.
    t.button("", "New", "");
    t.on(&TfrmMain::ProjectNew);
    t.button("", "Open", "");
    t.on(&TfrmMain::ProjectOpen);
    t.button("", "Save...", "");
    t.on(&TfrmMain::ProjectSave);
    t.button("", "Save As...", "");
    t.on(&TfrmMain::ProjectSaveAs);
    t.button("", "Export", "");
    t.on(&TfrmMain::ProjectExport);
    t.menuGroup("Database");
    // The database entries are named and handled like ribbon buttons, but they carry the menu
    // group "Database".
    t.button("dx_btnDatabaseConnect", "Connect...", "dx_btnDatabaseConnectClick");
    t.on(&TfrmMain::dx_btnDatabaseConnectClick);
    t.button("dx_btnDatabaseClose", "Close", "dx_btnDatabaseCloseClick");
    t.on(&TfrmMain::dx_btnDatabaseCloseClick);
    t.button("dx_btnDatabaseRebuild", "Rebuild", "dx_btnDatabaseRebuildClick");
    t.on(&TfrmMain::dx_btnDatabaseRebuildClick);
    t.menuGroup("Utilities");
    // The utility and help entries have no name but do keep a handler name.
    t.button("", "Chart Office", "dx_btnUtilityChartClick");
    t.on(&TfrmMain::dx_btnUtilityChartClick);
    t.button("", "Dbq Query", "dx_btnUtilityQueryClick");
    t.on(&TfrmMain::dx_btnUtilityQueryClick);
    t.button("", "Unit Converter", "dx_btnUtilityConvertClick");
    t.on(&TfrmMain::dx_btnUtilityConvertClick);
    t.menuGroup("Help");
    t.button("", "Help", "dx_btnHelpFileClick");
    t.on(&TfrmMain::dx_btnHelpFileClick);

    // -------------------------------------------------- object tree menu
    t.popup("dx_popTree");
    t.group("Add");
    // From here the container is "dx_popTree" and each group is a section of that popup.
    t.button("dx_btnTreeScenario", "Scenario » [Study Area]", "dx_btnTreeScenarioClick");
    t.on(&TfrmMain::dx_btnTreeScenarioClick);
    // Rows that start disabled still get their window method.
    t.button("dx_btnTreeWellField", "Well Field » [Quat/Unit]", "dx_btnTreeWellFieldClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeWellFieldClick);
    t.group("Delineate / Create");
    t.button("dx_btnTreeDelineateQuat", "Quaternary » [Scenario]", "dx_btnTreeDelineateQuatClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateQuatClick);
    t.button("dx_btnTreeDelineateUnit", "Unit of Analysis » [Scenario]", "dx_btnTreeDelineateUnitClick")
        .startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateUnitClick);
    t.button("dx_btnTreeDelineateBorehole", "Borehole » [Well Field]", "dx_btnTreeDelineateBoreholeClick")
        .startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateBoreholeClick);
    t.button("dx_btnTreeDelineateNoflow", "No-Flow » [Well Field]", "dx_btnTreeDelineateNoflowClick")
        .startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateNoflowClick);
    t.button("dx_btnTreeDelineateRiver", "River » [Well Field]", "dx_btnTreeDelineateRiverClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateRiverClick);
    t.button("dx_btnTreeDelineateWetland", "Wetland » [Well Field]", "dx_btnTreeDelineateWetlandClick")
        .startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeDelineateWetlandClick);
    t.group("Tools");
    // A submenu row that starts disabled; the entries added after it set parent to this row's
    // name.
    t.add(Kind::SubMenu, "dx_btnTreeRecharge", "Recharge").startEnabled = false;
    // Caption, handler name and window method of each recharge entry, added in this order by the
    // loop below.
    const struct {
        const char* caption;
        const char* handlerName;
        void (TfrmMain::*handler)();
    } recharge[] = {
        {"Chloride Method » [Quat/Unit]", "dx_btnTreeRechargeCLClick", &TfrmMain::dx_btnTreeRechargeCLClick},
        {"EARTH Method » [Quat/Unit]", "dx_btnTreeRechargeEARTHClick", &TfrmMain::dx_btnTreeRechargeEARTHClick},
        {"Saturated Volume Fluctuation » [Quat/Unit]", "dx_btnTreeRechargeSVFClick",
         &TfrmMain::dx_btnTreeRechargeSVFClick},
        {"Cumulative Rainfall Departure » [Quat/Unit]", "dx_btnTreeRechargeCRDClick",
         &TfrmMain::dx_btnTreeRechargeCRDClick},
        {"Istotope Method » [Quat/Unit]", "dx_btnTreeRechargeIsotopesClick",
         &TfrmMain::dx_btnTreeRechargeIsotopesClick},
    };
    // Each entry becomes a nameless button under the submenu, followed by its on call, so its
    // method lands on that button's row.
    for (const auto& item : recharge) {
        t.button("", item.caption, item.handlerName).parent = QStringLiteral("dx_btnTreeRecharge");
        t.on(item.handler);
    }
    // The baseflow submenu is built the same way, with its two entries written out.
    t.add(Kind::SubMenu, "dx_btnTreeBaseflow", "Baseflow").startEnabled = false;
    t.button("", "Herold Method » [Quat/Unit]", "dx_btnTreeBaseflowHeroldClick").parent =
        QStringLiteral("dx_btnTreeBaseflow");
    t.on(&TfrmMain::dx_btnTreeBaseflowHeroldClick);
    t.button("", "Mass Balance » [Quat/Unit]", "dx_btnTreeBaseflowMassClick").parent =
        QStringLiteral("dx_btnTreeBaseflow");
    t.on(&TfrmMain::dx_btnTreeBaseflowMassClick);
    t.group("Protection Zones");
    // The four protection-zone toggles start disabled and keep exclusive group 0.
    t.toggle("dx_btnTreeZoneRadius", "Radius of Influence", "dx_btnTreeZoneRadiusClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeZoneRadiusClick);
    t.toggle("dx_btnTreeZoneFracture", "Fracture Radius", "dx_btnTreeZoneFractureClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeZoneFractureClick);
    t.toggle("dx_btnTreeZoneRiver", "River Buffer", "dx_btnTreeZoneRiverClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeZoneRiverClick);
    t.toggle("dx_btnTreeZoneWetland", "Wetland Buffer", "dx_btnTreeZoneWetlandClick").startEnabled = false;
    t.on(&TfrmMain::dx_btnTreeZoneWetlandClick);
    t.group("Delete");
    // The delete entries start enabled.
    t.button("dx_btnTreeDeleteSelected", "Delete Selected", "dx_btnTreeDeleteSelectedClick");
    t.on(&TfrmMain::dx_btnTreeDeleteSelectedClick);
    t.button("dx_btnTreeDeleteAll", "Delete All", "dx_btnTreeDeleteAllClick");
    t.on(&TfrmMain::dx_btnTreeDeleteAllClick);

    // ------------------------------------------------------- legend menu
    t.popup("dx_popLegend");
    // The legend popup has no group call, so both of its rows get an empty group and group name.
    t.button("dx_btnLayerExport", "Export Layer", "dx_btnLayerExportClick");
    t.on(&TfrmMain::dx_btnLayerExportClick);
    t.button("dx_btnLayerProperties", "Properties...", "dx_btnLayerPropertiesClick");
    t.on(&TfrmMain::dx_btnLayerPropertiesClick);

    // ---------------------------------------------------- page toolbars
    t.toolbar("Chart Toolbar", "dx_barChartToolbar");
    // This button's group name is "dx_barChartToolbar", set by toolbar, and its group is empty.
    t.button("dx_btnChartOffice", "New Button", "dx_btnChartOfficeClick");
    t.on(&TfrmMain::dx_btnChartOfficeClick);
    // With no name given, the log toolbar's rows get their groups only from the Primary and
    // Secondary calls.
    t.toolbar("Log Toolbar");
    t.group("Primary");
    t.button("", "Clear primary log", "dx_btnLogPriClearClick");
    t.on(&TfrmMain::dx_btnLogPriClearClick);
    t.button("", "Save primary log", "dx_btnLogPriSaveClick");
    t.on(&TfrmMain::dx_btnLogPriSaveClick);
    t.button("", "Load primary log", "dx_btnLogPriOpenClick");
    t.on(&TfrmMain::dx_btnLogPriOpenClick);
    t.group("Secondary");
    t.button("", "Clear secondary log", "dx_btnLogSecClearClick");
    t.on(&TfrmMain::dx_btnLogSecClearClick);
    t.button("", "Save secondary log", "dx_btnLogSecSaveClick");
    t.on(&TfrmMain::dx_btnLogSecSaveClick);
    t.button("", "Open secondary log", "dx_btnLogSecOpenClick");
    t.on(&TfrmMain::dx_btnLogSecOpenClick);

    // The builder is not used again after its rows are taken.
    return t.take();
}

} // namespace

// Built on the first call and shared afterwards. The language initialises the local static once,
// even if several threads make the first call together, and the returned const reference stays
// valid until the program exits.
const std::vector<RibbonRow>& RibbonTable()
{
    static const std::vector<RibbonRow> table = build();
    return table;
}
