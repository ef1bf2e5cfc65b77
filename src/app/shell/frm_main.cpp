#include "app/shell/frm_main.h"

#include "app/shell/background_run.h"
#include "app/shell/calc/ordered_work.h"
#include "app/monitoring/data_page.h"
#include "app/shell/hint_timing.h"
#include "app/shell/ribbon_table.h"
#include "database/dm_main.h"
#include "map/control_3d.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "map/open_dialog.h"
#include "map/map_component.h"
#include "platform/widgets/elided_label.h"
#include "platform/widgets/toolbar_fit.h"
#include "platform/chart/chart_view.h"
#include "platform/chart/piper_view.h"
#include "platform/chart/series.h"
#include "platform/dialogs/dialogs.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTableView>
#include <QToolButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace {

// Courier New at 8 points where it is installed, else its metric twin, else
// the system's fixed-width font at 8 points.
QFont LogFont()
{
    for (const char* family : {"Courier New", "Liberation Mono", "DejaVu Sans Mono"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family), 8);
            font.setStyleHint(QFont::Monospace);
            return font;
        }
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    return font;
}

void LogPaneStyle(QPlainTextEdit& pane, const QColor& background, const QColor& text)
{
    pane.setFont(LogFont());
    QPalette palette = pane.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    pane.setPalette(palette);
    // Long lines (paths, report rows) wrap at the pane's width, inside a word
    // when they must, so every line can be read without scrolling sideways.
    pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pane.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}


const QString kMenuIni = QStringLiteral("Menu.ini");
const QString kPropsIni = QStringLiteral("Props.ini");
const QString kRegistryPath = QStringLiteral("Software\\Karvelin");
const QString kTerminate = QStringLiteral("Application wil terminate shortly...");

QString demangled(const std::type_info* type)
{
    if (!type)
        return QStringLiteral("Exception");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type->name());
}

} // namespace

TfrmMain::TfrmMain(AppContext context, QWidget* parent)
    : QMainWindow(parent), FContext(std::move(context)),
      FSettings(FContext.programFolder, FContext.userSettingsFolder)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Karvelin"));
    setMinimumSize(1024, 720);

    pelMRU = new TpelDevExpressMRU(this);
    BuildRibbon();
    BuildPages();
    BuildDocks();
    BuildStatusBar();
    SelectionListConnect();
    LoadMapComponent();
    SpatialCreate();
    pelMRU->SetParentMenuItem(FRibbon->extraPane());
    connect(FRibbon->extraPane(), &ribbon::ExtraPane::itemClicked, this, &TfrmMain::OnRecentItemClicked);

    // The stores restore before the creation handler runs.
    FOptions = std::make_unique<OptionStore>(*FRibbon, FSettings, kPropsIni);
    FOptions->Restore();
    RestoreLayout();
    connect(FRibbon, &ribbon::Ribbon::valueChanged, this, [this](const QString& key) {
        const ribbon::ItemSpec* spec = FRibbon->item(key);
        if (spec && spec->stored && !FOptions->Restoring())
            FOptions->Save();
    });
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Closing the widget below hides it and moves the focus, which can make
    // a child report (an inspector value still being typed is committed):
    // nothing of this window may run once its own part is gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // FormDestroy: the reusable series and bands go first, then the option
    // values, the layout and the recent files are written.
    for (auto* series : {FLineSeries.get(), FFitSeries.get()})
        if (series)
            series->clear();
    if (FBarSeries)
        FBarSeries->clear();
    FLineSeries.reset();
    FFitSeries.reset();
    FBarSeries.reset();
    for (auto* band : {&FLowExceed, &FLowWarning, &FMidComply, &FTopExceed, &FTopWarning})
        band->reset();
    FOptions->Save();
    SaveLayout();
    delete pelMRU;
    pelMRU = nullptr;
}

// ------------------------------------------------------------------ building

void TfrmMain::BuildRibbon()
{
    FRibbon = new ribbon::Ribbon(this);
    std::vector<ribbon::Ribbon::Entry> entries;
    for (const RibbonRow& row : RibbonTable()) {
        std::function<void()> handler;
        if (row.handler) {
            auto member = row.handler;
            handler = [this, member] {
                // A ribbon button takes no focus: a value still being typed is written first.
                if (!FRun)
                    nxtInspector->commitPending();
                RunCommand([this, member] { (this->*member)(); });
            };
        }
        entries.push_back({row.spec, handler});
    }
    FRibbon->build(entries);
    if (auto* threads = qobject_cast<QSpinBox*>(FRibbon->editor(QStringLiteral("cx_sedConfigThreads"))))
        threads->setSpecialValueText(QStringLiteral("All cores"));
    setMenuWidget(FRibbon);
}

namespace {
// A page toolbar's text buttons are as wide as their text and a little
// margin, and the bar has no grip (it is not movable off its page): at the
// window's least width every button of the Log page shows, none behind the
// overflow arrow, and the bar still asks for no width of its own, so the
// docks keep theirs.
QToolBar* FitPageToolbar(QToolBar* bar)
{
    if (!bar)
        return bar;
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    platform::FitButtonsToText(*bar);
    return bar;
}
} // namespace

QWidget* TfrmMain::BuildSpatialPage()
{
    // The map page holds its own docks, so it is a window of its own.
    auto* page = new QMainWindow;
    page->setObjectName(QStringLiteral("cx_tshSpatial"));
    page->setWindowFlags(Qt::Widget);
    page->setCentralWidget(BuildMapArea(page));

    dx_stbMap = new QStatusBar(page);
    dx_stbMap->setObjectName(QStringLiteral("dx_stbMap"));
    dx_stbMap->setSizeGripEnabled(false);
    gismap::BuildMapStatusBar(dx_stbMap);
    page->setStatusBar(dx_stbMap);

    auto dock = [page](const QString& caption, QWidget* content, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(caption, page);
        d->setObjectName(caption);
        d->setWidget(content);
        page->addDockWidget(area, d);
        return d;
    };
    gisLegend = new gismap::Legend(page);
    gisLegend->setObjectName(QStringLiteral("gisLegend"));
    gisAttributes = new gismap::AttributesPanel(page);
    gisAttributes->setObjectName(QStringLiteral("gisAttributes"));
    auto* legend = dock(QStringLiteral("Legend"), gisLegend, Qt::RightDockWidgetArea);
    // The panel sits in a holder with the 3D control, which 3D shows in the
    // panel's place; a dock whose own content is hidden would narrow the
    // whole dock column to its caption.
    gis3D = new gismap::Control3D(page);
    gis3D->setObjectName(QStringLiteral("gis3D"));
    gis3D->hide();
    auto* attributesHolder = new QWidget(page);
    auto* attributesLayout = new QVBoxLayout(attributesHolder);
    attributesLayout->setContentsMargins(0, 0, 0, 0);
    attributesLayout->addWidget(gisAttributes);
    attributesLayout->addWidget(gis3D);
    auto* attributes = dock(QStringLiteral("Attributes"), attributesHolder, Qt::RightDockWidgetArea);
    auto* select = new QWidget(page);
    select->setObjectName(QStringLiteral("dx_pnlSelect"));
    auto* selectLayout = new QVBoxLayout(select);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    lbxResult = new QListWidget(select);
    lbxResult->setObjectName(QStringLiteral("lbxResult"));
    selectLayout->addWidget(lbxResult);
    auto* selection = dock(QStringLiteral("Selection"), select, Qt::RightDockWidgetArea);
    page->resizeDocks({legend, attributes, selection}, {200, 200, 200}, Qt::Vertical);
    page->resizeDocks({legend}, {240}, Qt::Horizontal);
    return page;
}

void TfrmMain::BuildPages()
{
    cx_pctMain = new QTabWidget(this);
    cx_pctMain->setObjectName(QStringLiteral("cx_pctMain"));
    cx_pctMain->setTabPosition(QTabWidget::South);

    cx_tshSpatial = BuildSpatialPage();

    cx_tshChart = new QWidget;
    cx_tshChart->setObjectName(QStringLiteral("cx_tshChart"));
    auto* chart = new QVBoxLayout(cx_tshChart);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->addWidget(FitPageToolbar(FRibbon->toolbar(QStringLiteral("Chart Toolbar"))));
    FChartStack = new QStackedWidget(cx_tshChart);
    Chart = new chart::ChartView(FChartStack);
    Chart->setObjectName(QStringLiteral("Chart"));
    Piper = new chart::PiperView(FChartStack);
    Piper->setObjectName(QStringLiteral("Piper"));
    FChartStack->addWidget(Chart);
    FChartStack->addWidget(Piper);
    chart->addWidget(FChartStack, 1);
    connect(Chart, &chart::ChartView::doubleClicked, this, [this] { RunCommand([this] { ChartDblClick(); }); });
    connect(Piper, &chart::PiperView::doubleClicked, this, [this] { RunCommand([this] { ChartDblClick(); }); });

    FDataPage = new DataPage(FContext.dialogs);
    cx_tshData = FDataPage;
    connect(FDataPage, &DataPage::tableChosen, this,
            [this] { RunCommand([this] { cx_cmbDataPropertiesCloseUp(); }); });

    cx_tshLog = new QWidget;
    cx_tshLog->setObjectName(QStringLiteral("cx_tshLog"));
    auto* log = new QVBoxLayout(cx_tshLog);
    log->setContentsMargins(0, 0, 0, 0);
    log->addWidget(FitPageToolbar(FRibbon->toolbar(QStringLiteral("Log Toolbar"))));
    auto* split = new QSplitter(Qt::Horizontal, cx_tshLog);
    memLogPri = new QPlainTextEdit(split);
    memLogPri->setObjectName(QStringLiteral("memLogPri"));
    memLogPri->setReadOnly(true);
    memLogSec = new QPlainTextEdit(split);
    memLogSec->setObjectName(QStringLiteral("memLogSec"));
    // The primary log on light blue, the secondary in navy on white, both in
    // the monospace log font.
    LogPaneStyle(*memLogPri, QColor(211, 228, 246), QColor(0, 0, 0));
    LogPaneStyle(*memLogSec, QColor(255, 255, 255), QColor(0, 0, 128));
    log->addWidget(split, 1);

    cx_pctMain->addTab(cx_tshSpatial, QStringLiteral("Spatial"));
    cx_pctMain->addTab(cx_tshChart, QStringLiteral("Chart"));
    cx_pctMain->addTab(cx_tshData, QStringLiteral("Data"));
    cx_pctMain->addTab(cx_tshLog, QStringLiteral("Log"));
    setCentralWidget(cx_pctMain);
}

void TfrmMain::BuildDocks()
{
    FTree = new tree::ObjectTreeModel(this);
    vstTree = new QTreeView(this);
    vstTree->setObjectName(QStringLiteral("vstTree"));
    vstTree->setModel(FTree);
    vstTree->setHeaderHidden(true);
    vstTree->setSelectionMode(QAbstractItemView::SingleSelection);
    vstTree->setContextMenuPolicy(Qt::CustomContextMenu);

    nxtInspector = new platform::InspectorWidget(this);
    nxtInspector->setObjectName(QStringLiteral("nxtInspector"));
    TreeConnect();

    auto dock = [this](const QString& caption, QWidget* content) {
        auto* d = new QDockWidget(caption, this);
        d->setObjectName(caption);
        d->setWidget(content);
        addDockWidget(Qt::LeftDockWidgetArea, d);
        return d;
    };
    auto* treeDock = dock(QStringLiteral("Object Tree"), vstTree);
    auto* inspectorDock = dock(QStringLiteral("Object Inspector"), nxtInspector);
    splitDockWidget(treeDock, inspectorDock, Qt::Vertical);
    resizeDocks({treeDock, inspectorDock}, {300, 300}, Qt::Vertical);
    resizeDocks({treeDock}, {260}, Qt::Horizontal);
}

void TfrmMain::BuildStatusBar()
{
    dx_stbMain = statusBar();
    dx_stbMain->setObjectName(QStringLiteral("dx_stbMain"));
    const struct {
        const char* text;
        int width;
    } panels[] = {{"Project", 55}, {"None", 365}, {"Database", 70}, {"None", 365}};
    for (const auto& p : panels) {
        // A long project or database name is cut with "…" and shown whole as
        // the tooltip, and gives way to the message rather than hiding it.
        auto* label = new platform::ElidedLabel(dx_stbMain);
        label->setPreferredWidth(p.width);
        label->setWholeText(QString::fromLatin1(p.text));
        dx_stbMain->addWidget(label);
        FStatusPanels << label;
    }
    FStatusPanels[0]->setMinimumWidth(panels[0].width);
    FStatusPanels[2]->setMinimumWidth(panels[2].width);
    auto* progressBar = new QToolBar(dx_stbMain);
    cx_prbStatusProgress = new QProgressBar(progressBar);
    cx_prbStatusProgress->setObjectName(QStringLiteral("cx_prbStatusProgress"));
    cx_prbStatusProgress->setFormat(QStringLiteral("Progress"));
    cx_prbStatusProgress->setFixedWidth(150);
    cx_prbStatusProgress->setValue(0);
    progressBar->addWidget(cx_prbStatusProgress);
    dx_stbMain->addWidget(progressBar);
    auto* stop = new QToolButton(dx_stbMain);
    stop->setObjectName(QStringLiteral("cx_btnStatusStop"));
    stop->setText(QStringLiteral("Stop"));
    stop->setToolTip(QStringLiteral("Stop the run after the units under way (Esc)"));
    connect(stop, &QToolButton::clicked, this, [this] {
        if (FRun)
            FRun->RequestStop();
    });
    cx_btnStatusStop = stop;
    dx_stbMain->addWidget(stop);
    stop->setVisible(false);
    // What the last run did, at the right end; the panels stay in view.
    // A message longer than the room left is cut with "…" and shown whole as
    // its tooltip.
    FStatusMessage = new platform::ElidedLabel(dx_stbMain);
    FStatusMessage->setObjectName(QStringLiteral("cx_lblStatusMessage"));
    FStatusMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The panels give way to it down to room for a usual message.
    FStatusMessage->setLeastWidth(300);
    dx_stbMain->addPermanentWidget(FStatusMessage, 1);
}

void TfrmMain::SetStatusMessage(const QString& text)
{
    if (FStatusMessage)
        FStatusMessage->setWholeText(text);
}

QString TfrmMain::StatusMessage() const
{
    return FStatusMessage ? FStatusMessage->wholeText() : QString();
}

int TfrmMain::RunThreads() const
{
    return RunThreadCount(FRibbon->value(QStringLiteral("cx_sedConfigThreads")).toInt());
}

QString TfrmMain::StatusPanel(int index) const
{
    return index >= 0 && index < FStatusPanels.size() ? FStatusPanels[index]->wholeText() : QString();
}

void TfrmMain::SetStatusPanel(int index, const QString& text)
{
    if (index >= 0 && index < FStatusPanels.size())
        FStatusPanels[index]->setWholeText(text);
}

// ------------------------------------------------------------------ settings

void TfrmMain::RestoreLayout()
{
    const QString path = FSettings.ReadPath(kMenuIni);
    if (!QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    const QByteArray state = ini.value(QStringLiteral("dx_barManager/State")).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
    const QByteArray page = ini.value(QStringLiteral("dx_barManager/SpatialState")).toByteArray();
    if (!page.isEmpty())
        static_cast<QMainWindow*>(cx_tshSpatial)->restoreState(page);
    const int captions = ini.value(QStringLiteral("Inspector/CaptionWidth")).toInt();
    if (captions > 0)
        nxtInspector->setCaptionWidth(captions);
}

void TfrmMain::SaveLayout() const
{
    QSettings ini(FSettings.WritePath(kMenuIni), QSettings::IniFormat);
    ini.setValue(QStringLiteral("dx_barManager/State"), saveState());
    ini.setValue(QStringLiteral("dx_barManager/SpatialState"), static_cast<QMainWindow*>(cx_tshSpatial)->saveState());
    ini.setValue(QStringLiteral("Inspector/CaptionWidth"), nxtInspector->userCaptionWidth());
    ini.sync();
}

void TfrmMain::ApplyTabVisibility()
{
    const QString base = QFileInfo(FContext.executableName).completeBaseName();
    const TabVisibility tabs =
        ReadTabVisibility(QDir(FContext.programFolder).filePath(base + QStringLiteral(".ini")));
    FRibbon->setTabVisible(QString::fromLatin1(kTabMonitoring), tabs.Monitoring);
    FRibbon->setTabVisible(QString::fromLatin1(kTabAquifer), tabs.Aquifer);
    FRibbon->setTabVisible(QString::fromLatin1(kTabWellField), tabs.WellField);
    FRibbon->setTabVisible(QString::fromLatin1(kTabOptions), tabs.Options);
}

// ------------------------------------------------------------------ life

const QStringList& TfrmMain::ProtectedLayerNames()
{
    static const QStringList names = {
        QStringLiteral("[QUAT]"),     QStringLiteral("[DATA]"),  QStringLiteral("[UNIT]"),
        QStringLiteral("[BOREHOLE]"), QStringLiteral("[NOFLOW]"), QStringLiteral("[RIVER]"),
        QStringLiteral("[WETLAND]"),
    };
    return names;
}

void TfrmMain::FormCreate()
{
    ApplyTabVisibility();
    FAppPath = QDir(FContext.programFolder).absolutePath() + QLatin1Char('/');
    pelMRU->SetRegistryPath(kRegistryPath);
    HintTimingInstall();
    HintTimingApply(this);
    FCursor = Qt::ArrowCursor;
    FHideUnselectedData = false;
    FPriTable.clear();
    FPriField.clear();
    FSecTable.clear();
    FSecField.clear();
    ChartSeriesCreate();
    ProtectLayers();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown)
        FormShow();
}

void TfrmMain::FormShow()
{
    if (FShown)
        return;
    FShown = true;
    FRibbon->setActiveTab(QString::fromLatin1(kTabSpatial));
    cx_pctMain->setCurrentWidget(cx_tshSpatial);
    try {
        // Saves a killed run cut off are completed before anything is read.
        RemoveLeftoverFiles();
        const QString catchment = FAppPath + QStringLiteral("Database/[QUAT].shp");
        if (!QFile::exists(catchment)) {
            ShowError(catchment + QStringLiteral(" does not exist!") + QChar(10) + kTerminate);
            // The program ends at once: nothing more is opened or connected.
            RequestTermination();
            return;
        }
        CatchmentLayerOpen(catchment);
        if (!FContext.dm)
            throw std::logic_error("the window has no data module");
        FContext.dm->DatabaseDisconnectAccess();
        FContext.dm->DatabaseConnectMain(FAppPath + QStringLiteral("Karvelin.sqlite"));
        ChartBandsColour();
        FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:") + FPriField);
        FRibbon->action(QStringLiteral("dx_btnChartParam"))->setText(QStringLiteral("Add"));
        MapControlRefresh();
        // The minimap shows the catchments with the view marked from the first
        // showing, not only after "Add minimap".
        pelGIS->MiniAddClick();
        TreeRootCreate();
        MarkProjectSaved();
    } catch (...) {
        ShowError(QStringLiteral("A database connection error occured!") + QChar(10) + kTerminate);
        RequestTermination();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (FRun) {
        // The run's objects are still being written: stop it, and close once it has ended.
        FRun->RequestStop();
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    if (!FClosed && pelGIS && FTree && !AskKeepUnsaved()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    FProjectLock.release();
    if (FContext.dm) {
        FContext.dm->DatabaseDisconnectAccess();
        FContext.dm->DatabaseDisconnectMain();
    }
}

void TfrmMain::ShowError(const QString& text)
{
    if (FContext.dialogs)
        FContext.dialogs->showMessage(platform::MessageIcon::Error, text);
}

void TfrmMain::RequestTermination()
{
    FTerminateRequested = true;
    // Inside the message loop this ends it; before it, the start-up checks the
    // flag. Asking the application to exit with no loop running would leave it
    // exited, so that every later loop (a modal dialog's too) returned at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
}

// ------------------------------------------------------------------ tree

void TfrmMain::TreeRootCreate()
{
    auto root = std::make_unique<TObjectBase>();
    root->ObjType = 0;
    root->ObjImage = 0;
    root->ObjName = "Study Area";
    tree::Node* node = FTree->addChild(nullptr, std::move(root), tree::CheckType::None);
    vstTree->selectionModel()->select(FTree->indexFromNode(node), QItemSelectionModel::ClearAndSelect);
    vstTree->viewport()->update();
}

// ------------------------------------------------------------------ cursor and guard

Qt::CursorShape TfrmMain::ScreenCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

void TfrmMain::ShowScreenCursor(Qt::CursorShape cursor)
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (cursor != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(cursor));
}

void TfrmMain::CursorSet(Qt::CursorShape cursor)
{
    FCursor = ScreenCursor();
    ShowScreenCursor(cursor);
}

void TfrmMain::CursorReset()
{
    ShowScreenCursor(FCursor);
    FCursor = Qt::ArrowCursor;
}

void TfrmMain::RunCommand(const std::function<void()>& command) noexcept
{
    if (FRun)
        return;  // a run is writing the objects; Esc or "Stop" ends it
    const Qt::CursorShape screen = ScreenCursor();
    const Qt::CursorShape saved = FCursor;
    struct Restore {
        TfrmMain* window;
        Qt::CursorShape screen;
        Qt::CursorShape saved;
        ~Restore()
        {
            window->FCursor = saved;
            if (ScreenCursor() != screen)
                ShowScreenCursor(screen);
            if (window->cx_prbStatusProgress)
                window->cx_prbStatusProgress->setValue(window->cx_prbStatusProgress->minimum());
        }
    } restore{this, screen, saved};
    QString message;
    try {
        command();
        return;
    } catch (const std::exception& e) {
        message = demangled(&typeid(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        message = demangled(abi::__cxa_current_exception_type()) + QStringLiteral(": unknown error");
    }
    try {
        ShowError(message);
    } catch (...) {
        // A failing message box must not take the program down from a slot.
    }
}

bool TfrmMain::MapMouseInside(const QWidget* viewer, const QPoint& screenPoint)
{
    if (!viewer)
        return false;
    const QPoint topLeft = viewer->mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight = viewer->mapToGlobal(QPoint(viewer->width(), viewer->height()));
    return screenPoint.x() >= topLeft.x() && screenPoint.y() >= topLeft.y() && screenPoint.x() < bottomRight.x() &&
           screenPoint.y() < bottomRight.y();
}

bool TfrmMain::MapMouseInside(const QWidget* viewer) { return MapMouseInside(viewer, QCursor::pos()); }
