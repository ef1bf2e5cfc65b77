// The main window's map: the viewer with its north arrow, scale bar and
// minimap, the map toolbar, the map component pointed at them, the catchment
// layer, the protected layer names and the wheel over the map. Also the
// reusable chart series and bands the first showing colours.
#include "app/frm_main.h"

#include "map/map_controls.h"
#include "map/pel_tatuk_gis_plugin.h"
#include "platform/chart/series.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QToolBar>
#include <QWheelEvent>

namespace {

// Keeps the overlays in their corners of the map as it resizes; the
// minimap's frame shows and hides with the minimap.
class OverlayPlacer : public QObject {
public:
    // The placer is parented to the map, so it is deleted with the map. m_mini holds the minimap's
    // frame, not the minimap viewer.
    OverlayPlacer(gis::Viewer* map, QWidget* arrow, QWidget* scale, QWidget* miniFrame, QWidget* mini)
        : QObject(map), m_map(map), m_arrow(arrow), m_scale(scale), m_mini(miniFrame)
    {
        map->installEventFilter(this);
        // Watching the minimap viewer lets its frame follow the viewer's visibility.
        mini->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_map && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        else if (watched != m_map && event->type() == QEvent::ShowToParent)
            m_mini->show();
        else if (watched != m_map && event->type() == QEvent::HideToParent)
            m_mini->hide();
        // Returning false lets every watched event go on to its widget.
        return false;
    }

private:
    void place()
    {
        const int margin = 8;
        const QSize size = m_map->size();
        // The north arrow goes top right, the scale bar bottom left and the minimap frame bottom
        // right, each 8 px in: an 800×600 map puts a 180×135 frame at (612, 457).
        m_arrow->move(size.width() - m_arrow->width() - margin, margin);
        m_scale->move(margin, size.height() - m_scale->height() - margin);
        m_mini->move(size.width() - m_mini->width() - margin, size.height() - m_mini->height() - margin);
    }

    gis::Viewer* m_map;
    QWidget* m_arrow;
    QWidget* m_scale;
    QWidget* m_mini;
};

// The toolbar button's reference name comes from its handler's name
// ("LayerClearClick" -> "btnLayerClear").
QString ButtonName(const TpelTatukGISPlugin::ButtonSpec& spec)
{
    QString handler = QString::fromLatin1(spec.handlerName);
    // The last five characters are removed without checking that they are "Click".
    handler.chop(int(qstrlen("Click")));
    return QStringLiteral("btn") + handler;
}

// The component's 2D/3D and Google buttons have no place on the window's toolbar.
bool WiredInWindow(const TpelTatukGISPlugin::ButtonSpec& spec)
{
    // Buttons are matched by member pointer, not by caption.
    return spec.button != &TpelTatukGISPlugin::btnViewGoogle && spec.button != &TpelTatukGISPlugin::btnView2D &&
           spec.button != &TpelTatukGISPlugin::btnView3D;
}

constexpr double kWheelCloser = 1.5;
// The two factors are reciprocal (1.5 × 2/3 = 1), so one turn each way returns to the same scale.
constexpr double kWheelFarther = 2.0 / 3.0;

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
    // The placer is not kept, because gisMap owns it as its parent.
    new OverlayPlacer(gisMap, gisArrow, gisScale, miniFrame, gisMini);

    dx_barSpatialToolbar = new QToolBar(QStringLiteral("Spatial Toolbar"), page);
    dx_barSpatialToolbar->setObjectName(QStringLiteral("dx_barSpatialToolbar"));
    dx_barSpatialToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    page->addToolBar(Qt::TopToolBarArea, dx_barSpatialToolbar);

    pelGIS = new TpelTatukGISPlugin(this);
    pelGIS->setObjectName(QStringLiteral("pelGIS"));
    for (const TpelTatukGISPlugin::ButtonSpec& spec : TpelTatukGISPlugin::ButtonTable()) {
        if (!WiredInWindow(spec))
            continue;
        // Each table entry the window allows gets an action on the toolbar. That action is then
        // assigned to the component's own member through the entry's member pointer.
        auto* button = new QAction(QString::fromLatin1(spec.caption), dx_barSpatialToolbar);
        button->setObjectName(ButtonName(spec));
        dx_barSpatialToolbar->addAction(button);
        // The window keeps the part buttons hidden.
        if (spec.button == &TpelTatukGISPlugin::btnEditPartAdd || spec.button == &TpelTatukGISPlugin::btnEditPartDel)
            button->setVisible(false);
        pelGIS->*spec.button = button;
    }
    return gisMap;
}

void TfrmMain::LoadMapComponent()
{
    // The settings the window keeps for its component.
    pelGIS->UseConfig = true;
    // Settings and widget pointers are all assigned before Loaded, which is called last.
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
    // The list is cleared before being filled again, so names no longer returned lose their
    // protection.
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
    // The hint field changes only when the ribbon's editor is a combo box.
    if (auto* field = qobject_cast<QComboBox*>(FRibbon->editor(QStringLiteral("cx_cmbHintField"))))
        pelGIS->HintField = field->currentText();
    pelGIS->ControlRefresh();
}

// ------------------------------------------------------------------ wheel

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Only wheel events on widgets inside this window are routed to the map. All other events go
    // the usual way.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::FormMouseWheel(QWheelEvent* event)
{
    // Returning false lets the wheel reach the control under the mouse when the map is absent or
    // empty.
    if (!gisMap || gisMap->isEmpty())
        return false;
    const QPoint mousePos = event->globalPosition().toPoint();
    if (!MapMouseInside(gisMap, mousePos))
        return false;
    const int delta = event->angleDelta().y();
    // A purely horizontal turn has a y delta of 0 and is passed on.
    if (delta == 0)
        return false;
    // Turned towards the user (down) comes closer, away goes farther, about
    // the mouse point.
    gisMap->zoomBy(delta < 0 ? kWheelCloser : kWheelFarther, gisMap->mapFromGlobal(mousePos));
    // Returning true consumes the turn, so no other control also scrolls.
    return true;
}

// ------------------------------------------------------------------ chart

void TfrmMain::ChartSeriesCreate()
{
    // Calling this again replaces, and so frees, the earlier series and bands.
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
    // The low and top bands share one colour each for exceed and for warning.
    FLowExceed->colour = exceed;
    FTopExceed->colour = exceed;
    FLowWarning->colour = warning;
    FTopWarning->colour = warning;
    FMidComply->colour = comply;
}
