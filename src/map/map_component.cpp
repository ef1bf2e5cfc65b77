/*
 * Connects a host program to a set of map widgets: the main viewer, minimap, legend, scale, arrow,
 * 3D control, attribute panel and status bar. Toolbar actions are wired from one static table, and
 * each handler runs inside a catch that turns an exception into an error message. The host works
 * through index- and name-based calls that open, create, search, export and remove layers, with
 * protected names kept out of removal. Other calls find a feature by a key field and change its
 * look. Library callbacks set in the constructor clear references into viewer-owned layers and
 * shapes. They also merge selection changes into one queued report for the panel, the status bar
 * and the host's select event.
 */
#include "map/map_component.h"

#include "map/coord_helpers.h"
#include "map/layer_filter.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "platform/gis/query_text.h"
#include "platform/gis/shape.h"
#include "platform/gis/topology.h"
#include "platform/gis/viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStatusBar>

#include <cmath>
#include <map>

const QString TpelTatukGISPlugin::kInfoLayer = QStringLiteral("layer_info");
const QString TpelTatukGISPlugin::kRectLayer = QStringLiteral("layer_rect");
const QString TpelTatukGISPlugin::kOutlLayer = QStringLiteral("layer_outl");

namespace {

// Short converters between the Qt side and the gis library's std::string API; Qt's toStdString and
// fromStdString go through UTF-8.
std::string Std(const QString& text)
{
    return text.toStdString();
}

QString Qs(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Registers three library callbacks whose handles are kept in FLayerGone, FShapeGone and
// FSelectionChanged, and released again in the destructor.
TpelTatukGISPlugin::TpelTatukGISPlugin(QObject* owner) : QObject(owner)
{
    // The measuring, minimap and drawing references point into layers the
    // viewers own: forget them as soon as their layer or shape goes.
    FLayerGone = gis::OnLayerDestroyed([this](const gis::Layer& layer) {
        // The minimap and measuring layers are matched by address; a layer being destroyed nulls
        // whichever of the three pointers refers to it.
        for (gis::LayerVector** ref : {&FRectLayer, &FOutlLayer, &FInfoLayer})
            if (*ref == &layer)
                *ref = nullptr;
        // A report still queued must not reach a destroyed layer: ReportDueSelection reads
        // FSelectionDue, so nulling it here cancels that report.
        if (FSelectionDue == &layer)
            FSelectionDue = nullptr;
        // The selection reported goes with its layer.
        if (FReportedLayer == &layer) {
            FReportedLayer = nullptr;
            gismap::SetSelectionReport(stbMap, QString());
        }
    });
    // Shapes are held by id, with 0 meaning no shape; an id matching the removed shape is reset to
    // 0 in each of the five slots.
    FShapeGone = gis::OnShapeRemoved([this](const gis::Shape& shape) {
        for (gis::ShapeId* ref : {&FRectShape, &FOutlShape, &FDistShape, &FAreaShape, &FEditShape})
            if (*ref == shape.id())
                *ref = 0;
    });
    // The report follows every change of a map layer's selection, the
    // program's too; flags change one shape at a time, so it is made once
    // when the change is over.
    FSelectionChanged = gis::OnSelectionChanged([this](const gis::Layer& layer) {
        // Changes on layers that are not in the main map (index below 0), or arriving while there
        // is no map, give no report.
        if (!gisMap || gisMap->layerIndex(&layer) < 0)
            return;
        // Only the first change since the last report queues a call; later ones just move
        // FSelectionDue. So 500 flags set in one loop give one report, for the layer changed last.
        const bool queued = FSelectionDue != nullptr;
        FSelectionDue = &layer;
        if (!queued)
            QMetaObject::invokeMethod(this, [this] { ReportDueSelection(); }, Qt::QueuedConnection);
    });
}

// Takes and clears FSelectionDue before reporting, so a change raised during the report queues a
// fresh call instead of being lost.
void TpelTatukGISPlugin::ReportDueSelection()
{
    const gis::Layer* layer = FSelectionDue;
    FSelectionDue = nullptr;
    // The layer may have left the map between queuing and now, so membership is checked again; a
    // non-vector layer gives null here, which ReportSelection treats as no selection.
    if (layer && gisMap && gisMap->layerIndex(layer) >= 0)
        ReportSelection(layer->asVector());
}

TpelTatukGISPlugin::~TpelTatukGISPlugin()
{
    // The measuring layer goes with the component; the protected list is still there.
    if (IsDown(btnModeDist) || IsDown(btnModeArea))
        CoordEndMeasure();
    // The hooks are released after the measure has ended and in reverse order of registration, so
    // a layer removed by CoordEndMeasure still clears its references through FLayerGone.
    FSelectionChanged.reset();
    FShapeGone.reset();
    FLayerGone.reset();
    // Only an override cursor this component pushed is popped; one set by others is left on the
    // stack.
    if (FOwnOverride)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- button table

const std::vector<TpelTatukGISPlugin::ButtonSpec>& TpelTatukGISPlugin::ButtonTable()
{
    using P = TpelTatukGISPlugin;
    // Built once on first call. The six mode buttons share group 100, Polygon, Line and Point
    // group 200, and 2D and 3D group 300; BindButtons makes one action group per number. Rows
    // whose last flag before the name is false start disabled.
    static const std::vector<ButtonSpec> table = {
        {&P::btnLayerClear, "Clear all layers", false, 0, false, false, true, "LayerClearClick", &P::LayerClearClick},
        {&P::btnLayerAdd, "Add layer", false, 0, false, false, true, "LayerAddClick", &P::LayerAddClick},
        {&P::btnLayerRemove, "Remove layer", false, 0, false, false, true, "LayerRemoveClick", &P::LayerRemoveClick},
        {&P::btnMiniAdd, "Add minimap", false, 0, false, false, true, "MiniAddClick", &P::MiniAddClick},
        {&P::btnMiniRemove, "Remove minimap", false, 0, false, false, true, "MiniRemoveClick", &P::MiniRemoveClick},
        {&P::btnModeZoom, "Zoom mode", true, 100, false, true, true, "ModeZoomClick", &P::ModeZoomClick},
        {&P::btnModePan, "Pan mode", true, 100, false, false, true, "ModePanClick", &P::ModePanClick},
        {&P::btnModeDist, "Distance mode", true, 100, false, false, true, "ModeDistClick", &P::ModeDistClick},
        {&P::btnModeArea, "Area mode", true, 100, false, false, true, "ModeAreaClick", &P::ModeAreaClick},
        {&P::btnModeInfo, "Info mode", true, 100, false, false, true, "ModeInfoClick", &P::ModeInfoClick},
        {&P::btnModeSelect, "Select mode", true, 100, false, false, true, "ModeSelectClick", &P::ModeSelectClick},
        {&P::btnToolDeselect, "Deselect all", false, 0, false, false, true, "ToolDeselectClick", &P::ToolDeselectClick},
        {&P::btnToolSelect, "Select all", false, 0, false, false, true, "ToolSelectClick", &P::ToolSelectClick},
        {&P::btnToolRefresh, "Refresh", false, 0, false, false, true, "ToolRefreshClick", &P::ToolRefreshClick},
        {&P::btnZoomExtent, "Zoom extent", false, 0, false, false, true, "ZoomExtentClick", &P::ZoomExtentClick},
        {&P::btnZoomLayer, "Zoom layer", false, 0, false, false, true, "ZoomLayerClick", &P::ZoomLayerClick},
        {&P::btnZoomIn, "Zoom in 2x", false, 0, false, false, true, "ZoomInClick", &P::ZoomInClick},
        {&P::btnZoomOut, "Zoom out 2x", false, 0, false, false, true, "ZoomOutClick", &P::ZoomOutClick},
        {&P::btnZoomLast, "Zoom last", false, 0, false, false, true, "ZoomLastClick", &P::ZoomLastClick},
        {&P::btnEditNew, "New layer", false, 0, false, false, true, "EditNewClick", &P::EditNewClick},
        {&P::btnEditSelect, "Select", true, 100, false, false, true, "EditSelectClick", &P::EditSelectClick},
        {&P::btnEditEdit, "Edit", false, 0, false, false, false, "EditEditClick", &P::EditEditClick},
        {&P::btnEditPartAdd, "Add part", false, 0, false, false, false, "EditPartAddClick", &P::EditPartAddClick},
        {&P::btnEditPartDel, "Delete part", false, 0, false, false, false, "EditPartDelClick", &P::EditPartDelClick},
        {&P::btnEditWinding, "Change winding", false, 0, false, false, false, "EditWindingClick", &P::EditWindingClick},
        {&P::btnEditDelete, "Delete", false, 0, false, false, false, "EditDeleteClick", &P::EditDeleteClick},
        {&P::btnEditPoly, "Polygon", true, 200, true, false, false, "EditPolyClick", &P::EditPolyClick},
        {&P::btnEditLine, "Line", true, 200, true, false, false, "EditLineClick", &P::EditLineClick},
        {&P::btnEditPoint, "Point", true, 200, true, false, false, "EditPointClick", &P::EditPointClick},
        {&P::btnEditRevert, "Revert", false, 0, false, false, false, "EditRevertClick", &P::EditRevertClick},
        {&P::btnEditUndo, "Undo", false, 0, false, false, false, "EditUndoClick", &P::EditUndoClick},
        {&P::btnEditRedo, "Redo", false, 0, false, false, false, "EditRedoClick", &P::EditRedoClick},
        {&P::btnViewGoogle, "", false, 0, false, false, true, "ViewGoogleClick", &P::ViewGoogleClick},
        {&P::btnView2D, "", true, 300, false, true, true, "View2DClick", &P::View2DClick},
        {&P::btnView3D, "", true, 300, false, false, true, "View3DClick", &P::View3DClick},
    };
    return table;
}

// ---------------------------------------------------------------- life cycle

void TpelTatukGISPlugin::Loaded()
{
    // Everything but the minimap and the toolbar hangs on the main viewer. The selection look
    // comes from the SelectFill, SelectWidth, SelectTrans and SelectColor settings; SelectFill
    // false means outline only.
    if (gisMap) {
        HookViewer();
        gis::SelectionStyle style;
        style.outlineOnly = !SelectFill;
        style.width = SelectWidth;
        style.transparency = SelectTrans;
        style.color = SelectColor;
        gisMap->setSelectionStyle(style);
        if (gisLegend) {
            gisLegend->setViewer(gisMap);
            // Dropping the earlier connection keeps Loaded repeatable: a second call would
            // otherwise add a second connection and run LegendLayerSelect twice per change.
            QObject::disconnect(gisLegend, &gismap::Legend::currentLayerChanged, this, nullptr);
            // However the current layer changes (a click, the program, a removal).
            connect(gisLegend, &gismap::Legend::currentLayerChanged, this,
                    [this](gis::Layer* layer) { Guarded([&] { LegendLayerSelect(layer); }); });
        }
        // The scale, arrow and 3D control each follow the same main viewer; any of them may be
        // absent and is then skipped.
        if (gisScale)
            gisScale->setViewer(gisMap);
        if (gisArrow)
            gisArrow->setViewer(gisMap);
        if (gis3D)
            gis3D->setViewer(gisMap);
    }
    // The minimap is hooked even when there is no main map.
    if (gisMini)
        HookMini();
    if (tlbMap)
        tlbMap->setVisible(true);
    // Runs on every Loaded; BindButtons deletes the groups of its previous run first, so repeated
    // calls do not pile them up.
    BindButtons();
}

// Rebuilds all toolbar wiring from ButtonTable and can run again at any time, since each pass
// undoes its own earlier groups and connections.
void TpelTatukGISPlugin::BindButtons()
{
    for (QActionGroup* group : FGroups)
        delete group;
    FGroups.clear();
    // Maps a table group number to the QActionGroup made for it in this pass; the six rows
    // numbered 100 all land in one group.
    std::map<int, QActionGroup*> groups;
    for (const ButtonSpec& spec : ButtonTable()) {
        QAction* button = this->*spec.button;
        // Rows whose action the host has not set are skipped.
        if (!button)
            continue;
        // The table's group replaces any the button had. Only our own earlier
        // binding is cut: toolbars and menus listen to the same signal.
        button->setActionGroup(nullptr);
        QObject::disconnect(button, &QAction::triggered, this, nullptr);
        // The member pointer is copied into the lambda; RunCommand wraps the call so an exception
        // becomes a message instead of leaving the Qt signal.
        if (spec.handler) {
            const auto handler = spec.handler;
            connect(button, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
        }
        // Checkable is only switched on here, never off, so an action the host already made
        // checkable stays so.
        if (spec.check)
            button->setCheckable(true);
        if (spec.group != 0) {
            QActionGroup*& group = groups[spec.group];
            if (!group) {
                group = new QActionGroup(this);
                // The policy is set only when the group is created, so it is taken from the first
                // row of that number. ExclusiveOptional lets a click on the checked action uncheck
                // it, leaving all up.
                group->setExclusionPolicy(spec.allowAllUp ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                                          : QActionGroup::ExclusionPolicy::Exclusive);
                FGroups.push_back(group);
            }
            group->addAction(button);
        }
        // Checkable actions take the table's start state on every bind, so rebinding resets the
        // modes; others keep their state.
        if (button->isCheckable())
            button->setChecked(spec.down);
        // A row without a handler is disabled, whatever its enabled flag says.
        button->setEnabled(spec.enabled && spec.handler != nullptr);
        // Keeps the viewer's mode in step with the zoom button as bound, whenever that button
        // exists.
        if (spec.button == &TpelTatukGISPlugin::btnModeZoom && gisMap)
            gisMap->setMode(gis::Viewer::Mode::Zoom);
    }
}

// Catches std::exception only; other thrown types pass on. Without a dialogs service the error is
// dropped with no message.
void TpelTatukGISPlugin::RunCommand(void (TpelTatukGISPlugin::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        if (dialogs)
            dialogs->showMessage(platform::MessageIcon::Error, QString::fromUtf8(e.what()));
    }
}

// The same catch as RunCommand for any callable; signal lambdas such as the legend's go through
// it.
void TpelTatukGISPlugin::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (dialogs)
            dialogs->showMessage(platform::MessageIcon::Error, QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- cursors, refresh

void TpelTatukGISPlugin::SetScreenCursor(Qt::CursorShape cursor)
{
    // FOwnOverride records that the top override entry is ours. Arrow means no override: ours is
    // popped, while someone else's top entry is changed to arrow in place. Any other shape changes
    // the top entry, or pushes one when the stack is empty.
    if (QGuiApplication::overrideCursor()) {
        if (cursor == Qt::ArrowCursor && FOwnOverride) {
            QGuiApplication::restoreOverrideCursor();
            FOwnOverride = false;
        } else {
            QGuiApplication::changeOverrideCursor(QCursor(cursor));
        }
    } else if (cursor != Qt::ArrowCursor) {
        QGuiApplication::setOverrideCursor(QCursor(cursor));
        FOwnOverride = true;
    }
}

// Saves the shape showing now (arrow when there is no override) for CursorReset; set and reset
// must pair, since a second CursorSet overwrites the saved shape.
void TpelTatukGISPlugin::CursorSet(Qt::CursorShape cursor)
{
    const QCursor* screen = QGuiApplication::overrideCursor();
    FCursor = screen ? screen->shape() : Qt::ArrowCursor;
    SetScreenCursor(cursor);
}

// Puts the saved shape back and forgets it; a reset without a set restores arrow, which pops our
// own override.
void TpelTatukGISPlugin::CursorReset()
{
    SetScreenCursor(FCursor);
    FCursor = Qt::ArrowCursor;
}

// Shows or hides the overlays by the ShowBars, ShowMini, ShowScale and ShowArrow settings, then
// redraws every attached widget; each widget is optional and skipped when absent.
void TpelTatukGISPlugin::ControlRefresh()
{
    // The 3D view shows none of the 2D overlays, whatever the settings.
    const bool flat = !MapIn3D();
    if (gisMap)
        gisMap->setScrollBarsVisible(ShowBars && flat);
    if (gisMini)
        gisMini->setVisible(ShowMini && flat);
    if (gisScale)
        gisScale->setVisible(ShowScale && flat);
    if (gisArrow)
        gisArrow->setVisible(ShowArrow && flat);
    if (gisMap) {
        gisMap->updateMap();
        gisMap->update();
    }
    if (gisMini) {
        gisMini->updateMap();
        gisMini->update();
    }
    if (gisLegend)
        gisLegend->refresh();
    if (gisAttrib)
        gisAttrib->refresh();
    if (gisScale)
        gisScale->update();
    if (gisArrow)
        gisArrow->update();
    if (gis3D)
        gis3D->update();
}

// ---------------------------------------------------------------- layer access

gis::Layer* TpelTatukGISPlugin::LayerAt(int index) const
{
    // The index is only checked for being negative here; the rest is up to the viewer's layerAt.
    if (!gisMap || index < 0)
        return nullptr;
    return gisMap->layerAt(index);
}

// Null for a missing layer and for one that is not a vector layer.
gis::LayerVector* TpelTatukGISPlugin::VectorAt(int index) const
{
    gis::Layer* layer = LayerAt(index);
    return layer ? layer->asVector() : nullptr;
}

// The static gives the returned reference a lifetime beyond the call when there is no map.
const gis::CoordinateSystem& TpelTatukGISPlugin::MapCs() const
{
    static const gis::CoordinateSystem none;
    return gisMap ? gisMap->cs() : none;
}

// Case-insensitive, so protecting "Rivers" also protects "RIVERS".
bool TpelTatukGISPlugin::IsProtected(const QString& name) const
{
    return FProtected.contains(name, Qt::CaseInsensitive);
}

// Exact, case-sensitive match against the six bracketed names.
bool TpelTatukGISPlugin::IsEditLocked(const QString& layerName)
{
    static const QStringList locked = {QStringLiteral("[DATA]"),     QStringLiteral("[UNIT]"),
                                       QStringLiteral("[BOREHOLE]"), QStringLiteral("[NOFLOW]"),
                                       QStringLiteral("[RIVER]"),    QStringLiteral("[WETLAND]")};
    return locked.contains(layerName);
}

void TpelTatukGISPlugin::ShowError(const QString& text)
{
    if (dialogs)
        dialogs->showMessage(platform::MessageIcon::Error, text);
}

// ---------------------------------------------------------------- protected names

void TpelTatukGISPlugin::LayerClearProtected()
{
    FProtected.clear();
}

void TpelTatukGISPlugin::LayerAddProtected(const QString& layerName)
{
    // Names are appended as given, duplicates included; LayerRemoveProtected drops only the first
    // case-insensitive match, so a name added twice stays protected after one removal.
    FProtected.append(layerName);
}

void TpelTatukGISPlugin::LayerRemoveProtected(const QString& layerName)
{
    for (int i = 0; i < FProtected.size(); ++i)
        if (FProtected.at(i).compare(layerName, Qt::CaseInsensitive) == 0) {
            FProtected.removeAt(i);
            return;
        }
}

// ---------------------------------------------------------------- finding layers

int TpelTatukGISPlugin::LayerGetIndex(const QString& layerName) const
{
    // Lookup by name goes to the viewer; -1 when there is no map, the map is empty, or no layer
    // has the name.
    if (!gisMap || gisMap->isEmpty())
        return -1;
    return gisMap->layerIndex(Std(layerName));
}

QString TpelTatukGISPlugin::LayerGetName(int layerIndex) const
{
    const gis::Layer* layer = LayerAt(layerIndex);
    return layer ? Qs(layer->name()) : QString();
}

// The current layer is the legend's; without a legend there is none and -1 is returned.
int TpelTatukGISPlugin::LayerGetCurrent() const
{
    if (!gisMap || !gisLegend || !gisLegend->currentLayer())
        return -1;
    return gisMap->layerIndex(gisLegend->currentLayer());
}

void TpelTatukGISPlugin::LayerSetCurrent(int layerIndex)
{
    // Only a non-negative index on a non-empty map with a legend reaches the legend.
    if (!gisMap || gisMap->isEmpty() || layerIndex < 0 || !gisLegend)
        return;
    gisLegend->setCurrentLayer(gisMap->layerAt(layerIndex));
}

// ---------------------------------------------------------------- opening and creating

gis::Layer* TpelTatukGISPlugin::AddOpenedLayer(const QString& layerPath, bool useConfig, bool fullExtent,
                                               bool onlyWhenFirst, const QString& layerName)
{
    // Opens, names and adds one layer, makes it current and may zoom; on any std::exception from
    // opening, reading the configuration or adding, it shows the error and returns null.
    if (!gisMap)
        return nullptr;
    try {
        // Without a given name the file's name minus its last suffix is used, e.g. "roads.v2.shp"
        // gives "roads.v2".
        const QString name = layerName.isEmpty() ? QFileInfo(layerPath).completeBaseName() : layerName;
        std::unique_ptr<gis::Layer> layer = gis::OpenLayer(Std(layerPath));
        layer->setName(Std(name));
        // The layer's look from its configuration file beside it, when it has one.
        if (useConfig)
            gis::ReadLayerConfig(*layer);
        // The map takes ownership; the returned reference stays valid while the layer is in the
        // map.
        gis::Layer& added = gisMap->addLayer(std::move(layer));
        if (gisLegend) {
            gisLegend->refresh();
            gisLegend->setCurrentLayer(&added);
        }
        // With onlyWhenFirst the zoom happens only when this is now the map's sole layer; later
        // additions keep the current view.
        if (fullExtent && (!onlyWhenFirst || gisMap->layerCount() == 1))
            gisMap->fullExtent();
        // The shapes open without their attributes: the user is told, since
        // nothing else shows that the fields are missing.
        if (const std::string missing = gis::MissingAttributeFile(Std(layerPath)); !missing.empty() && dialogs)
            dialogs->showMessage(platform::MessageIcon::Warning,
                                 QStringLiteral("The file ") + QString::fromStdString(missing) +
                                     QStringLiteral(", which holds the attributes of ") + name +
                                     QStringLiteral(", is missing beside it: the layer is shown without them."));
        return &added;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("File can't be open\r") + QString::fromUtf8(e.what()));
    }
    return nullptr;
}

// Shows at most one message per call: for the first geographic layer whose extent leaves the
// globe, and then nothing more, or else one listing every layer without a system.
void TpelTatukGISPlugin::TellAboutLayerSystems(const QString& file, const std::vector<gis::Layer*>& layers)
{
    if (!gisMap || !dialogs)
        return;
    // A degree of slack: whole-world grids reach half a cell past the edges.
    const auto offGlobe = [](const gis::Layer& layer) {
        const gis::Extent e = layer.extent();
        // An empty extent is never off the globe. A layer labelled WGS 84 whose xmax is 500000
        // passes 181 and is flagged.
        return !e.isEmpty() && (e.xmin < -181 || e.xmax > 181 || e.ymin < -91 || e.ymax > 91);
    };
    // "file.e00?ARC": the file is named without its feature class.
    const QString shown = !QFileInfo::exists(file) && file.contains(QLatin1Char('?'))
                              ? file.left(file.lastIndexOf(QLatin1Char('?')))
                              : file;
    // A file that says longitudes and latitudes (a GeoJSON without "crs" is
    // taken as WGS 84) while it holds metres lies far off the map.
    for (const gis::Layer* layer : layers)
        if (layer && !layer->cs().isUnknown() && layer->cs().isGeographic() && offGlobe(*layer)) {
            const gis::Extent e = layer->extent();
            dialogs->showMessage(platform::MessageIcon::Warning,
                                 QStringLiteral("The file ") + shown + QStringLiteral(" says the layer ") +
                                     QString::fromStdString(layer->name()) +
                                     QStringLiteral(" is in longitudes and latitudes (") +
                                     QString::fromStdString(layer->cs().name()) +
                                     QStringLiteral("), but its coordinates reach ") +
                                     QString::number(std::fabs(e.xmax) > std::fabs(e.xmin) ? e.xmax : e.xmin, 'f', 0) +
                                     QStringLiteral(", ") +
                                     QString::number(std::fabs(e.ymax) > std::fabs(e.ymin) ? e.ymax : e.ymin, 'f', 0) +
                                     QStringLiteral(": it does not line up with the map. Give the file its true "
                                                    "system and add it again."));
            return;
        }
    // A layer without a system is drawn as if it were in the map's; a
    // projected one then lies far off the map with nothing to say why.
    if (gisMap->cs().isUnknown())
        return;
    // Only the given layers with no system are listed; null entries from failed opens are skipped.
    // When the map itself has no system this part was already left.
    QStringList names;
    bool anyOffGlobe = false;
    for (const gis::Layer* layer : layers) {
        if (!layer || !layer->cs().isUnknown())
            continue;
        names << QString::fromStdString(layer->name());
        // Whether any listed layer lies off the globe only adds a sentence when the map is
        // geographic.
        anyOffGlobe = anyOffGlobe || offGlobe(*layer);
    }
    if (names.isEmpty())
        return;
    const QString system = QString::fromStdString(gisMap->cs().name());
    // A shapefile keeps its system in the .prj beside it: missing, or not readable.
    QString why;
    // For an address like "file.e00?ARC" the suffix is already cut from shown, so the .prj search
    // sees the real file name.
    const QFileInfo info(shown);
    if (info.suffix().compare(QStringLiteral("shp"), Qt::CaseInsensitive) == 0) {
        const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
        QString prj;
        // All three spellings are tried and the last one found wins, so with both .prj and .Prj
        // present, .Prj is named.
        for (const QString& extension : {QStringLiteral(".prj"), QStringLiteral(".PRJ"), QStringLiteral(".Prj")})
            if (QFileInfo::exists(base + extension))
                prj = base + extension;
        why = prj.isEmpty() ? QStringLiteral(" (no .prj file beside it)")
                            : QStringLiteral(" (its file ") + QFileInfo(prj).fileName() +
                                  QStringLiteral(" names no system that can be read)");
    }
    // One layer gives "the layer A is", two give "the layers A, B are".
    QString text = QStringLiteral("The file ") + shown + QStringLiteral(" has no coordinate system") + why +
                   QStringLiteral(": ") +
                   (names.size() == 1 ? QStringLiteral("the layer ") + names.front() + QStringLiteral(" is")
                                      : QStringLiteral("the layers ") + names.join(QStringLiteral(", ")) +
                                            QStringLiteral(" are")) +
                   QStringLiteral(" taken to be in the map's system, ") + system + QLatin1Char('.');
    if (anyOffGlobe && gisMap->cs().isGeographic())
        text += QStringLiteral(" Its coordinates are not longitudes and latitudes: it does not line up with "
                               "the map.");
    text += QStringLiteral(" If the file is in another system, give it that system (for a shapefile, a .prj file "
                           "beside it) and add it again.");
    dialogs->showMessage(platform::MessageIcon::Warning, text);
}

void TpelTatukGISPlugin::LayerOpen(const QString& layerPath, bool useConfig, bool fullExtent)
{
    // Zooms to the full extent whenever asked, whatever the map already holds, since onlyWhenFirst
    // is false.
    gis::Layer* added = AddOpenedLayer(layerPath, useConfig, fullExtent, false);
    TellAboutLayerSystems(layerPath, {added});
}

void TpelTatukGISPlugin::LayerAdd(const QString& layerPath)
{
    // A file of several layers adds each, addressed and named "<file>?<layer>",
    // so that none of them is out of reach and each keeps its own name.
    const std::vector<std::string> classes = gis::VectorLayerNames(Std(layerPath));
    // A file with no named classes opens as one layer and zooms only if it becomes the map's
    // first.
    if (classes.empty()) {
        gis::Layer* added = AddOpenedLayer(layerPath, UseConfig, true, true);
        TellAboutLayerSystems(layerPath, {added});
        return;
    }
    // Whether the map was empty before any class is added. Each class is added without zooming,
    // and one zoom follows, so a file of three classes into an empty map zooms once.
    const bool first = gisMap && gisMap->isEmpty();
    const QString base = QFileInfo(layerPath).completeBaseName();
    std::vector<gis::Layer*> added;
    for (const std::string& name : classes) {
        const QString suffix = QStringLiteral("?") + QString::fromStdString(name);
        // A class that fails to open pushes null, which TellAboutLayerSystems skips.
        added.push_back(AddOpenedLayer(layerPath + suffix, UseConfig, false, true, base + suffix));
    }
    // first is false when there is no map, so gisMap is only touched when it exists.
    if (first && !gisMap->isEmpty())
        gisMap->fullExtent();
    TellAboutLayerSystems(layerPath, added);
}

void TpelTatukGISPlugin::LayerNewVector(const QString& layerName, bool hide,
                                        const std::optional<gis::CoordinateSystem>& system)
{
    if (layerName.isEmpty() || !gisMap)
        return;
    // Duplicate names are refused through LayerGetIndex, so the viewer's lookup decides whether
    // case matters.
    if (LayerGetIndex(layerName) >= 0) {
        if (dialogs)
            dialogs->showMessage(platform::MessageIcon::Warning, QStringLiteral("A layer called: ") + layerName +
                                                                     QStringLiteral(" already exists. Layer creation cancelled!"));
        return;
    }
    auto layer = std::make_unique<gis::LayerVector>(Std(layerName));
    layer->setHideFromLegend(hide);
    // Without a given system the new layer takes the map's.
    layer->setCs(system ? *system : gisMap->cs());
    gis::Layer& added = gisMap->addLayer(std::move(layer));
    if (gisLegend) {
        gisLegend->refresh();
        gisLegend->setCurrentLayer(&added);
    }
}

void TpelTatukGISPlugin::LayerAddField(int layerIndex, const QString& fieldName, int fieldType, int fieldWidth,
                                       int fieldDecimal)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return;
    // The number is cast straight to gis::FieldType, so only 0 to 4 are taken; any other throws
    // GisError to the caller.
    if (fieldType < 0 || fieldType > 4)
        throw gis::GisError("Unknown field type " + std::to_string(fieldType));
    layer->addField(Std(fieldName), static_cast<gis::FieldType>(fieldType), fieldWidth, fieldDecimal);
    // Only a legend showing this very layer is told the fields changed.
    if (gisLegend && gisLegend->currentLayer() == layer)
        gisLegend->announceFieldsChanged();
}

// ---------------------------------------------------------------- removing

bool TpelTatukGISPlugin::LayerRemoveByIndex(int layerIndex)
{
    // False both for a bad index and for a protected name; LayerClearAll relies on that to step
    // past kept layers.
    if (!gisMap || gisMap->isEmpty() || layerIndex < 0 || layerIndex >= gisMap->layerCount())
        return false;
    if (IsProtected(Qs(gisMap->layerAt(layerIndex)->name())))
        return false;
    gisMap->removeLayer(layerIndex);
    return true;
}

void TpelTatukGISPlugin::LayerClearAll()
{
    if (!gisMap)
        return;
    // The index only advances past layers that stay, because a removal shifts the next layer into
    // the same slot. With [A, P, B] and P protected: A goes giving [P, B], P stays and the index
    // moves to 1, B goes, and the loop ends.
    int i = 0;
    while (i < gisMap->layerCount()) {
        if (!LayerRemoveByIndex(i))
            ++i;
    }
}

// ---------------------------------------------------------------- showing

void TpelTatukGISPlugin::LayerSetVisibleInMap(int layerIndex, bool visible)
{
    if (gis::Layer* layer = LayerAt(layerIndex)) {
        // Shown or hidden through the layer's active flag, then the map picture is rebuilt.
        layer->setActive(visible);
        gisMap->updateMap();
    }
}

void TpelTatukGISPlugin::LayerSetTransparency(int layerIndex, int value)
{
    if (gis::Layer* layer = LayerAt(layerIndex)) {
        // Values outside 0 to 100 are clamped, e.g. 130 becomes 100.
        layer->setTransparency(std::clamp(value, 0, 100));
        gisMap->updateMap();
    }
}

// ---------------------------------------------------------------- searching

void TpelTatukGISPlugin::LayerSearch(const QString& layerName, const QString& field, const QString& op,
                                     const QString& value, bool extent, bool zoom)
{
    if (!gisMap)
        return;
    gis::Layer* found = gisMap->layer(Std(layerName));
    // A missing or non-vector layer makes the search do nothing, not even clear the status text.
    gis::LayerVector* layer = found ? found->asVector() : nullptr;
    if (!layer)
        return;
    // The map shows the layer in its own system; the search area and the
    // extent to zoom to are converted between the two.
    const gis::CoordinateTransform toLayer(gisMap->cs(), layer->cs());
    const gis::CoordinateTransform toMap(layer->cs(), gisMap->cs());
    // With extent set the whole world is searched; otherwise only the part of the map now showing,
    // converted to the layer's system.
    const gis::Extent area = extent ? gis::Extent::WholeWorld() : toLayer.apply(gisMap->visibleExtent());
    // The field name is quoted and only the six comparison operators are taken.
    const std::string query = gis::CompareQuery(Std(field), Std(op), Std(value));
    const std::vector<gis::ShapeId> matches = layer->query(query, area);
    // The matches are counted and flashed one after another while the user
    // goes on; no selection changes (one may be what a unit is built from).
    std::optional<gis::Extent> last;
    // Only the last match's extent is kept, converted back to the map's system; with zoom set the
    // view moves there, so three matches zoom to the third as the query lists them.
    for (gis::ShapeId id : matches)
        last = toMap.apply(layer->shape(id)->extent());
    FReportedLayer = nullptr;  // the panel tells the search now
    gismap::SetSelectionReport(stbMap, QStringLiteral("%1 found").arg(matches.size()));
    gisMap->flashInTurn(matches);
    if (zoom && last)
        gisMap->setVisibleExtent(*last);
    gisMap->updateMap();
}

// ---------------------------------------------------------------- exporting

bool TpelTatukGISPlugin::LayerExportSHP(int layerIndex, const QString& filePath, const QString& fileName,
                                        const QString& query, int shapeType, bool clipping)
{
    gis::Layer* layer = LayerAt(layerIndex);
    if (!layer)
        return false;
    // The target is fileName when given, whose folder must exist and whose suffix must be SHP in
    // any case; otherwise filePath, joined as is, plus the layer name, so "out/" and "roads" give
    // "out/roads.shp".
    QString target;
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        if (!info.dir().exists() || info.suffix().compare(QStringLiteral("SHP"), Qt::CaseInsensitive) != 0)
            return false;
        target = fileName;
    } else {
        target = filePath + Qs(layer->name()) + QStringLiteral(".shp");
    }
    const gis::LayerVector* vector = layer->asVector();
    // A non-vector layer exports nothing and gives false.
    if (!vector)
        return false;
    gis::ExportOptions options;
    options.clip = clipping;
    // shapeType goes straight to gis::ShapeType. The file is written in the map's system, and any
    // throw from SaveLayer reaches the caller.
    options.shapeType = static_cast<gis::ShapeType>(shapeType);
    options.query = Std(query);
    options.target = gisMap->cs();
    gis::SaveLayer(*vector, Std(target), options);
    return true;
}

// ---------------------------------------------------------------- toolbar layer commands

void TpelTatukGISPlugin::LayerClearClick()
{
    // Asks first, then offers to keep edits of every non-protected layer; refusing either question
    // stops the command before anything is removed.
    if (!gisMap || gisMap->isEmpty() || !dialogs)
        return;
    if (!dialogs->askYesNo(QStringLiteral("Are you sure you want to remove all the layers?")))
        return;
    std::vector<gis::Layer*> going;
    for (int i = 0; i < gisMap->layerCount(); ++i)
        if (!IsProtected(LayerGetName(i)))
            going.push_back(gisMap->layerAt(i));
    if (!AskKeepEdits(going))
        return;
    RunBusyRefreshing([this] { LayerClearAll(); });
}

void TpelTatukGISPlugin::LayerRemoveClick()
{
    if (!gisMap || gisMap->isEmpty() || !dialogs)
        return;
    if (!dialogs->askYesNo(QStringLiteral("Are you sure you want to remove the selected layer?")))
        return;
    const int current = LayerGetCurrent();
    // A protected current layer skips the edits question, and LayerRemoveByIndex then refuses to
    // remove it.
    if (current >= 0 && !IsProtected(LayerGetName(current)) && !AskKeepEdits({gisMap->layerAt(current)}))
        return;
    // The current layer is looked up again inside the busy run, not taken from before.
    RunBusyRefreshing([this] { LayerRemoveByIndex(LayerGetCurrent()); });
}

void TpelTatukGISPlugin::LayerAddClick()
{
    if (!dialogs)
        return;
    // The host's dialog when one is set, else the component's own.
    gismap::OpenDialog& dialog = dlgOpen ? *dlgOpen : FOwnOpenDialog;
    dialog.Title = QStringLiteral("Open GIS layer...");
    dialog.Options = gismap::OpenDialog::HideReadOnly | gismap::OpenDialog::AllowMultiSelect |
                     gismap::OpenDialog::EnableSizing;
    dialog.Filter = gismap::LayerFileFilter();
    if (!dialog.ExecuteMany(*dialogs))
        return;
    RunBusyRefreshing([&] {
        // One filter entry applies to every picked file, so files picked under entry 9 each open
        // as "file?PAL".
        const QString suffix = gismap::CoverageClassSuffix(dialog.FilterIndex);
        for (const QString& file : dialog.Files)
            LayerAdd(file + suffix);
    });
}

void TpelTatukGISPlugin::EditNewClick()
{
    if (!gisMap || !dialogs)
        return;
    // An empty map has no extent to base a new layer on, so the user is told instead.
    if (gisMap->isEmpty()) {
        dialogs->showMessage(platform::MessageIcon::Information,
                             QStringLiteral("A layer must first exist to define an extent."));
        return;
    }
    const std::optional<QString> name = dialogs->askText(
        QStringLiteral("New Layer Name"), QStringLiteral("Please enter new layer name..."), QString());
    // A cancelled or empty name adds nothing; the refresh runs either way.
    if (name && !name->isEmpty())
        LayerNewVector(*name, false);
    ControlRefresh();
}

// ---------------------------------------------------------------- features

gis::Shape* TpelTatukGISPlugin::FindByKey(int layerIndex, const QString& fieldName, const QString& fieldValue) const
{
    // The first shape whose field equals the value, or null; a missing or non-vector layer also
    // gives null.
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return nullptr;
    try {
        // Text keys (site and object names) through the layer's table, in constant time.
        const int field = layer->fieldIndex(Std(fieldName));
        // Text fields use the layer's findFirst lookup; other types, and names the layer lacks, go
        // through an equality query, where id 0 means no match.
        if (field >= 0 && layer->fields()[static_cast<std::size_t>(field)].type == gis::FieldType::String)
            return layer->findFirst(Std(fieldName), Std(fieldValue));
        const gis::ShapeId id = layer->queryFirst(gis::CompareQuery(Std(fieldName), "=", Std(fieldValue)));
        return id != 0 ? layer->shape(id) : nullptr;
    } catch (const gis::GisError&) {
        return nullptr;  // a field the layer lacks finds nothing
    }
}

namespace {

// Sets each "field,value" line on the shape (split at the first comma; a line
// without one names no value).
void SetFieldLines(gis::Shape& shape, const QStringList& valueList)
{
    for (const QString& line : valueList) {
        // Only the first comma splits, so "Note,a, b" sets Note to "a, b".
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        shape.setField(Std(line.left(comma)), Std(line.mid(comma + 1)));
    }
}

}  // namespace

void TpelTatukGISPlugin::FeatureAddMarkerSymbol(int layerIndex, int symbol, const QStringList& valueList, double x,
                                                double y)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return;
    // From here the shape exists in the layer; its id, not the reference, is what removal takes.
    gis::Shape& shape = layer->createShape(gis::ShapeType::Point);
    const gis::ShapeId id = shape.id();
    try {
        // The symbol number is cast to MarkerStyle as given.
        shape.editParams().marker.style = static_cast<gis::MarkerStyle>(symbol);
        SetFieldLines(shape, valueList);
    } catch (...) {
        layer->removeShape(id);  // no half-made feature stays behind
        throw;
    }
    // The geometry is added only after the fields succeeded, between the map's lock and unlock.
    gisMap->lock();
    shape.addPart();
    shape.addPoint({x, y});
    gisMap->unlock();
}

void TpelTatukGISPlugin::FeatureAddLine(int layerIndex, const QStringList& valueList, double x0, double y0,
                                        double x1, double y1)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return;
    // A two-point arc in one part, with the same removal of the half-made shape when a field
    // fails.
    gis::Shape& shape = layer->createShape(gis::ShapeType::Arc);
    const gis::ShapeId id = shape.id();
    try {
        SetFieldLines(shape, valueList);
    } catch (...) {
        layer->removeShape(id);
        throw;
    }
    gisMap->lock();
    shape.addPart();
    shape.addPoint({x0, y0});
    shape.addPoint({x1, y1});
    gisMap->unlock();
}

QColor TpelTatukGISPlugin::FeatureGetColor(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                           const QColor& color)
{
    // Falls back to the given color when no shape matches or its type has no color read here.
    const gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return color;
    switch (shape->type()) {
    case gis::ShapeType::Point: return shape->params().marker.color;
    case gis::ShapeType::Arc: return shape->params().line.color;
    case gis::ShapeType::Polygon: return shape->params().area.color;
    default: return color;
    }
}

void TpelTatukGISPlugin::FeatureSetColor(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                         const QColor& color)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    switch (shape->type()) {
    case gis::ShapeType::Point: shape->editParams().marker.color = color; break;
    case gis::ShapeType::Arc: shape->editParams().line.color = color; break;
    case gis::ShapeType::Polygon: shape->editParams().area.color = color; break;
    default: break;
    }
}

void TpelTatukGISPlugin::FeatureSetSizeWidth(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                             int size)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    switch (shape->type()) {
    // Sizes are stored negated, e.g. 8 becomes -8; polygons have no size and are left alone.
    case gis::ShapeType::Point: shape->editParams().marker.size = -size; break;
    case gis::ShapeType::Arc: shape->editParams().line.width = -size; break;
    default: break;
    }
}

void TpelTatukGISPlugin::FeatureSetOutlineWidth(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                                int width)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    switch (shape->type()) {
    // Outline widths are negated the same way, for all three types.
    case gis::ShapeType::Point: shape->editParams().marker.outlineWidth = -width; break;
    case gis::ShapeType::Arc: shape->editParams().line.outlineWidth = -width; break;
    case gis::ShapeType::Polygon: shape->editParams().area.outlineWidth = -width; break;
    default: break;
    }
}

void TpelTatukGISPlugin::FeatureSetOutlineColor(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                                const QColor& color)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    switch (shape->type()) {
    case gis::ShapeType::Point: shape->editParams().marker.outlineColor = color; break;
    case gis::ShapeType::Arc: shape->editParams().line.outlineColor = color; break;
    case gis::ShapeType::Polygon: shape->editParams().area.outlineColor = color; break;
    default: break;
    }
}

void TpelTatukGISPlugin::FeatureSetVisible(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                           bool state)
{
    // Hidden is set to the inverse of state.
    if (gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue))
        shape->setHidden(!state);
}

void TpelTatukGISPlugin::FeatureSetChart(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                         const QString& valueStr, int style, int size)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    gis::ChartParams& chart = shape->editParams().chart;
    // The values are stored as the given text, and the size is negated like the other sizes.
    chart.values = Std(valueStr);
    chart.style = static_cast<gis::ChartStyle>(style);
    chart.size = -size;
}

void TpelTatukGISPlugin::FeatureSetLabel(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                         const QString& label, const QColor& color)
{
    gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue);
    if (!shape)
        return;
    gis::LabelParams& labels = shape->editParams().labels;
    labels.color = color;
    // The halo color is derived from the label color through ContrastHalo.
    labels.halo = gis::ContrastHalo(color);
    labels.value = Std(label);
}

void TpelTatukGISPlugin::FeatureRemove(int layerIndex, const QString& fieldName, const QString& fieldValue)
{
    // Removed by id through the shape's own layer, which may differ from the one the index named
    // only if the shape was found there.
    if (gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue))
        shape->layer().removeShape(shape->id());
}

void TpelTatukGISPlugin::FeatureMove(int layerIndex, const QString& fieldName, const QString& fieldValue, double x,
                                     double y)
{
    if (gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue))
        shape->setPosition({x, y});
}

void TpelTatukGISPlugin::FeatureGetPosition(int layerIndex, const QString& fieldName, const QString& fieldValue,
                                            double& x, double& y)
{
    // x and y are left unchanged when nothing matches, so callers must set them first.
    if (const gis::Shape* shape = FindByKey(layerIndex, fieldName, fieldValue)) {
        const gis::Point c = shape->centroid();
        x = c.x;
        y = c.y;
    }
}

bool TpelTatukGISPlugin::FeatureOrientation(int orientation, const gis::Shape* shape, int targetIndex,
                                            const QString& targetField, const QString& targetValue)
{
    // False when either shape is missing; otherwise the orientation code and both geometries go to
    // RelateByCode.
    if (!shape)
        return false;
    const gis::Shape* target = FindByKey(targetIndex, targetField, targetValue);
    if (!target)
        return false;
    return gis::RelateByCode(shape->geometry(), target->geometry(), orientation);
}

// ---------------------------------------------------------------- selection

void TpelTatukGISPlugin::SelectClearAll()
{
    // Acts only on the legend's current layer.
    if (gisMap && !gisMap->isEmpty())
        SelectClearLayer(LayerGetCurrent());
}

void TpelTatukGISPlugin::SelectClearLayer(int layerIndex)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return;
    // After deselecting, the panel, the report and the [DATA] SiteName list are rebuilt, so the
    // host's select event fires with the new list.
    layer->deselectAll();
    if (gisAttrib)
        gisAttrib->clearAll();
    ReportSelection(layer);
    SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("SiteName"));
}

void TpelTatukGISPlugin::ReportSelection(const gis::LayerVector* layer)
{
    if (FSelectionDue == layer)
        FSelectionDue = nullptr;  // this report is the one that was due
    // A null layer counts as no selection.
    const std::vector<gis::ShapeId> selected = layer ? layer->selectedIds() : std::vector<gis::ShapeId>();
    if (gisAttrib) {
        if (selected.size() == 1)
            gisAttrib->showShape(*layer->shape(selected.front()));
        else if (selected.size() > 1)
            gisAttrib->showSelected(*layer);
        else
            gisAttrib->clearAll();
    }
    // FReportedLayer is set only for a non-empty selection, so the destroy hook clears the status
    // text only when it belongs to that layer; three selected shapes give "3 selected".
    FReportedLayer = selected.empty() ? nullptr : layer;
    gismap::SetSelectionReport(stbMap, selected.empty() ? QString()
                                                        : QStringLiteral("%1 selected").arg(selected.size()));
}

void TpelTatukGISPlugin::SelectAll()
{
    if (!gisMap || gisMap->isEmpty())
        return;
    gis::LayerVector* layer = VectorAt(LayerGetCurrent());
    if (!layer)
        return;
    // Flags are set one by one; if they queued a report for this layer, ReportSelection below
    // clears FSelectionDue and the queued call then finds nothing to do.
    for (int i = 0; i < layer->shapeCount(); ++i)
        layer->shapeAt(i).setSelected(true);
    ReportSelection(layer);
    SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("SiteName"));
}

void TpelTatukGISPlugin::SelectUpdate(const QString& layerName, const QString& fieldName)
{
    // Rebuilt from scratch with the field text of each selected shape in layer order. A missing
    // field adds one empty string per selected shape, and a missing layer leaves the list empty;
    // the event fires in every case.
    FSelection.clear();
    if (const gis::LayerVector* layer = VectorAt(LayerGetIndex(layerName))) {
        const bool hasField = layer->fieldIndex(Std(fieldName)) >= 0;
        for (int i = 0; i < layer->shapeCount(); ++i) {
            const gis::Shape& shape = layer->shapeAt(i);
            if (shape.isSelected())
                FSelection << (hasField ? Qs(shape.fieldText(Std(fieldName))) : QString());
        }
    }
    RaiseSelectEvent();
}

void TpelTatukGISPlugin::RaiseSelectEvent()
{
    // With no handler set, nothing happens.
    if (FOnSelectEvent)
        FOnSelectEvent(this);
}

// ---------------------------------------------------------------- attribute queries

QString TpelTatukGISPlugin::QueryGetFieldValue(int layerIndex, const QString& sourceField,
                                               const QString& sourceValue, const QString& targetField)
{
    const gis::LayerVector* layer = VectorAt(layerIndex);
    // Empty when the layer, the source field, a matching shape or the target field is missing.
    if (!layer || layer->fieldIndex(Std(sourceField)) < 0)
        return {};
    const gis::Shape* shape = layer->findFirst(Std(sourceField), Std(sourceValue));
    if (!shape || layer->fieldIndex(Std(targetField)) < 0)
        return {};
    return Qs(shape->fieldText(Std(targetField)));
}

void TpelTatukGISPlugin::QueryUpdateFieldValue(int layerIndex, const QString& sourceField,
                                               const QString& sourceValue, const QString& targetField,
                                               const QString& targetValue)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer || layer->fieldIndex(Std(sourceField)) < 0)
        return;
    // Only the first shape matching the source value is changed.
    if (gis::Shape* shape = layer->findFirst(Std(sourceField), Std(sourceValue)))
        shape->setField(Std(targetField), Std(targetValue));
}

void TpelTatukGISPlugin::QueryExecute(int layerIndex, const QString& resultField, const QString& query, bool select)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    if (!layer)
        return;
    // Results are appended without clearing, so they build up across calls until QueryClearAll.
    // Only visible shapes are listed, but with select set, hidden matches are still selected.
    for (gis::ShapeId id : layer->query(Std(query))) {
        gis::Shape* shape = layer->shape(id);
        if (!shape)
            continue;
        if (select)
            shape->setSelected(true);
        if (shape->params().visible)
            FResults << Qs(shape->fieldText(Std(resultField)));
    }
    ControlRefresh();
}

void TpelTatukGISPlugin::QueryClearAll(int layerIndex)
{
    gis::LayerVector* layer = VectorAt(layerIndex);
    // Without a vector layer nothing happens, so the results are kept too.
    if (!layer)
        return;
    layer->deselectAll();
    FResults.clear();
}

// ---------------------------------------------------------------- coordinates

QString TpelTatukGISPlugin::CoordTopoReference(double x, double y, const QString& cs) const
{
    // Thin forwarders to the free helpers with the map's system; the distances are -1 where that
    // system rules them out.
    return Qs(gismap::CoordTopoReference(x, y, Std(cs)));
}

double TpelTatukGISPlugin::CoordCalcDistance(double x0, double y0, double x1, double y1) const
{
    return gismap::CoordCalcDistance(MapCs(), x0, y0, x1, y1);
}

double TpelTatukGISPlugin::CoordPointToPoint(double x0, double y0, double x1, double y1) const
{
    return gismap::CoordPointToPoint(MapCs(), x0, y0, x1, y1);
}

double TpelTatukGISPlugin::CoordPointToShape(double x, double y, const gis::Shape* shape) const
{
    return gismap::CoordPointToShape(MapCs(), x, y, shape);
}
