// The main window's map: the viewer with its north arrow, scale bar and
// minimap, the map toolbar, the map component pointed at them, the catchment
// layer, the protected layer names and the wheel over the map. Also the
// reusable chart series and bands the first showing colours.
#include "app/shell/frm_main.h"

#include "map/map_controls.h"
#include "map/map_component.h"
#include "platform/widgets/flow_toolbar.h"
#include "platform/chart/series.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QWheelEvent>

namespace {

// Keeps the overlays in their corners of the map as it resizes; the
// minimap's frame shows and hides with the minimap.
class OverlayPlacer : public QObject {
public:
    OverlayPlacer(gis::Viewer* map, QWidget* arrow, QWidget* scale, QWidget* miniFrame, QWidget* mini)
        : QObject(map), map_(map), arrow_(arrow), scale_(scale), mini_(miniFrame)
    {
        map->installEventFilter(this);
        mini->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == map_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        else if (watched != map_ && event->type() == QEvent::ShowToParent)
            mini_->show();
        else if (watched != map_ && event->type() == QEvent::HideToParent)
            mini_->hide();
        return false;
    }

private:
    void place()
    {
        const int margin = 8;
        const QSize size = map_->size();
        arrow_->move(size.width() - arrow_->width() - margin, margin);
        scale_->move(margin, size.height() - scale_->height() - margin);
        mini_->move(size.width() - mini_->width() - margin, size.height() - mini_->height() - margin);
    }

    gis::Viewer* map_;
    QWidget* arrow_;
    QWidget* scale_;
    QWidget* mini_;
};

// The toolbar button's reference name comes from its handler's name
// ("LayerClearClick" -> "btnLayerClear").
QString ButtonName(const TpelTatukGISPlugin::ButtonSpec& spec)
{
    QString handler = QString::fromLatin1(spec.handlerName);
    handler.chop(int(qstrlen("Click")));
    return QStringLiteral("btn") + handler;
}

// The component's 2D/3D and Google buttons have no place on the window's toolbar.
bool WiredInWindow(const TpelTatukGISPlugin::ButtonSpec& spec)
{
    return spec.button != &TpelTatukGISPlugin::btnViewGoogle && spec.button != &TpelTatukGISPlugin::btnView2D &&
           spec.button != &TpelTatukGISPlugin::btnView3D;
}

// The first buttons of the toolbar's groups after the layer commands: the
// minimap, the modes, the selection tools, the zooms and the editing tools.
bool StartsGroup(const TpelTatukGISPlugin::ButtonSpec& spec)
{
    for (auto first : {&TpelTatukGISPlugin::btnMiniAdd, &TpelTatukGISPlugin::btnModeZoom,
                       &TpelTatukGISPlugin::btnToolDeselect, &TpelTatukGISPlugin::btnZoomExtent,
                       &TpelTatukGISPlugin::btnEditNew})
        if (spec.button == first)
            return true;
    return false;
}

// What goes behind the overflow arrow first when the rows are full: the
// minimap's commands (the ribbon's "Minimap" tick does as much), a refresh,
// clearing every layer and the editor's rarer steps.
constexpr QPointer<QAction> TpelTatukGISPlugin::*kSeldomUsed[] = {
    &TpelTatukGISPlugin::btnMiniRemove, &TpelTatukGISPlugin::btnMiniAdd,    &TpelTatukGISPlugin::btnToolRefresh,
    &TpelTatukGISPlugin::btnLayerClear, &TpelTatukGISPlugin::btnEditRevert, &TpelTatukGISPlugin::btnEditWinding,
};


} // namespace

QWidget* TfrmMain::BuildMapArea(QMainWindow* page)
{
    gisMap = new gis::Viewer(page);
    gisMap->setObjectName(QStringLiteral("gisMap"));

    gisArrow = new gismap::NorthArrow(gisMap);
    gisArrow->setObjectName(QStringLiteral("gisArrow"));
    gisScale = new gismap::ScaleBar(gisMap);
    gisScale->setObjectName(QStringLiteral("gisScale"));
    auto* miniFrame = new QFrame(gisMap);
    miniFrame->setObjectName(QStringLiteral("gisMiniFrame"));
    miniFrame->setFrameShape(QFrame::Box);
    miniFrame->resize(180, 135);
    gisMini = new gis::Viewer(miniFrame);
    gisMini->setObjectName(QStringLiteral("gisMini"));
    gisMini->setGeometry(miniFrame->contentsRect());
    new OverlayPlacer(gisMap, gisArrow, gisScale, miniFrame, gisMini);

    // Across the page's top, above the map and its docks; it wraps into more
    // rows as the page narrows, and the map starts below its last row.
    dx_barSpatialToolbar = new platform::FlowToolBar(QStringLiteral("Spatial Toolbar"), page);
    dx_barSpatialToolbar->setObjectName(QStringLiteral("dx_barSpatialToolbar"));
    dx_barSpatialToolbar->setMaxRows(3);
    page->setMenuWidget(dx_barSpatialToolbar);

    pelGIS = new TpelTatukGISPlugin(this);
    pelGIS->setObjectName(QStringLiteral("pelGIS"));
    for (const TpelTatukGISPlugin::ButtonSpec& spec : TpelTatukGISPlugin::ButtonTable()) {
        if (!WiredInWindow(spec))
            continue;
        auto* button = new QAction(QString::fromLatin1(spec.caption), dx_barSpatialToolbar);
        button->setObjectName(ButtonName(spec));
        if (StartsGroup(spec))
            dx_barSpatialToolbar->addSeparator();
        dx_barSpatialToolbar->addAction(button);
        // The window keeps the part buttons hidden.
        if (spec.button == &TpelTatukGISPlugin::btnEditPartAdd || spec.button == &TpelTatukGISPlugin::btnEditPartDel)
            button->setVisible(false);
        pelGIS->*spec.button = button;
    }
    for (auto seldom : kSeldomUsed)
        dx_barSpatialToolbar->markSeldomUsed(pelGIS->*seldom);
    return gisMap;
}

void TfrmMain::LoadMapComponent()
{
    // The settings the window keeps for its component.
    pelGIS->UseConfig = true;
    pelGIS->ShowBars = false;
    pelGIS->ShowMini = true;
    pelGIS->ShowScale = true;
    pelGIS->ShowArrow = true;
    pelGIS->HintActive = false;
    pelGIS->HintColor = QColor(166, 202, 240);  // sky blue
    pelGIS->HintField.clear();
    pelGIS->SelectFill = true;
    pelGIS->SelectWidth = 100;
    pelGIS->SelectTrans = 25;
    pelGIS->SelectColor = QColor(255, 0, 255);

    pelGIS->gisMap = gisMap;
    pelGIS->gisMini = gisMini;
    pelGIS->gisLegend = gisLegend;
    pelGIS->gisAttrib = gisAttributes;
    pelGIS->gisScale = gisScale;
    pelGIS->gisArrow = gisArrow;
    pelGIS->gis3D = gis3D;
    pelGIS->stbMap = dx_stbMap;
    pelGIS->tlbMap = dx_barSpatialToolbar;
    pelGIS->dialogs = FContext.dialogs;
    pelGIS->Loaded();

    // The window sees every wheel turn inside it before its controls do.
    qApp->installEventFilter(this);
}

void TfrmMain::CatchmentLayerOpen(const QString& path)
{
    pelGIS->LayerOpen(path, true, true);
}

void TfrmMain::ProtectLayers()
{
    pelGIS->LayerClearProtected();
    for (const QString& name : ProtectedLayerNames())
        pelGIS->LayerAddProtected(name);
}

void TfrmMain::MapControlRefresh()
{
    pelGIS->ShowArrow = FRibbon->value(QStringLiteral("cx_cbxViewArrow")).toBool();
    pelGIS->ShowMini = FRibbon->value(QStringLiteral("cx_cbxViewMinimap")).toBool();
    pelGIS->ShowScale = FRibbon->value(QStringLiteral("cx_cbxViewScale")).toBool();
    pelGIS->HintActive = FRibbon->value(QStringLiteral("cx_cbxHintsShow")).toBool();
    if (auto* field = qobject_cast<QComboBox*>(FRibbon->editor(QStringLiteral("cx_cmbHintField"))))
        pelGIS->HintField = field->currentText();
    pelGIS->ControlRefresh();
}

// ------------------------------------------------------------------ wheel

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::FormMouseWheel(QWheelEvent* event)
{
    if (!gisMap || gisMap->isEmpty())
        return false;
    const QPoint mousePos = event->globalPosition().toPoint();
    if (!MapMouseInside(gisMap, mousePos))
        return false;
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    // The map component's own wheel handlers zoom about the mouse point.
    bool handled = false;
    if (delta < 0)
        pelGIS->MapMouseWheelDown(event->modifiers(), mousePos, handled);
    else
        pelGIS->MapMouseWheelUp(event->modifiers(), mousePos, handled);
    return handled;
}

// ------------------------------------------------------------------ chart

void TfrmMain::ChartSeriesCreate()
{
    FLineSeries = std::make_unique<chart::LineSeries>();
    FFitSeries = std::make_unique<chart::LineSeries>();
    FBarSeries = std::make_unique<chart::BarSeries>();
    FLowExceed = std::make_unique<chart::BandTool>();
    FLowWarning = std::make_unique<chart::BandTool>();
    FMidComply = std::make_unique<chart::BandTool>();
    FTopExceed = std::make_unique<chart::BandTool>();
    FTopWarning = std::make_unique<chart::BandTool>();
}

void TfrmMain::ChartBandsColour()
{
    const QColor exceed = FRibbon->value(QStringLiteral("dx_cmbStatusAreaExceed")).value<QColor>();
    const QColor warning = FRibbon->value(QStringLiteral("dx_cmbStatusAreaWarning")).value<QColor>();
    const QColor comply = FRibbon->value(QStringLiteral("dx_cmbStatusAreaComply")).value<QColor>();
    FLowExceed->colour = exceed;
    FTopExceed->colour = exceed;
    FLowWarning->colour = warning;
    FTopWarning->colour = warning;
    FMidComply->colour = comply;
}
