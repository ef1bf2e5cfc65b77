#pragma once
// The main window: the ribbon over the page control, the object tree and
// inspector on the left, the status bar, the settings kept between runs and
// the start and end of its life. The workflows add their handlers to it.

#include "app/shell/app_context.h"
#include "app/shell/option_store.h"
#include "app/project/recent_projects.h"
#include "platform/archive/file_lock.h"
#include "database/site_statistics.h"
#include "platform/gis/announcements.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/gis_project.h"

#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class BackgroundRun;
class QDialog;
class QLabel;
class QListWidget;
class QStackedWidget;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QTreeView;


class QWheelEvent;
class TpelTatukGISPlugin;
class TfrmExport;
class TfrmPrint;

class DataPage;
struct TSite;

namespace chart {
class BandTool;
class BarSeries;
class ChartView;
class LineSeries;
class PiperView;
}
namespace db {
class Query;
}
class TfrmMulti;
namespace gis {
class Layer;
class LayerVector;
struct Point;
class Viewer;
}
namespace gismap {
class AttributesPanel;
class Control3D;
class OpenDialog;
class Legend;
class NorthArrow;
class ScaleBar;
}
namespace platform {
class ElidedLabel;
class FlowToolBar;
class InspectorWidget;
}
namespace ribbon {
class Ribbon;
}
namespace tree {
class ObjectTreeModel;
struct Node;
}
class StreamReader;
class TObjectBase;
class TfrmParam;
namespace archive {
struct ZipEntry;
}

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Reads the option values and toolbar layout, then runs FormCreate.
    explicit TfrmMain(AppContext context, QWidget* parent = nullptr);
    // FormDestroy: writes the settings.
    ~TfrmMain() override;

    // ---- life of the window
    void FormCreate();
    // The first showing; runs once, from the first show event or directly.
    void FormShow();
    // Closing: the databases are disconnected.
    void FormClose();
    bool TerminationRequested() const { return FTerminateRequested; }

    // ---- the busy cursor, one saved level
    void CursorSet(Qt::CursorShape cursor);
    void CursorReset();
    static Qt::CursorShape ScreenCursor();
    static void ShowScreenCursor(Qt::CursorShape cursor);

    // Runs one user command: the cursor and progress bar come back as they
    // were on every exit path, and an exception is shown as a message. Never throws.
    void RunCommand(const std::function<void()>& command) noexcept;

    // True when the screen point lies inside the viewer's client rectangle
    // (the right and bottom edges are outside).
    static bool MapMouseInside(const QWidget* viewer, const QPoint& screenPoint);
    static bool MapMouseInside(const QWidget* viewer);

    // ---- the tree's root
    void TreeRootCreate();

    // ---- the object tree and the inspector (frm_main_tree.cpp)
    void vstTreeNodeClick();                      // shows the focused node's object
    // The page of the object the inspector shows, built again from its current values.
    void FocusedObjectShowAgain();
    void vstTreeMouseDown(const QPoint& position); // the context menu
    void TreePopupEnable();                       // its items for the current node
    void vstTreeChecked(tree::Node* node);
    void nxtInspectorEdit(const QString& property);
    void dx_btnTreeScenarioClick();
    void dx_btnTreeWellFieldClick();
    void dx_btnTreeDeleteSelectedClick();
    void dx_btnTreeDeleteAllClick();
    // The tree as a tree stream, and back: the stream is read into a new tree
    // that replaces the current one only when all of it was read; otherwise
    // tree::TreeStreamError is thrown and the tree stays as it was.
    std::vector<std::uint8_t> TreeSaveToBytes() const;
    void TreeLoadFromBytes(const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> vstTreeSaveNode(const tree::Node& node);
    static void vstTreeLoadNode(tree::Node& node, StreamReader& stream);
    // The unit's values refreshed from its ticked method children, and the
    // values methods take over from their unit.
    static void UpdateUnitAverages(tree::Node* node);
    static void TakeFromParentUnit(tree::Node& node);
    // For a map-bound object with a shape: whether its shape shows after the
    // node's tick changed; nothing for other nodes.
    static std::optional<bool> ShapeVisibleAfterTick(const tree::Node& node);
    // The "Reserve Unit" option's text, for the unit's page.
    std::string ReserveUnitText() const;

    // ---- project files (frm_main_project.cpp)
    void ProjectNew();
    void ProjectOpen();
    void ProjectSave();
    void ProjectSaveAs();
    // The project file, the twin's layer files with their companions and the
    // twin with bare paths, into one archive; the project stays open.
    void ProjectExport();
    void ProjectOpenRecent(int index);
    // Asks Save / Discard / Cancel once when anything is unsaved; answers
    // whether the caller may go on (saved, discarded, or nothing to ask).
    bool AskKeepUnsaved();
    // Whether the tree and its values differ from the project as last saved.
    bool TreeUnsaved() const;
    // What a save would write that is not saved yet, as words for a question
    // (the tree; edited layers by name); empty when all is saved.
    QStringList UnsavedWork(bool treeChanged, const std::vector<gis::Layer*>& editedLayers) const;
    // "<project> has changes that are not saved:" and that list, to end with the question.
    QString UnsavedQuestion(const QStringList& what) const;
    // Completes the saves that killed runs of the program cut off, and removes
    // the temporary files they left, in its folder, beside the recent projects
    // and beside those projects' layers (those of running processes stay).
    void RemoveLeftoverFiles();
    // Replaces the map's layers by the GIS project's.
    void MapProjectOpen(const QString& fileName);
    // The GIS project beside a project file: its extension becomes ".ttkgp".
    static QString ProjectTwinName(const QString& fileName);
    // The GIS project a project file opens with: its twin, else the entry
    // "FileName" of its exported archive unpacked beside it; empty when
    // neither lies there.
    static QString ProjectMapFile(const QString& fileName);
    // A project without its GIS project: the map starts from the program's
    // own layers, never keeps another project's, and the user learns which
    // file was looked for.
    void MapProgramLayersOpen(const QString& missingTwin);

    // ---- utilities, help, logs and the selection list (frm_main_utilities.cpp)
    void dx_btnUtilityChartClick();
    void dx_btnUtilityQueryClick();
    void dx_btnUtilityConvertClick();
    void dx_btnHelpFileClick();
    void dx_btnLogPriClearClick();
    void dx_btnLogPriSaveClick();
    void dx_btnLogPriOpenClick();
    void dx_btnLogSecClearClick();
    void dx_btnLogSecSaveClick();
    void dx_btnLogSecOpenClick();
    void lbxResultMouseDown(const QPoint& position);
    bool lbxResultDragOver(const QObject* source) const;
    void lbxResultDragDrop(const QPoint& position);
    QPoint FStartPnt;

    // ---- the aquifer yield run, its export and graphs (frm_main_yield.cpp)
    void dx_btnYieldRunClick();
    void dx_cmbConfigUnitCloseUp();
    void YieldModelRun();
    void dx_btnYieldExportClick();
    void dx_btnGraphRechargeClick();
    void dx_btnGraphAmbientClick();
    void dx_btnGraphSteadyClick();
    void dx_btnGraphTransientClick();
    void dx_btnGraphYieldClick();
    enum class YieldGraph { Recharge, Ambient, Steady, Transient, FirmYield };
    void YieldGraphDraw(YieldGraph graph, tree::Node* node);
    void YieldGraphShow(YieldGraph graph);

    // ---- the well-field run and the "Well Field" tab (frm_main_wellfield.cpp)
    void dx_btnWellfiedRunClick();
    void dx_cmbParamsSelectChange();
    void dx_btnParamsMinClick();
    void dx_btnParamsMaxClick();
    void dx_btnParamsAvgClick();
    void dx_btnParamsLastClick();
    void dx_btnParamsLabelClick();
    void dx_btnWellfieldPumpClick();
    void dx_btnWellfieldExportClick();
    void dx_btnEvalStandardClick();
    void dx_btnEvalRelativeClick();
    void dx_btnEvalValueClick();
    void dx_btnChartsLineClick();
    // The drawdown and risk graph of the borehole of the node.
    void BoreholeGraphDraw(tree::Node* node);

    // ---- the chart (frm_main_chart.cpp)
    // Detaches the reusable series and bands, frees every other series and
    // restores the default look; every chart starts here.
    void ChartReset();
    // The reset chart without any titles: a method without a graph leaves no
    // other object's graph to read as its own.
    void ChartBlank();
    // The graph on the chart page drawn from one node's object: a run draws
    // it again with the new values (method graphs, which no run changes,
    // have no drawing kept), and the page is blanked when that node goes.
    // Every chart reset forgets both.
    std::function<void(tree::Node*)> FGraphDraw;
    tree::Node* FGraphNode = nullptr;
    // The monitoring chart on show (time series, pie or radar), drawn again
    // when the date window, the statistic or the parameters change; every
    // chart reset forgets it.
    std::function<void()> FMonitorChartDraw;
    // Draws the monitoring chart on show again, leaving the page shown as it is.
    void MonitorChartRedraw();
    // The pie and radar charts of the chemistry parameters chosen last.
    void ChartPieDraw();
    void ChartRadarDraw();
    void GraphRemember(std::function<void(tree::Node*)> draw, tree::Node* node);
    // After a run: the focused object's page and the open graph show the new values.
    void RunResultsFollow();

    // ---- the object layers (frm_main_layers.cpp): rebuilt from the objects
    // of the tree, one feature per object, tagged with its node
    void LayerUnitBuild();
    void LayerBoreholeBuild();
    void LayerNoflowBuild();
    void LayerRiverBuild();
    void LayerWetlandBuild();
    static bool IsObjectLayer(const QString& layerName);

    // ---- units from catchment polygons (frm_main_units.cpp)
    void dx_btnTreeDelineateQuatClick();
    void dx_btnTreeDelineateUnitClick();

    // ---- well-field objects from map selections (frm_main_boreholes.cpp)
    void dx_btnTreeDelineateBoreholeClick();
    void dx_btnTreeDelineateNoflowClick();
    void dx_btnTreeDelineateRiverClick();
    void dx_btnTreeDelineateWetlandClick();

    // ---- protection zones (frm_main_zones.cpp): each toggle owns its layer,
    // held here while it exists (null otherwise)
    void dx_btnTreeZoneRadiusClick();
    void dx_btnTreeZoneFractureClick();
    void dx_btnTreeZoneRiverClick();
    void dx_btnTreeZoneWetlandClick();
    void dx_btnZoneRefreshClick();
    // Every zone whose toggle is down, for all well fields (after an Open).
    void ZonesDrawAll();
    // After an Open: what the ribbon's toggles show as on is drawn on the map.
    void MapStateAfterOpen();
    // The distance in metres as units of the given system (the zone layer's,
    // which is its feature layer's) at the point (longitude, latitude).
    double MapDistanceToUnits(const gis::CoordinateSystem& units, const gis::Point& point, double distance) const;
    gis::LayerVector* FInfluence = nullptr;
    gis::LayerVector* FFracture = nullptr;
    gis::LayerVector* FRiver = nullptr;
    gis::LayerVector* FWetland = nullptr;

    // ---- parts of the window, by their component names
    ribbon::Ribbon* Ribbon() const { return FRibbon; }
    TpelDevExpressMRU* pelMRU = nullptr;
    QTabWidget* cx_pctMain = nullptr;
    QWidget* cx_tshSpatial = nullptr;
    QWidget* cx_tshChart = nullptr;
    QWidget* cx_tshData = nullptr;
    QWidget* cx_tshLog = nullptr;
    QTreeView* vstTree = nullptr;
    tree::ObjectTreeModel* FTree = nullptr;
    platform::InspectorWidget* nxtInspector = nullptr;
    QListWidget* lbxResult = nullptr;
    QPlainTextEdit* memLogPri = nullptr;
    QPlainTextEdit* memLogSec = nullptr;
    QStatusBar* dx_stbMain = nullptr;
    QStatusBar* dx_stbMap = nullptr;
    QProgressBar* cx_prbStatusProgress = nullptr;
    // Shown beside the progress bar while a run can be stopped.
    QAbstractButton* cx_btnStatusStop = nullptr;
    // The run under way off the window's thread, if any: other commands wait.
    BackgroundRun* FRun = nullptr;
    // The window was asked to close during a run: it closes when the run has ended.
    bool FCloseAfterRun = false;
    // The threads a run uses: the "Threads" option, 0 meaning every core.
    int RunThreads() const;
    chart::ChartView* Chart = nullptr;
    // The chart page shows either Chart or the Piper diagram.
    QStackedWidget* FChartStack = nullptr;
    chart::PiperView* Piper = nullptr;

    // ---- the map (frm_main_map.cpp): the component and the controls it is pointed at
    TpelTatukGISPlugin* pelGIS = nullptr;
    gis::Viewer* gisMap = nullptr;
    gis::Viewer* gisMini = nullptr;
    gismap::Legend* gisLegend = nullptr;
    gismap::AttributesPanel* gisAttributes = nullptr;
    gismap::ScaleBar* gisScale = nullptr;
    gismap::NorthArrow* gisArrow = nullptr;
    // Shown in the attributes panel's place while the map is in 3D.
    gismap::Control3D* gis3D = nullptr;
    platform::FlowToolBar* dx_barSpatialToolbar = nullptr;

    // ---- the Spatial tab and the map's events (frm_main_spatial.cpp)
    void dx_btnSystemCoordClick();
    void dx_barView2D3DClick();
    void cx_cbxViewArrowChange();
    void cx_cbxViewMinimapChange();
    void cx_cbxViewScaleChange();
    void cx_cbxHintsShowChange();  // also the hint "Field" list
    void dx_btnSearchFindClick();
    void dx_btnConverterInputSystemClick();
    void dx_btnConverterOutputSystemClick();
    void cx_cmbConverterInputFilePropertiesCloseUp();
    void dx_btnConverterConversionClick();
    void dx_btnExportClipboardClick();
    void dx_btnExportPrinterClick();
    void dx_btnLayerExportClick();
    void gisMapClick();
    void gisMapDblClick();
    void pelGISSelectEvent();
    void gisLegendClick();
    void gisLegendMouseDown(Qt::MouseButton button, const QPoint& globalPosition);
    // The layer properties dialog for the layer (not for the sites and boreholes layers).
    void gisLegendShowDialog(gis::Layer* layer);
    // The legend menu's "Properties..." for the legend's current layer.
    void dx_btnLayerPropertiesClick();
    // The legend's menu: the map's layer commands, the export, the minimap commands.
    void LegendMenuFill();
    // The Spatial page's dock layout as it was in 2D, put back after the 3D view.
    QByteArray FSpatialDocks;
    // The print and export dialogs, made with the window.
    TfrmPrint* frmPrint = nullptr;
    TfrmExport* frmExport = nullptr;
    // Shows a dialog modally and answers its result; tests answer in its place.
    std::function<int(QDialog&)> ShowModal;
    // The converter's input and output systems; none until chosen.
    gis::CoordinateSystem FSourceCS, FTargetCS;
    // The legend's layer the field lists were last filled from (compared only);
    // none once that layer is gone, so the next legend click fills them again.
    std::optional<const gis::Layer*> FSelectLayer;

    // The window's wheel over the map: true when it went to the map.
    bool FormMouseWheel(QWheelEvent* event);

    // ---- the monitoring database and the data page (frm_main_database.cpp)
    void dx_btnDatabaseConnectClick();
    // "Connect..." with its chooser opened at a database file (empty: where it opens as ever).
    void DatabaseConnectFrom(const QString& startAt);
    void dx_btnDatabaseCloseClick();
    void dx_btnDatabaseRebuildClick();
    void cx_cmbDataPropertiesCloseUp();
    DataPage* FDataPage = nullptr;

    // ---- the sites layer "[DATA]" and its evaluation (frm_main_sites.cpp)
    void DataLayerBuild();
    // Statistics and thresholds of every site for the parameter inside the
    // window, written into the layer ("Status" back to "NONE").
    // AValues: the statistics of every site when already read (by the pass
    // that also found the window); else they are read here.
    void DataLayerRefresh(const QString& ATable, const QString& AField, const DateWindow& AWindow,
                          const QHash<QString, SiteStatistics::SiteValues>* AValues = nullptr);
    enum class SiteEvaluation { Standard, Relative, Value };
    // One pass of an evaluation over the sites with the statistic code.
    void SitesEvaluate(SiteEvaluation AKind, int AStat, const DateWindow& AWindow);
    void dx_btnEvaluateStandardClick();
    void dx_btnEvaluteRelativeClick();
    void dx_btnEvaluateValueClick();
    bool OnDataLayer(const QString& ASiteName) const;
    void SiteStandardLoad(const QString& AParameter, const QString& ASiteName, TSite& ASite);
    void SiteReadFromLayer(int ALayerIndex, const QString& ASiteName, TSite& ASite);
    void SiteEvaluateStandard(int ALayerIndex, const TSite& ASite, int AStat);
    void SiteEvaluateRelative(int ALayerIndex, const TSite& ASite, int AStat, double ALow, double AHigh);
    void SiteEvaluateValue(int ALayerIndex, const TSite& ASite, int AStat);
    // The code of the statistic toggle that is down (1 Min ... 4 Last).
    int StatisticDown() const;
    // The Monitoring tab's date window; an empty combo leaves its end open.
    DateWindow MonitorDateWindow() const;
    // The statistics queries on the monitoring connection.
    SiteStatistics& Statistics();

    // ---- the Monitoring tab's commands (frm_main_monitoring.cpp)
    void dx_btnParamSelectClick();
    void dx_btnParamMinClick();
    void dx_btnParamMaxClick();
    void dx_btnParamAvgClick();
    void dx_btnParamLastClick();
    void dx_btnParamLabelClick();
    void dx_cmbDateStartCloseUp();
    void dx_cmbDateStopCloseUp();
    void cx_cbxDateFilterChange();
    void cx_sedMapPointMinChange();
    void cx_sedMapPointMaxChange();
    // The parameter dialog for the primary or the secondary parameter; a
    // choice from the primary table refreshes the sites layer (and the
    // evaluations that are down). True when it refreshed.
    bool ParamSelect(QString& ATable, QString& AField);
    // The sites layer recomputed, then painted by the evaluations that are
    // down and the map and the monitoring chart drawn again: one step, so
    // nothing shown is left from before the change.
    void SitesFollow(bool AFiltered);
    // After a connect: the selection list and the monitoring chart emptied,
    // the sites showing the primary parameter (dropped when the database lacks it).
    void MonitoringFollowConnect();
    // Connects a workbook, an Access database or a database of this program,
    // told apart by the file's content.
    void DatabaseConnectFile(const QString& chosen);
    // Remembers the connected database for the open project, which the
    // question after opening that project names.
    void RememberProjectDatabase();
    QString ProjectDatabase(const QString& project) const;
    // The sites layer's refresh for the primary parameter; unfiltered, the
    // date window first becomes the primary table's whole span.
    void DataLayerRefresh(bool AFiltered);
    TfrmParam* frmParam = nullptr;  // made at its first use

    // ---- method objects under a unit (frm_main_methods.cpp)
    void dx_btnTreeRechargeCLClick();
    void dx_btnTreeRechargeEARTHClick();
    void dx_btnTreeRechargeSVFClick();
    void dx_btnTreeRechargeCRDClick();
    void dx_btnTreeRechargeIsotopesClick();
    void dx_btnTreeBaseflowHeroldClick();
    void dx_btnTreeBaseflowMassClick();

    // Status panel text by index (1: project path, 3: database path).
    QString StatusPanel(int index) const;
    // The status bar's line on what the last run did.
    void SetStatusMessage(const QString& text);
    QString StatusMessage() const;
    void SetStatusPanel(int index, const QString& text);

    // ---- fields
    QString FAppPath;  // the program folder, ending with the separator
    Qt::CursorShape FCursor = Qt::ArrowCursor;
    bool FHideUnselectedData = false;
    QString FPriTable, FPriField, FSecTable, FSecField;
    tree::Node* FNode = nullptr;
    // Reusable chart series and the five standard bands, created unattached.
    std::unique_ptr<chart::LineSeries> FLineSeries, FFitSeries;
    std::unique_ptr<chart::BarSeries> FBarSeries;
    std::unique_ptr<chart::BandTool> FLowExceed, FLowWarning, FMidComply, FTopExceed, FTopWarning;

    // ---- the monitoring charts (frm_main_chart.cpp), the Piper diagram
    // (frm_main_piper.cpp) and the method graphs (frm_main_graphs.cpp)
    enum class ChartWhich { Primary, Secondary };
    void ChartBandsActivate(bool active);
    void ChartBandsSet(const TSite& site);
    void ChartSiteSeries(const QString& siteName, ChartWhich which, int lineWidth);
    void ChartLineSeriesAdd(const QString& siteName, ChartWhich which, db::Query& query, int lineWidth);
    void ChartBarSeriesAdd(const QString& siteName, ChartWhich which, db::Query& query);
    void ChartPieAdd(const QString& siteName);
    void ChartRadarAdd(const QString& siteName);
    void MapPieSet(const QString& siteName);
    void dx_btnChartLineClick();
    void dx_btnChartParamClick();
    void dx_btnChartPieClick();
    void dx_btnChartPieSpatialClick();
    void dx_btnChartRadarClick();
    void dx_btnChartPiperClick();
    void ChartDblClick();
    void dx_btnChartOfficeClick();
    void GraphEarth(bool setup);
    void GraphSVF(bool setup);
    void GraphCRD(bool setup);
    void GraphHerold(bool setup);
    // The statistic of the toggle that is down, of a parameter at a site inside the date window.
    double ChartStatisticValue(const QString& table, const QString& field, const QString& site);
    // Reads a site's record from the "[DATA]" layer; false when there is no
    // such layer (the record is then left as it was).
    bool ChartSiteRead(const QString& siteName, TSite& site);
    // The multi-parameter dialog, made at its first use; its choice carries over.
    TfrmMulti* frmMulti = nullptr;
    // Runs a modal dialog; tests replace it to answer without a user.
    static int ExecDialog(QDialog& dialog);
    std::function<int(QDialog&)> ModalExec = &TfrmMain::ExecDialog;
    // Whether the first site of the current time-series chart has a standard.
    bool FChartStandard = false;
    // The program's own layers, protected from removal, in this order.
    static const QStringList& ProtectedLayerNames();

    const AppContext& Context() const { return FContext; }
    OptionStore& Options() { return *FOptions; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRibbon();
    void BuildPages();
    QWidget* BuildSpatialPage();
    // The map controls in the page's centre and the map toolbar; the component over them.
    QWidget* BuildMapArea(QMainWindow* page);
    void LoadMapComponent();
    // The component's switches from the option values, then its refresh.
    void MapControlRefresh();
    // The Spatial tab's dialogs and the map's and legend's events.
    void SpatialCreate();
    // Fills the ribbon list from the legend's current vector layer's fields.
    void MapFieldComboFill(const QString& comboKey);
    void ChartSeriesCreate();
    void ChartBandsColour();
    void BuildDocks();
    void BuildStatusBar();
    void RestoreLayout();
    void SaveLayout() const;
    void ApplyTabVisibility();
    void RequestTermination();
    void ShowError(const QString& text);
    void OnRecentItemClicked(int index);

    // First-showing steps that belong to the map component; each throws on
    // failure, which ends the program.
    void CatchmentLayerOpen(const QString& path);
    void ProtectLayers();

    // Project steps: each shows its own error and answers false on failure.
    bool ProjectLoad(const QString& fileName);
    // Takes the project's lock (or read-only, as the user chose) and loads it;
    // false when another copy keeps it closed or it could not be read.
    bool ProjectLockAndLoad(const QString& fileName);
    void ProjectOpened(const QString& fileName);
    // The project file and its twin, both or neither; false (after the
    // message) when they could not be written.
    bool ProjectWrite(const QString& fileName);
    static std::vector<archive::ZipEntry> ProjectExportEntries(const QString& projectFile);
    // The open GIS project's sections whose layers could not be opened; the
    // twin is written with them, so nothing of the project is lost.
    std::vector<gis::KeptSection> FTwinKept;
    // One program per project: the lock of the open project, and whether it
    // was opened read-only because another copy of the program holds it.
    archive::FileLock FProjectLock;
    bool FProjectReadOnly = false;
    QString FProjectHolder;
    bool ProjectLockForOpen(const QString& fileName, archive::FileLock& lock, bool& readOnly);
    // Unsaved changes: the tree with its inspector values (compared with what
    // was last saved, opened or started) and the map edits, asked about once.
    std::vector<std::uint8_t> FSavedTree;
    std::vector<std::uint8_t> TreeContent() const;
    void MarkProjectSaved();
    bool ProjectSaveNow();
    bool ProjectSaveAsNow();
    void ProjectLockKeep(archive::FileLock& lock, bool readOnly, const QString& fileName);
    void UtilityStart(const QString& folder, const QString& fileName, bool document);
    void LogSave(QPlainTextEdit* log, const QString& filter);
    void LogOpen(QPlainTextEdit* log);
    void SelectionListConnect();

    // The tree's workflow (frm_main_tree.cpp).
    void TreeConnect();
    void TreeSelectLayerClear(const QString& layerName);
    void TreeShowChartPage();
    // Map and graph steps of the tree's handlers; the map component and the
    // method graphs take them over.
    void MapShapeShow(TObjectBase& object, bool visible);

    // The five object layers in the order units, boreholes, no-flow, river, wetland.
    void ObjectLayersRebuild();
    struct ObjectLayerSpec;
    void ObjectLayerBuild(const ObjectLayerSpec& spec);
    void ObjectLayersConnect();
    void ZoomLayer();
    void MethodGraph(TObjectBase& object, bool freshSetup);

    // Replaces "Time Discharge" by the volumes integrated from "Meter Discharge".
    void DischargeRebuild();
    // The map shows the whole layer.
    void MapZoomLayer(int index);
    // The system of the sites' positions and the objects' geometries: the
    // degrees of the map's geographic system, also under a projected map;
    // no system while the map has none.
    gis::CoordinateSystem SitesSystem() const;
    std::unique_ptr<SiteStatistics> FStatistics;
    // The open dialog shared with the map component, made at first use.
    std::unique_ptr<gismap::OpenDialog> FOpenDialog;

    AppContext FContext;
    SettingsFiles FSettings;
    ribbon::Ribbon* FRibbon = nullptr;
    std::unique_ptr<OptionStore> FOptions;
    QList<platform::ElidedLabel*> FStatusPanels;
    platform::ElidedLabel* FStatusMessage = nullptr;
    QSet<QString> FSitesOffMap; // "Site Info" names the sites layer could not place
    bool FShown = false;
    bool FClosed = false;
    bool FTerminateRequested = false;
    gis::Subscription FObjectShapeGone;

    // Protection zones (frm_main_zones.cpp).
    struct ZoneSpec;
    static const ZoneSpec& ZoneSpecOf(int zone);
    void ZonesConnect();
    void ZoneToggle(int zone);
    // The zone's layer with the buffers of these well fields' ticked objects.
    void ZoneDraw(int zone, const std::vector<const tree::Node*>& wellfields);
    void ZoneRemove(gis::LayerVector*& layer);
    gis::Subscription FZoneLayerGone;
    // Shared by the three boundary commands.
    void DelineateBoundary(std::int32_t kind);
};
