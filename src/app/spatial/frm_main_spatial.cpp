// The Spatial tab's commands and the map's own events: the map's coordinate
// system, the view switches and hints, the attribute search, the coordinate
// converter of text files, the clipboard, printing, the vector layer export,
// the legend's field lists and menu, and the map's click and double-click.
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "app/spatial/calc/coord_converter.h"
#include "app/spatial/cs_picker.h"
#include "app/spatial/frm_export.h"
#include "app/printing/frm_print.h"
#include "app/spatial/layer_properties.h"
#include "database/dm_main.h"
#include "map/map_controls.h"
#include "map/map_component.h"
#include "platform/archive/zip_archive.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "map/map_status_bar.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/file_picker.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTreeView>

#include <stdexcept>

namespace {

using platform::MessageIcon;

// A Qt file-dialog filter: entries are separated by ";;", and each entry is a caption followed by
// its glob patterns. The extension of the chosen path is checked afterwards by gis::WriterForPath.
const QString kExportFilter = QStringLiteral(
    "ArcView Shape File (*.shp);;AutoCAD (*.dxf);;Google Earth (*.kml);;GPS Exchange Format (*.gpx);;"
    "Comma Separated Points (*.csv);;OGR Warpper for Vector Format (*.gpkg *.geojson)");

// Passes the map's clicks and double-clicks and the legend's mouse presses
// to the window; the controls still get every event.
class MapEvents : public QObject {
public:
    // The filter is parented to the window, so it is deleted with the window. Only the map is kept
    // as a field: the filter watches exactly two objects, so anything that is not the map is the
    // legend.
    MapEvents(TfrmMain* window, QWidget* map, QWidget* legend) : QObject(window), window_(window), map_(map)
    {
        // Both filters are installed at construction. The legend passed in is its viewport,
        // because a scroll area's mouse presses arrive there and not at the view itself.
        map->installEventFilter(this);
        legend->installEventFilter(this);
    }

    // A left release counts as a click only if it lands inside the map's rectangle. A drag that
    // starts on the map and ends outside it therefore runs no click.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only mouse events are cast, and only once their type is known.
        const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
        // Double-clicks and clicks on the map go through RunCommand. Legend presses below are
        // handed over directly.
        if (watched == map_) {
            if (event->type() == QEvent::MouseButtonDblClick)
                window_->RunCommand([this] { window_->gisMapDblClick(); });
            else if (event->type() == QEvent::MouseButtonRelease && mouse()->button() == Qt::LeftButton &&
                     map_->rect().contains(mouse()->position().toPoint()))
                window_->RunCommand([this] { window_->gisMapClick(); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            // This passes the button as well as the global position, so gisLegendMouseDown can
            // drop anything but the right button and place its menu in screen coordinates.
            window_->gisLegendMouseDown(mouse()->button(), mouse()->globalPosition().toPoint());
        }
        return false;
    }

private:
    // This is the window whose handlers are called; it is also the filter's QObject parent.
    TfrmMain* window_;
    // Compared by address with the watched object to tell the map from the legend.
    QWidget* map_;
};

// The node when it is still in the tree (a shape's tag is never trusted alone).
tree::Node* FindNode(const std::vector<std::unique_ptr<tree::Node>>& nodes, const void* tag)
{
    // Depth-first, parent before children, comparing node addresses with the tag. The tag is only
    // compared and never dereferenced, so a tag left behind by a deleted node just yields nullptr.
    for (const auto& node : nodes) {
        if (node.get() == tag)
            return node.get();
        // Searches each node's subtree before moving to its next sibling, so the first match in
        // that order wins.
        if (tree::Node* found = FindNode(node->children, tag))
            return found;
    }
    return nullptr;
}

// The text lines of a file; a final line break ends the last line, it adds none.
QStringList FileLines(const QString& path)
{
    // Rejects missing paths and directories up front, giving a message that names the path.
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("%1 is not a readable file").arg(path).toStdString());
    QFile file(path);
    // An open failure is reported with QFile's own error text.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // The whole file is read at once and decoded as UTF-8. A read failure is caught by the error
    // check that follows.
    QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    // Example: "a\r\nb\r\n" becomes "a\nb\n", then "a\nb" after the chop, then ["a", "b"]. A lone
    // '\r' is left in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty string would give one empty line, so an empty or single-break file yields
    // no lines instead.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

void TfrmMain::SpatialCreate()
{
    // Every modal dialog in these handlers (layer properties, print, export) is shown through
    // ShowModal and returns the dialog's result code.
    ShowModal = [](QDialog& dialog) { return dialog.exec(); };
    // The print form takes the legend and the scale bar here; the viewer is given to it each time
    // printing starts.
    frmPrint = new TfrmPrint(FContext.programFolder, *FContext.dialogs, this);
    frmPrint->setObjectName(QStringLiteral("frmPrint"));
    frmPrint->gisLegend = gisLegend;
    frmPrint->gisScale = gisScale;
    // The export form works from the main map, whose layers fill its list.
    frmExport = new TfrmExport(gisMap, *FContext.dialogs, this);
    frmExport->setObjectName(QStringLiteral("frmExport"));

    // The converter's input picker browses through the window's dialogs.
    if (auto* input = qobject_cast<ribbon::FilePicker*>(FRibbon->editor(QStringLiteral("cx_cmbConverterInputFile"))))
        input->setChooser([this](const QString&) {
            // The picker's current text is ignored; the browse always starts from the window's own
            // open-file dialog.
            return FContext.dialogs->openFileName(QStringLiteral("Input"),
                                                  QStringLiteral("Text files (*.txt *.csv);;All files (*)"));
        });

    // The layer commands it inserts are the actions BuildMapArea gave to pelGIS. Any that is still
    // null is skipped.
    LegendMenuFill();

    // Created once; it owns no widgets and is parented to the window.
    new MapEvents(this, gisMap, gisLegend->viewport());
    // Each selection change refills the result list through pelGISSelectEvent.
    pelGIS->SetOnSelectEvent([this](QObject*) { RunCommand([this] { pelGISSelectEvent(); }); });
    // The field lists follow the current layer however it changes.
    connect(gisLegend, &gismap::Legend::currentLayerChanged, this,
            [this] { RunCommand([this] { gisLegendClick(); }); });
    // The layer travels with the signal, and gisLegendShowDialog checks that it is still on the
    // map before using it.
    connect(gisLegend, &gismap::Legend::propertiesRequested, this,
            [this](gis::Layer* layer) { RunCommand([this, layer] { gisLegendShowDialog(layer); }); });
    // Resetting FSelectLayer first defeats gisLegendClick's same-layer check, so new fields of the
    // same layer are listed.
    connect(gisLegend, &gismap::Legend::currentFieldsChanged, this, [this] {
        RunCommand([this] {
            FSelectLayer.reset();
            gisLegendClick();
        });
    });
    // A layer that goes is never compared again (another may take its address).
    connect(gisMap, &gis::Viewer::layerRemoved, this, [this](gis::Layer* layer) {
        // FSelectLayer being empty means no layer is recorded. Holding nullptr means "no current
        // layer" was recorded.
        if (FSelectLayer && *FSelectLayer == layer)
            FSelectLayer.reset();
    });
}

// ------------------------------------------------------------------ system, view, hints

void TfrmMain::dx_btnSystemCoordClick()
{
    // Starts from the map's present system; nullopt means the dialog was cancelled, and the map is
    // left untouched.
    const std::optional<gis::CoordinateSystem> chosen = PickCoordinateSystem(*FContext.dialogs, gisMap->cs());
    if (!chosen)
        return;
    // The map is locked while its system changes and the view zooms to the full extent. It is
    // unlocked after success or a caught failure.
    gisMap->lock();
    try {
        gisMap->setCs(*chosen);
        gisMap->fullExtent();
    } catch (const std::exception&) {
        // If setting the system or zooming throws, the map falls back to a default-constructed
        // system and the error is dropped.
        gisMap->setCs({});
    }
    gisMap->unlock();
}

// The ribbon toggle's value is the requested mode. The component decides the mode it actually ends
// in.
void TfrmMain::dx_barView2D3DClick()
{
    // The 3D view hides the attributes panel and the docks around it lose
    // their sizes: the page's dock layout is kept and put back in 2D.
    auto* page = qobject_cast<QMainWindow*>(cx_tshSpatial);
    // Saved only while still in 2D, so a 3D layout never overwrites the 2D one.
    if (page && !gisMap->view3D())
        FSpatialDocks = page->saveState();
    if (FRibbon->value(QStringLiteral("dx_barView2D3D")).toBool())
        pelGIS->View3DClick();
    else
        pelGIS->View2DClick();
    // Restored only when the view is back in 2D and a layout was saved earlier.
    if (page && !gisMap->view3D() && !FSpatialDocks.isEmpty())
        page->restoreState(FSpatialDocks);
    // The component may stay in (or return to) 2D, e.g. on an empty map.
    const bool in3D = gisMap->view3D();
    // The attributes dock holds the 3D control meanwhile, and says so.
    if (auto* dock = page ? page->findChild<QDockWidget*>(QStringLiteral("Attributes")) : nullptr)
        dock->setWindowTitle(in3D ? QStringLiteral("3D View") : QStringLiteral("Attributes"));
    // Resyncs the toggle to the actual mode, writing it only when it differs.
    if (FRibbon->value(QStringLiteral("dx_barView2D3D")).toBool() != in3D)
        FRibbon->setValue(QStringLiteral("dx_barView2D3D"), in3D);
}

// Each view tick sets one pelGIS flag and calls ControlRefresh to apply it. MapControlRefresh sets
// all four at once.
void TfrmMain::cx_cbxViewArrowChange()
{
    pelGIS->ShowArrow = FRibbon->value(QStringLiteral("cx_cbxViewArrow")).toBool();
    pelGIS->ControlRefresh();
}

// Like the arrow tick, but for the minimap.
void TfrmMain::cx_cbxViewMinimapChange()
{
    pelGIS->ShowMini = FRibbon->value(QStringLiteral("cx_cbxViewMinimap")).toBool();
    pelGIS->ControlRefresh();
}

// Like the arrow tick, but for the scale bar.
void TfrmMain::cx_cbxViewScaleChange()
{
    pelGIS->ShowScale = FRibbon->value(QStringLiteral("cx_cbxViewScale")).toBool();
    pelGIS->ControlRefresh();
}

// Also copies the hint field; if the combo editor is missing, HintField keeps its previous value.
void TfrmMain::cx_cbxHintsShowChange()
{
    pelGIS->HintActive = FRibbon->value(QStringLiteral("cx_cbxHintsShow")).toBool();
    if (auto* field = qobject_cast<QComboBox*>(FRibbon->editor(QStringLiteral("cx_cmbHintField"))))
        pelGIS->HintField = field->currentText();
    pelGIS->ControlRefresh();
}

// ------------------------------------------------------------------ search and field lists

void TfrmMain::dx_btnSearchFindClick()
{
    // Uses the combo's visible text when the editor is a combo, otherwise the ribbon's stored
    // value, as for the plain value edit.
    auto text = [this](const char* key) {
        auto* combo = qobject_cast<QComboBox*>(FRibbon->editor(QString::fromLatin1(key)));
        return combo ? combo->currentText() : FRibbon->value(QString::fromLatin1(key)).toString();
    };
    // The search runs on the current layer, found by name, with the chosen field, operator and
    // value. The last two flags limit it to the extent and zoom to the results.
    pelGIS->LayerSearch(pelGIS->LayerGetName(pelGIS->LayerGetCurrent()), text("cx_cmbSearchField"),
                        text("cx_cmbSearchOperator"), text("cx_edtSearchValue"),
                        FRibbon->value(QStringLiteral("cx_cbxSearchExtent")).toBool(),
                        FRibbon->value(QStringLiteral("cx_cbxSearchZoom")).toBool());
}

void TfrmMain::MapFieldComboFill(const QString& comboKey)
{
    // An unknown key or a non-combo editor leaves everything unchanged.
    auto* combo = qobject_cast<QComboBox*>(FRibbon->editor(comboKey));
    if (!combo)
        return;
    // Signals are blocked so clearing and refilling fire no change handlers; callers push the new
    // value themselves.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // A raster layer or no current layer leaves the list empty.
    const gis::Layer* layer = gisLegend->currentLayer();
    if (const gis::LayerVector* vector = layer ? layer->asVector() : nullptr)
        for (const gis::FieldInfo& field : vector->fields())
            combo->addItem(QString::fromStdString(field.name));
    // Example: a layer with fields NAME and DEPTH selects NAME at index 0; an empty list gets -1,
    // meaning no selection.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void TfrmMain::gisLegendClick()
{
    // The current layer may be null, and that null is recorded like any layer.
    const gis::Layer* current = gisLegend->currentLayer();
    // Repeated clicks on the same layer refill nothing. currentFieldsChanged and layerRemoved
    // reset FSelectLayer to force a refill.
    if (FSelectLayer && *FSelectLayer == current)
        return;
    FSelectLayer = current;
    // The hint combo's signals are blocked while it fills, so nothing else would hand the new
    // field to pelGIS.
    MapFieldComboFill(QStringLiteral("cx_cmbHintField"));
    // The hint list's new value takes effect at once.
    cx_cbxHintsShowChange();
    MapFieldComboFill(QStringLiteral("cx_cmbSearchField"));
}

void TfrmMain::gisLegendMouseDown(Qt::MouseButton button, const QPoint& globalPosition)
{
    // Only the right button opens the legend menu; other presses still reach the legend.
    if (button != Qt::RightButton)
        return;
    // popup() does not block; a missing menu is ignored.
    if (QMenu* menu = FRibbon->popup(QStringLiteral("dx_popLegend")))
        menu->popup(globalPosition);
}

void TfrmMain::LegendMenuFill()
{
    // Each piece is optional. Without the menu, the properties action or the export action,
    // nothing is added.
    QMenu* menu = FRibbon->popup(QStringLiteral("dx_popLegend"));
    QAction* properties = FRibbon->action(QStringLiteral("dx_btnLayerProperties"));
    QAction* exportLayer = FRibbon->action(QStringLiteral("dx_btnLayerExport"));
    // Export is the anchor: layer commands go before it, the minimap commands after everything.
    if (!menu || !properties || !exportLayer)
        return;
    // The map's own layer commands first (the same actions as its toolbar),
    // the layer's properties and "Remove" last among them; then the export;
    // then the minimap commands.
    for (QAction* layerCommand : {pelGIS->btnLayerAdd.data(), pelGIS->btnEditNew.data(), pelGIS->btnLayerClear.data(),
                                  properties})
        if (layerCommand)
            menu->insertAction(exportLayer, layerCommand);
    // Resulting order: Add, New, Clear, Properties, Remove, a separator, the export action and
    // whatever follows it, a separator, Mini Add, Mini Remove.
    if (QAction* toolbarRemove = pelGIS->btnLayerRemove) {
        // A separate action with its own caption, owned by the menu, stands in for the toolbar's
        // Remove.
        auto* remove = new QAction(QStringLiteral("Remove"), menu);
        remove->setObjectName(QStringLiteral("dx_btnLegendLayerRemove"));
        remove->setEnabled(toolbarRemove->isEnabled());
        // Keeps its enabled state in step with the toolbar action. The connection ends when the
        // menu's action is deleted.
        connect(toolbarRemove, &QAction::changed, remove, [remove, toolbarRemove] {
            remove->setEnabled(toolbarRemove->isEnabled());
        });
        // Triggering the menu entry triggers the toolbar action, so both run the same handler.
        connect(remove, &QAction::triggered, toolbarRemove, &QAction::trigger);
        menu->insertAction(exportLayer, remove);
    }
    // The separator goes between the layer commands and the export action.
    menu->insertSeparator(exportLayer);
    // This closing separator comes before the minimap commands appended next.
    menu->addSeparator();
    for (QAction* minimap : {pelGIS->btnMiniAdd.data(), pelGIS->btnMiniRemove.data()})
        if (minimap)
            menu->addAction(minimap);
}

void TfrmMain::dx_btnLayerPropertiesClick()
{
    // Works on whatever layer the legend has current, which may be none.
    gisLegendShowDialog(gisLegend->currentLayer());
}

void TfrmMain::gisLegendShowDialog(gis::Layer* layer)
{
    // The sites' and boreholes' symbols change only through their own commands.
    if (!layer || gisMap->layerIndex(layer) < 0 || layer->name() == "[DATA]" || layer->name() == "[BOREHOLE]")
        return;
    // The dialog lives on the stack and reads the layer; changes reach the layer only through
    // applyTo after acceptance.
    TfrmLayerProperties dialog(*layer, this);
    const int result = ShowModal(dialog);
    // The dialog's commands may have run meanwhile: the layer must still be there.
    if (gisMap->layerIndex(layer) < 0)
        return;
    // Only an accepted dialog changes the layer; a cancel still updates the status panel below.
    if (result == QDialog::Accepted) {
        // The look is applied first, then the map redraws and the legend refreshes, so both show
        // the new symbols.
        dialog.look().applyTo(*layer);
        gisMap->updateMap();
        gisLegend->refresh();
        // Kept beside the layer's file too; the project's twin keeps it in any case.
        try {
            // A failed write only warns: the new look stays on the map.
            gis::WriteLayerConfig(*layer);
        } catch (const std::exception& e) {
            FContext.dialogs->showMessage(MessageIcon::Warning,
                                          QStringLiteral("The layer's configuration could not be written\r") +
                                              QString::fromUtf8(e.what()));
        }
    }
    // Status panel 3 shows the layer's coordinate system name after either outcome.
    gismap::SetStatusPanelText(dx_stbMap, 3, QString::fromStdString(layer->cs().name()));
}

// ------------------------------------------------------------------ map events

void TfrmMain::gisMapClick()
{
    const gis::Layer* current = gisLegend->currentLayer();
    // Only vector layers have shapes to match; anything else ends here.
    const gis::LayerVector* layer = current ? current->asVector() : nullptr;
    if (!layer)
        return;
    for (int i = 0; i < layer->shapeCount(); ++i) {
        const gis::Shape& shape = layer->shapeAt(i);
        // Shapes that are unselected or carry no tag are skipped.
        if (!shape.isSelected() || !shape.tag())
            continue;
        // The tag is resolved against the live tree; a node that is gone skips the shape.
        tree::Node* node = FindNode(FTree->topLevel(), shape.tag());
        if (!node)
            continue;
        const QModelIndex index = FTree->indexFromNode(node);
        // Only the first matching shape is used. ClearAndSelect leaves that node alone selected
        // before the node-click handler runs as if it had been clicked.
        vstTree->setCurrentIndex(index);
        vstTree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        vstTreeNodeClick();
        return;
    }
}

void TfrmMain::gisMapDblClick()
{
    // The busy cursor and the redraw guard cover every return path below.
    BusyCursor busy(*this);
    struct Redraw {
        gis::Viewer* map;
        // The destructor redraws the map on any exit, the early returns included.
        ~Redraw() { map->updateMap(); }
    } redraw{gisMap};
    // Looked up by folded name: a scan of the list for every site would take
    // seconds with thousands selected.
    QSet<QString> selected;
    // Folding makes "Site-A" and "site-a" match. The set is built before the layer check, whatever
    // layer is current.
    for (const QString& name : pelGIS->SelectGetList())
        selected.insert(name.toCaseFolded());
    const QString data = QStringLiteral("[DATA]");
    // Nothing toggles unless [DATA] is the current layer.
    if (pelGIS->LayerGetName(pelGIS->LayerGetCurrent()) != data)
        return;
    // The flag flips before the table check, so it changes even when the site table is closed.
    FHideUnselectedData = !FHideUnselectedData;
    if (!FContext.dm || !FContext.dm->tblSiteInfo.active())
        return;
    db::Table& sites = FContext.dm->tblSiteInfo;
    const int layer = pelGIS->LayerGetIndex(data);
    const QString key = QStringLiteral("SiteName");
    // Walks from the first record; the record count is read once before the loop.
    sites.first();
    for (int row = 0, rows = sites.recordCount(); row < rows; ++row, sites.next()) {
        const QString name = sites.asString(key);
        // The first record with an empty name ends the walk.
        if (name.isEmpty())
            break;
        // Example: selection {"b1"} with sites B1 and B2 shows B1 and hides B2. When hiding with
        // an empty selection, visibility is left as it was.
        if (!FHideUnselectedData)
            pelGIS->FeatureSetVisible(layer, key, name, true);
        else if (!selected.isEmpty())
            pelGIS->FeatureSetVisible(layer, key, name, selected.contains(name.toCaseFolded()));
    }
}

void TfrmMain::pelGISSelectEvent()
{
    // The list is replaced with the component's selection names each time.
    lbxResult->clear();
    lbxResult->addItems(pelGIS->SelectGetList());
    lbxResult->update();
}

// ------------------------------------------------------------------ coordinate converter

void TfrmMain::dx_btnConverterInputSystemClick()
{
    // A cancel keeps the previous input system.
    if (const std::optional<gis::CoordinateSystem> chosen = PickCoordinateSystem(*FContext.dialogs, FSourceCS))
        FSourceCS = *chosen;
}

void TfrmMain::dx_btnConverterOutputSystemClick()
{
    // Likewise for the output system.
    if (const std::optional<gis::CoordinateSystem> chosen = PickCoordinateSystem(*FContext.dialogs, FTargetCS))
        FTargetCS = *chosen;
}

void TfrmMain::cx_cmbConverterInputFilePropertiesCloseUp()
{
    // The ribbon value is the chosen path; an empty one stops with a message.
    const QString input = FRibbon->value(QStringLiteral("cx_cmbConverterInputFile")).toString();
    if (input.isEmpty()) {
        FContext.dialogs->showMessage(MessageIcon::Information, QStringLiteral("No input file is specified..."));
        return;
    }
    BusyCursor busy(*this);
    // Switches to the log tab and clears both logs before loading, so a failed read leaves them
    // empty.
    cx_pctMain->setCurrentWidget(cx_tshLog);
    memLogSec->clear();
    memLogPri->clear();
    try {
        // The lines are joined with '\n', so CRLF endings and a final line break do not reach the
        // memo.
        memLogPri->setPlainText(FileLines(input).join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        FContext.dialogs->showMessage(MessageIcon::Error,
                                      QStringLiteral("File format is incorrect...\r") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::dx_btnConverterConversionClick()
{
    // This is the output base name; the input's extension is added to it below.
    const QString output = FRibbon->value(QStringLiteral("cx_edtConverterOutputFile")).toString();
    if (output.isEmpty()) {
        FContext.dialogs->showMessage(MessageIcon::Information, QStringLiteral("No output file is specified..."));
        return;
    }
    // Only the list's own entries are formats: any other text would make every point (0, 0).
    const auto* formatList = qobject_cast<QComboBox*>(FRibbon->editor(QStringLiteral("dx_cmbConverterFileFormat")));
    // A missing combo gives empty text, which is never a format.
    const QString formatText = formatList ? formatList->currentText() : QString();
    const std::optional<int> format = ConverterFormatIndex(formatText.toStdString());
    if (!format) {
        FContext.dialogs->showMessage(MessageIcon::Error,
                                      QStringLiteral("Unknown file format \"%1\"...").arg(formatText));
        return;
    }
    // A conversion needs both systems.
    if (FSourceCS.isUnknown() || FTargetCS.isUnknown()) {
        // When both systems are missing, the input system is named first.
        FContext.dialogs->showMessage(MessageIcon::Information,
                                      FSourceCS.isUnknown() ? QStringLiteral("No input system is specified...")
                                                            : QStringLiteral("No output system is specified..."));
        return;
    }
    const QString input = FRibbon->value(QStringLiteral("cx_cmbConverterInputFile")).toString();
    const QString suffix = QFileInfo(input).suffix();
    // Example: input "pts.csv" and output "C:/out/res" give "C:/out/res.csv"; an input with no
    // suffix leaves the output name as typed.
    const QString target = suffix.isEmpty() ? output : output + QLatin1Char('.') + suffix;
    // The converted points never replace the file they were read from.
    if (!input.isEmpty() && QFileInfo(target).absoluteFilePath() == QFileInfo(input).absoluteFilePath()) {
        FContext.dialogs->showMessage(MessageIcon::Error,
                                      QStringLiteral("The output file is the input file: %1").arg(target));
        return;
    }
    // Asks before overwriting an existing file; false stops the conversion.
    if (!platform::MayReplace(*FContext.dialogs, target))
        return;

    BusyCursor busy(*this);
    memLogSec->clear();
    // Lines as a memo counts them: a final line break adds no empty line.
    QString text = memLogPri->toPlainText();
    // The conversion reads the memo, not the file, so edits made in the memo are converted.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty()) {
        FContext.dialogs->showMessage(MessageIcon::Information, QStringLiteral("The input file is empty..."));
        return;
    }
    std::vector<std::string> lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    // One transform, built from the two chosen systems, serves every point.
    const gis::CoordinateTransform transform(FSourceCS, FTargetCS);
    std::vector<std::string> converted;
    // ConvertLines is given the format, a point mapper, a sink for each converted line (kept and
    // echoed to the second log) and an error callback.
    ConvertLines(
        lines, *format,
        [&transform](ConverterPoint p) {
            const gis::Point q = transform.apply(gis::Point{p.x, p.y});
            return ConverterPoint{q.x, q.y};
        },
        [this, &converted](const std::string& line) {
            converted.push_back(line);
            memLogSec->appendPlainText(QString::fromStdString(line));
        },
        [this](std::size_t) {
            // The reported index is ignored; the same message is shown for any line it reports.
            FContext.dialogs->showMessage(MessageIcon::Information, QStringLiteral("File format is incorrect..."));
        });

    // Written under a temporary name and renamed when complete.
    QByteArray bytes;
    // Every line, the last included, ends with '\n'.
    for (const std::string& line : converted)
        bytes.append(line.data(), static_cast<qsizetype>(line.size())).append('\n');
    // The file holds whatever lines ConvertLines produced, even after an error was reported.
    archive::WriteFileWhole(target, bytes);
}

// ------------------------------------------------------------------ clipboard, printer, export

void TfrmMain::dx_btnExportClipboardClick()
{
    // Copies the main map's current view.
    gisMap->copyToClipboard();
}

void TfrmMain::dx_btnExportPrinterClick()
{
    // Both previews are pointed at the map each time, then the full preview is built before the
    // form shows.
    frmPrint->gisPrintPreview->setViewer(gisMap);
    frmPrint->gisPrintPreviewSimple->setViewer(gisMap);
    frmPrint->gisPrintPreview->preview();
    ShowModal(*frmPrint);
}

void TfrmMain::dx_btnLayerExportClick()
{
    // Any result but the form's OK ends the export.
    if (ShowModal(*frmExport) != TfrmExport::kResultOK)
        return;
    const QString layerName = frmExport->cmbLayersList->currentText();
    // An empty name skips the lookup; a raster layer fails the vector check below.
    const gis::Layer* found = layerName.isEmpty() ? nullptr : gisMap->layer(layerName.toStdString());
    const gis::LayerVector* source = found ? found->asVector() : nullptr;
    if (!source) {
        FContext.dialogs->showMessage(MessageIcon::Information, QStringLiteral("There is no vector layer to export..."));
        return;
    }

    const QString path =
        platform::AskSaveFileName(*FContext.dialogs, QStringLiteral("Export vector layer..."), kExportFilter);
    if (path.isEmpty())
        return;
    // An extension with no writer is rejected before any options are built.
    if (gis::WriterForPath(path.toStdString()).empty()) {
        FContext.dialogs->showMessage(MessageIcon::Warning, QStringLiteral("Unrecognized file extension!"));
        return;
    }

    gis::ExportOptions options;
    // Index 0 exports the whole world, 1 the visible extent, and 2 the visible extent clipped to
    // it.
    switch (frmExport->ExtentIndex()) {
    case 0:
        options.extent = gis::Extent::WholeWorld();
        break;
    case 1:
    case 2:
        // The visible extent, in the source layer's own system.
        options.extent = gis::CoordinateTransform(gisMap->cs(), source->cs()).apply(gisMap->visibleExtent());
        options.clip = frmExport->ExtentIndex() == 2;
        break;
    default:
        FContext.dialogs->showMessage(MessageIcon::Error, QStringLiteral("Untested case"));
        return;
    }
    static const gis::ShapeType kShapeTypes[] = {gis::ShapeType::Unknown, gis::ShapeType::Arc,
                                                 gis::ShapeType::Polygon, gis::ShapeType::Point,
                                                 gis::ShapeType::MultiPoint};
    const int shapeChoice = frmExport->cmbShapeType->currentIndex();
    // Example: index 2 gives Polygon; -1 or any index past 4 gives Unknown.
    options.shapeType = shapeChoice >= 0 && shapeChoice < 5 ? kShapeTypes[shapeChoice] : gis::ShapeType::Unknown;
    options.query = frmExport->edtQuery->text().toStdString();
    // The target system is the one held by the export form.
    options.target = frmExport->FCS;
    // Writes the source layer to the chosen path with the extent, shape type, query and target
    // system set above.
    gis::SaveLayer(*source, path.toStdString(), options);
}
