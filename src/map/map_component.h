#pragma once
// The map component: it owns no window, the main window points its references
// at the map viewer and the other GIS controls, the map status bar and the
// map toolbar's buttons. After Loaded it handles the toolbar's layer and mode
// commands and the viewer's mouse, wheel, key, zoom and paint events, keeps the
// status bar current, and offers the shell the layer, feature, selection, query
// and coordinate operations. Layers are addressed by their index in the viewer's list; every
// index-taking operation does nothing, or answers its empty value, for -1.

#include "map/control_3d.h"
#include "map/map_controls.h"
#include "map/open_dialog.h"
#include "platform/archive/file_set.h"
#include "platform/gis/announcements.h"
#include "platform/gis/types.h"
#include "platform/gis/viewer.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include <QAction>
#include <QStatusBar>
#include <QWidget>

class QActionGroup;

namespace gis {
class CoordinateSystem;
class Layer;
class LayerList;
class LayerVector;
class Shape;
class Viewer;
}  // namespace gis

namespace platform {
class Dialogs;
}

namespace gismap {
class Legend;
class AttributesPanel;
class ScaleBar;
class NorthArrow;
}  // namespace gismap

class TpelTatukGISPlugin : public QObject {
    Q_OBJECT
public:
    explicit TpelTatukGISPlugin(QObject* owner = nullptr);
    ~TpelTatukGISPlugin() override;

    // --- published settings (a fresh instance starts with false, 0 and empty text) ---
    bool UseConfig = false;
    bool ShowBars = false;
    bool ShowMini = false;
    bool ShowScale = false;
    bool ShowArrow = false;
    bool HintActive = false;
    QColor HintColor{0, 0, 0};
    QString HintField;
    bool SelectFill = false;
    int SelectWidth = 0;
    int SelectTrans = 0;
    QColor SelectColor{0, 0, 0};

    // Raised after every rebuild of the selection list.
    void SetOnSelectEvent(std::function<void(QObject*)> handler) { FOnSelectEvent = std::move(handler); }

    // --- published references (all optional except gisMap) ---
    QPointer<gis::Viewer> gisMap;
    QPointer<gis::Viewer> gisMini;
    QPointer<gismap::Legend> gisLegend;
    QPointer<gismap::AttributesPanel> gisAttrib;
    QPointer<gismap::ScaleBar> gisScale;
    QPointer<gismap::NorthArrow> gisArrow;
    QPointer<gismap::Control3D> gis3D;
    QPointer<QStatusBar> stbMap;
    QPointer<QWidget> tlbMap;
    QPointer<QAction> btnLayerClear, btnLayerAdd, btnLayerRemove, btnMiniAdd, btnMiniRemove;
    QPointer<QAction> btnModeZoom, btnModePan, btnModeDist, btnModeArea, btnModeInfo, btnModeSelect;
    QPointer<QAction> btnToolDeselect, btnToolSelect, btnToolRefresh;
    QPointer<QAction> btnZoomExtent, btnZoomLayer, btnZoomIn, btnZoomOut, btnZoomLast;
    QPointer<QAction> btnEditNew, btnEditSelect, btnEditEdit, btnEditPartAdd, btnEditPartDel, btnEditWinding;
    QPointer<QAction> btnEditDelete, btnEditPoly, btnEditLine, btnEditPoint, btnEditRevert, btnEditUndo, btnEditRedo;
    QPointer<QAction> btnViewGoogle, btnView2D, btnView3D;
    // The open dialog shared with the shell; the component never uses a save dialog.
    gismap::OpenDialog* dlgOpen = nullptr;
    // Message, confirmation and input boxes.
    platform::Dialogs* dialogs = nullptr;

    // Run once after the references are set: binds the controls and the buttons.
    void Loaded();

    // --- cursors, refresh ---
    void CursorSet(Qt::CursorShape cursor);
    void CursorReset();
    void ControlRefresh();

    // --- layers ---
    void LayerClearProtected();
    void LayerAddProtected(const QString& layerName);
    void LayerRemoveProtected(const QString& layerName);
    QStringList& LayerGetProtected() { return FProtected; }
    void LayerClearAll();
    void LayerAdd(const QString& layerPath);
    // The new layer is in the map's system, or in the given one (features
    // kept in degrees while the map may be projected).
    void LayerNewVector(const QString& layerName, bool hide,
                        const std::optional<gis::CoordinateSystem>& system = std::nullopt);
    void LayerOpen(const QString& layerPath, bool useConfig, bool fullExtent);
    bool LayerExportSHP(int layerIndex, const QString& filePath, const QString& fileName, const QString& query,
                        int shapeType, bool clipping);
    bool LayerRemoveByIndex(int layerIndex);
    int LayerGetIndex(const QString& layerName) const;
    QString LayerGetName(int layerIndex) const;
    int LayerGetCurrent() const;
    void LayerSetCurrent(int layerIndex);
    void LayerAddField(int layerIndex, const QString& fieldName, int fieldType, int fieldWidth, int fieldDecimal);
    void LayerSearch(const QString& layer, const QString& field, const QString& op, const QString& value,
                     bool extent, bool zoom);
    void LayerSetVisibleInMap(int layerIndex, bool visible);
    void LayerSetTransparency(int layerIndex, int value);

    // --- features ---
    void FeatureAddMarkerSymbol(int layerIndex, int symbol, const QStringList& valueList, double x, double y);
    void FeatureAddLine(int layerIndex, const QStringList& valueList, double x0, double y0, double x1, double y1);
    QColor FeatureGetColor(int layerIndex, const QString& fieldName, const QString& fieldValue, const QColor& color);
    void FeatureSetColor(int layerIndex, const QString& fieldName, const QString& fieldValue, const QColor& color);
    void FeatureSetSizeWidth(int layerIndex, const QString& fieldName, const QString& fieldValue, int size);
    void FeatureSetOutlineWidth(int layerIndex, const QString& fieldName, const QString& fieldValue, int width);
    void FeatureSetOutlineColor(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                const QColor& color);
    void FeatureSetVisible(int layerIndex, const QString& fieldName, const QString& fieldValue, bool state);
    void FeatureSetChart(int layerIndex, const QString& fieldName, const QString& fieldValue,
                         const QString& valueStr, int style, int size);
    void FeatureSetLabel(int layerIndex, const QString& fieldName, const QString& fieldValue, const QString& label,
                         const QColor& color);
    void FeatureRemove(int layerIndex, const QString& fieldName, const QString& fieldValue);
    void FeatureMove(int layerIndex, const QString& fieldName, const QString& fieldValue, double x, double y);
    void FeatureGetPosition(int layerIndex, const QString& fieldName, const QString& fieldValue, double& x,
                            double& y);
    bool FeatureOrientation(int orientation, const gis::Shape* shape, int targetIndex, const QString& targetField,
                            const QString& targetValue);

    // --- selection and queries ---
    void SelectClearAll();
    // The same for the layer at that index, which stays as current or not as it was.
    void SelectClearLayer(int layerIndex);
    void SelectAll();
    void SelectUpdate(const QString& layerName, const QString& fieldName);
    QStringList& SelectGetList() { return FSelection; }
    void QueryClearAll(int layerIndex);
    QString QueryGetFieldValue(int layerIndex, const QString& sourceField, const QString& sourceValue,
                               const QString& targetField);
    void QueryUpdateFieldValue(int layerIndex, const QString& sourceField, const QString& sourceValue,
                               const QString& targetField, const QString& targetValue);
    void QueryExecute(int layerIndex, const QString& resultField, const QString& query, bool select);
    QStringList& QueryGetResults() { return FResults; }

    // --- coordinates (in the map viewer's system) ---
    QString CoordTopoReference(double x, double y, const QString& cs) const;
    double CoordCalcDistance(double x0, double y0, double x1, double y1) const;
    double CoordPointToPoint(double x0, double y0, double x1, double y1) const;
    double CoordPointToShape(double x, double y, const gis::Shape* shape) const;

    // --- edits the user made to layers' shapes (map_saving.cpp) ---
    // The layers holding edits not yet written, in the viewer's order.
    std::vector<gis::Layer*> LayersWithEdits() const;
    // Writes the layer back to its own file (temporary file and rename), or to
    // a file the user names when its own cannot take it. False when not written.
    bool LayerSaveEdits(gis::Layer& layer);
    // An edited layer's files written whole beside the file they replace,
    // waiting to be put in place (alone, or with a project's files as one).
    struct StagedEdits {
        gis::Layer* layer = nullptr;
        QString target;            // the file the layer is written to
        std::string previousPath;  // the layer's file before
        archive::FileSet files;
    };
    // The layer's edits staged; false (the reason shown) when not written.
    bool LayerStageEdits(gis::Layer& layer, StagedEdits& staged);
    // Every layer with edits staged; false (each failing layer's reason
    // shown, nothing left staged) when one cannot be written.
    bool LayerStageAllEdits(std::vector<StagedEdits>& staged);
    // Once the staged files are in place: the layers read from their
    // targets and hold no unsaved edits.
    static void LayerEditsSaved(const std::vector<StagedEdits>& staged);
    // Before the layers go: asks Save / Discard / Cancel when any holds edits.
    // True to go on (saved or discarded), false to stop. Discard drops
    // nothing by itself: the edits go with the layers when the command
    // removes them, and stay unsaved when it does not go on.
    bool AskKeepEdits(const std::vector<gis::Layer*>& layers);

    // Layers never offered to editing: the program's object layers and "[DATA]".
    static bool IsEditLocked(const QString& layerName);

    // --- toolbar handlers ---
    void LayerClearClick();
    void LayerAddClick();
    void LayerRemoveClick();
    void EditNewClick();
    void ModeZoomClick();
    void ModePanClick();
    void ModeInfoClick();
    void ModeSelectClick();
    void ModeDistClick();
    void ModeAreaClick();

    // --- measuring ---
    // Takes the measuring layer out of the map and forgets the running measurement.
    void CoordEndMeasure();

    // --- map viewer events (hooked by Loaded; positions in the viewer's pixels) ---
    void MapMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MapMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MapMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    // The mouse position is in global screen coordinates: the main window
    // forwards its own wheel events over the map here too.
    void MapMouseWheelDown(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled);
    void MapMouseWheelUp(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled);
    void MapKeyDown(int& key, Qt::KeyboardModifiers shift);
    void MapKeyUp(int& key, Qt::KeyboardModifiers shift);
    void MapZoomChange();
    void MapAfterPaint();
    void MapEditorChange();

    // --- selection tools and zoom ---
    void ToolDeselectClick();
    void ToolSelectClick();
    void ToolRefreshClick();
    void ZoomExtentClick();
    void ZoomLayerClick();
    void ZoomInClick();
    void ZoomOutClick();
    void ZoomLastClick();

    // --- minimap (positions in the minimap's pixels) ---
    void MiniAddClick();
    void MiniLoad(const QString& layerPath);
    void MiniRemoveClick();
    void MiniClear();
    void MiniRefresh();
    // The centre for the view rectangle at that minimap point that keeps it inside the map's extent.
    gis::Point MiniRecalc(gis::Point pos) const;
    void MiniMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MiniMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MiniMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // --- legend and view ---
    // Runs whenever the legend's current layer changes (null: none left).
    void LegendLayerSelect(gis::Layer* layer);
    // Whether a drawing tool of that type is offered on the layer: a vector
    // layer the user may edit that supports the type and holds no other kind.
    static bool LayerTakes(const gis::Layer* layer, gis::ShapeType type);
    void View2DClick();
    void View3DClick();
    void ViewGoogleClick();

    // --- editing ---
    void EditorEndEdit();
    void EditSelectClick();
    void EditEditClick();
    void EditPolyClick();
    void EditLineClick();
    void EditPointClick();
    void EditPartAddClick();
    void EditPartDelClick();
    void EditWindingClick();
    void EditDeleteClick();
    void EditRevertClick();
    void EditUndoClick();
    void EditRedoClick();

    // The visible extents shown so far, oldest first.
    const std::vector<gis::Extent>& ZoomHistory() const { return FZoomHistory; }

    // One toolbar button as loading sets it up. A button without a handler is disabled.
    struct ButtonSpec {
        QPointer<QAction> TpelTatukGISPlugin::*button;
        const char* caption;
        bool check;       // made a two-state button (otherwise the style is left as it was)
        int group;        // 0: none
        bool allowAllUp;  // every button of the group may be up
        bool down;
        bool enabled;
        const char* handlerName;
        void (TpelTatukGISPlugin::*handler)();
    };
    static const std::vector<ButtonSpec>& ButtonTable();

    // Auxiliary layer names, never shown in the legend.
    static const QString kInfoLayer;  // "layer_info"
    static const QString kRectLayer;  // "layer_rect"
    static const QString kOutlLayer;  // "layer_outl"

private:
    gis::Layer* LayerAt(int index) const;
    gis::LayerVector* VectorAt(int index) const;
    // The first shape of the layer whose field equals the value (query field = 'value').
    gis::Shape* FindByKey(int layerIndex, const QString& fieldName, const QString& fieldValue) const;
    const gis::CoordinateSystem& MapCs() const;
    bool IsProtected(const QString& name) const;
    // layerName: the name given, else the file's name without extension.
    // Answers the layer added, or null when the file could not be opened.
    gis::Layer* AddOpenedLayer(const QString& layerPath, bool useConfig, bool fullExtent, bool onlyWhenFirst,
                               const QString& layerName = {});
    // Tells the user once about the file's layers that have no coordinate
    // system, or whose geographic system their coordinates do not fit.
    void TellAboutLayerSystems(const QString& file, const std::vector<gis::Layer*>& layers);
    void ShowError(const QString& text);
    // Runs the work under the hourglass; the controls are refreshed and the
    // cursor restored afterwards, also when it throws.
    template <class Work> void RunBusyRefreshing(Work&& work)
    {
        CursorSet(Qt::WaitCursor);
        try {
            work();
        } catch (...) {
            ControlRefresh();
            CursorReset();
            throw;
        }
        ControlRefresh();
        CursorReset();
    }
    void RaiseSelectEvent();
    // Shows the layer's selected shapes in the attributes panel (one shape's
    // fields, a table for several) and their number in the status bar.
    void ReportSelection(const gis::LayerVector* layer);
    void ReportDueSelection();
    void BindButtons();
    // Runs a toolbar command: an exception becomes an error message.
    void RunCommand(void (TpelTatukGISPlugin::*handler)());
    void SetScreenCursor(Qt::CursorShape cursor);
    // Runs a viewer event handler: an exception becomes an error message.
    void Guarded(const std::function<void()>& handler);
    void HookViewer();

    // --- interaction (map_interaction.cpp) ---
    static bool IsDown(const QPointer<QAction>& button) { return button && button->isChecked(); }
    // The legend's current layer when it is a vector layer.
    gis::LayerVector* CurrentVector() const;
    // Tolerance of the feature searches under the mouse: 5 screen pixels in map units.
    double PickTolerance() const;
    void StartMeasure(bool area);
    void AddMeasurePoint(const gis::Point& at, bool press);
    void AddDistancePoint(const gis::Point& at);
    void AddAreaPoint(const gis::Point& at);
    // A click's point for the feature being drawn.
    void AddEditPoint(const gis::Point& at);
    void AddPointTo(gis::ShapeId id, const gis::Point& at);
    void ShowShapeInfo(const gis::Point& at);
    void SelectAtPress(const gis::Point& at, bool ctrl, int x, int y);
    void SelectShapeAtPoint(gis::LayerVector& layer, gis::Shape& shape, bool ctrl, int x, int y);
    void DrawSelectionRectangle(Qt::MouseButtons buttons, int x, int y);
    void SelectByRectangle(int x, int y);
    void ShowShapeHint(const gis::Point& at, int x, int y);
    void UpdateStatusBar(const gis::Point& at);
    void WheelZoom(double factor2D, double camera3D, QPoint mousePos, bool& handled);
    // The viewer mode that the buttons down (and a running drawing or edit) stand for.
    gis::Viewer::Mode ModeOfButtonsDown() const;
    // Puts the temporary select mode of a held Ctrl in step with the modifiers.
    void FollowCtrl(Qt::KeyboardModifiers shift);
    // A band is drawn only where a button down makes the select mode its own.
    bool BandsInSelectMode() const;

    // --- hooks of the view commands (map_view.cpp) ---
    bool MapIn3D() const;
    void Camera3DZoom(double factor);
    void HookMini();
    void OpenMini(const QString& layerPath);

    // --- drawing (map_editing.cpp) ---
    void StartDrawing(QAction* button, gis::ShapeType type);
    // Enables the drawing tools by what the layer takes.
    void UpdateDrawingTools(const gis::Layer* layer);

    // --- hooks of shape editing (map_editing.cpp) ---
    void EditShapeAtPoint(const gis::Point& at);
    void EditorDeleteShape();
    void EditRightClick(const gis::Point& at);

    Qt::CursorShape FCursor = Qt::ArrowCursor;
    bool FOwnOverride = false;  // the screen cursor is an override this component pushed
    bool FZoomProcess = true;
    bool FVKControl = false;
    bool FMiniMove = false;
    QPoint FLastPnt;
    QRect FLastRect;
    QColor FLastColor{0, 0, 0};
    QStringList FProtected;
    QStringList FResults;
    QStringList FSelection;
    std::vector<gis::Extent> FZoomHistory;
    gis::Point FEditPos;
    // References into layers the viewers own; cleared when their layer or shape goes.
    gis::LayerVector* FRectLayer = nullptr;
    gis::LayerVector* FOutlLayer = nullptr;
    gis::LayerVector* FInfoLayer = nullptr;
    gis::ShapeId FRectShape = 0, FOutlShape = 0, FDistShape = 0, FAreaShape = 0, FEditShape = 0;
    gis::Subscription FLayerGone;
    gis::Subscription FShapeGone;
    gis::Subscription FSelectionChanged;
    // The map layer whose selection changed since the last report, if one is due.
    const gis::Layer* FSelectionDue = nullptr;
    // The layer whose selection the status bar reports (null: none reported).
    const gis::Layer* FReportedLayer = nullptr;

    std::function<void(QObject*)> FOnSelectEvent;
    gismap::OpenDialog FOwnOpenDialog;
    std::vector<QActionGroup*> FGroups;
};
