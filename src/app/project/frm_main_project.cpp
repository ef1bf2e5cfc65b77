// The project commands of the application menu: New, Open, Save, Save As,
// Export and the recent-files pane. A project is the tree stream file (".kvn")
// and the GIS project twin (".ttkgp") beside it.
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "database/dm_main.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/archive/file_lock.h"
#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/gis/gis_project.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "platform/tree/tree_stream.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString kNone = QStringLiteral("None");
const QString kProjectFilter = QStringLiteral("Karvelin Project (*.kvn)");
const QString kExportFilter = QStringLiteral("Karvelin Export (*.zip)");

// Files that belong to a shapefile and go where it goes.
QStringList companionFiles(const QString& path)
{
    static const QSet<QString> companions = {
        QStringLiteral("shx"), QStringLiteral("dbf"), QStringLiteral("prj"), QStringLiteral("cpg"),
        QStringLiteral("sbn"), QStringLiteral("sbx"), QStringLiteral("qix"),
    };
    const QFileInfo info(path);
    QStringList result;
    if (info.suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) != 0)
        return result;
    // Compared by name, not by wildcard: layer names hold brackets.
    const QFileInfoList siblings = info.absoluteDir().entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& sibling : siblings)
        if (sibling.completeBaseName() == info.completeBaseName() &&
            companions.contains(sibling.suffix().toLower()))
            result << sibling.absoluteFilePath();
    return result;
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonical = first.canonicalFilePath();
    return canonical.isEmpty() ? first.absoluteFilePath() == second.absoluteFilePath()
                               : canonical == second.canonicalFilePath();
}

}  // namespace

bool TfrmMain::ProjectLockForOpen(const QString& fileName, archive::FileLock& lock, bool& readOnly)
{
    readOnly = false;
    if (FProjectLock.held() && SameFile(FProjectLock.path(), fileName))
        return true;
    if (lock.take(fileName) != archive::FileLock::Outcome::HeldElsewhere)
        return true;  // taken, or a folder that takes no lock file (nor a save)
    const QString holder = lock.holder().describe();
    if (!FContext.dialogs->askYesNo(QStringLiteral("The project %1 is open in another copy of the program: %2.\r"
                                                   "Open it read-only? (No leaves it closed.)")
                                        .arg(QFileInfo(fileName).absoluteFilePath(), holder)))
        return false;
    readOnly = true;
    FProjectHolder = holder;
    return true;
}

void TfrmMain::ProjectLockKeep(archive::FileLock& lock, bool readOnly, const QString& fileName)
{
    if (lock.held())
        FProjectLock = std::move(lock);
    else if (!FProjectLock.held() || !SameFile(FProjectLock.path(), fileName) || readOnly)
        FProjectLock.release();
    FProjectReadOnly = readOnly;
}

QString TfrmMain::ProjectTwinName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".ttkgp");
}

// ------------------------------------------------------------------ New

void TfrmMain::ProjectNew()
{
    if (!AskKeepUnsaved())
        return;
    BusyCursor busy(*this);
    FProjectLock.release();
    FProjectReadOnly = false;
    pelGIS->LayerClearProtected();
    pelGIS->LayerClearAll();
    FTwinKept.clear();
    pelGIS->LayerOpen(FAppPath + QStringLiteral("Database/[QUAT].shp"), true, true);
    ProtectLayers();
    MapControlRefresh();

    FContext.dm->DatabaseDisconnectAccess();
    FContext.dm->DatabaseConnectMain(FAppPath + QStringLiteral("Karvelin.sqlite"));

    FPriTable.clear();
    FPriField.clear();
    FSecTable.clear();
    FSecField.clear();
    FRibbon->setGroupCaption(QStringLiteral("dx_barMonitorParams"), QStringLiteral("Parameter:"));
    FRibbon->action(QStringLiteral("dx_btnChartParam"))->setText(QStringLiteral("Add"));

    nxtInspector->Clear();
    FNode = nullptr;
    FTree->clear();
    TreeRootCreate();
    ObjectLayersRebuild();

    SetStatusPanel(1, kNone);
    SetStatusPanel(3, kNone);
    for (int index : {1, 3, 5, 7, 9})
        gismap::SetStatusPanelText(dx_stbMap, index, QString());
    MarkProjectSaved();
}

void TfrmMain::RemoveLeftoverFiles()
{
    // The recent projects' folders first: completing a save cut off there
    // also puts in place its layers in other folders. Then the folders of
    // the layers the projects now name, where killed saves left files too.
    QStringList folders{FAppPath};
    for (const QString& item : pelMRU->Items())
        folders << QFileInfo(item).absolutePath();
    folders.removeDuplicates();
    for (const QString& folder : folders)
        archive::RemoveLeftovers(folder);
    QStringList layerFolders;
    for (const QString& item : pelMRU->Items())
        for (const QString& file : gis::ProjectLayerFiles(ProjectTwinName(item)))
            layerFolders << QFileInfo(file).absolutePath();
    layerFolders.removeDuplicates();
    for (const QString& folder : layerFolders)
        if (!folders.contains(folder))
            archive::RemoveLeftovers(folder);
}

// ------------------------------------------------------------------ Open

bool TfrmMain::ProjectLoad(const QString& fileName)
{
    // A save of the project and its twin cut off half-way is completed before
    // either is read, so the tree and the map come from one save.
    archive::RemoveLeftovers(QFileInfo(fileName).absolutePath());
    try {
        const QByteArray bytes = archive::ReadFileWhole(fileName);
        TreeLoadFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const tree::TreeStreamError& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    } catch (const archive::ArchiveError& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TfrmMain::ProjectOpened(const QString& fileName)
{
    SetStatusPanel(1, QFileInfo(fileName).absoluteFilePath());
    const QString twin = ProjectMapFile(fileName);
    if (twin.isEmpty())
        MapProgramLayersOpen(ProjectTwinName(fileName));
    else {
        MapProjectOpen(twin);
        // The question names the database the project was last connected
        // to; Yes runs "Connect...", its chooser opened at that file while it
        // is still there.
        const QString database = ProjectDatabase(fileName);
        QString question = QStringLiteral("Connect data source?");
        if (!database.isEmpty())
            question += QChar(10) + database;
        if (FContext.dialogs->askYesNo(question))
            DatabaseConnectFrom(QFileInfo(database).isFile() ? database : QString());
    }
    // The map was closed, but a database still connected (No, a cancelled
    // connect, or no question) keeps its sites on the map.
    if (FContext.dm->adoAccess.connected() && pelGIS->LayerGetIndex(QStringLiteral("[DATA]")) < 0)
        DataLayerBuild();
    ObjectLayersRebuild();
    MapStateAfterOpen();
    MarkProjectSaved();
}

void TfrmMain::ProjectOpen()
{
    if (!AskKeepUnsaved())
        return;
    BusyCursor busy(*this);
    const QString fileName =
        FContext.dialogs->openFileName(QStringLiteral("Open Project File..."), kProjectFilter);
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    if (!ProjectLockAndLoad(fileName))
        return;
    pelMRU->AddItem(QFileInfo(fileName).absoluteFilePath());
    ProjectOpened(fileName);
}

bool TfrmMain::ProjectLockAndLoad(const QString& fileName)
{
    archive::FileLock lock;
    bool readOnly = false;
    if (!ProjectLockForOpen(fileName, lock, readOnly) || !ProjectLoad(fileName))
        return false;
    ProjectLockKeep(lock, readOnly, fileName);
    return true;
}

void TfrmMain::ProjectOpenRecent(int index)
{
    const QString fileName = pelMRU->GetItem(index);
    if (fileName.isEmpty())
        return;
    BusyCursor busy(*this);
    if (!QFile::exists(fileName)) {
        pelMRU->RemoveItem(fileName);
        return;
    }
    if (!AskKeepUnsaved())
        return;
    if (!ProjectLockAndLoad(fileName))
        return;
    ProjectOpened(fileName);
}

void TfrmMain::OnRecentItemClicked(int index)
{
    RunCommand([this, index] { ProjectOpenRecent(index); });
}

void TfrmMain::MapProjectOpen(const QString& fileName)
{
    gisMap->clearLayers();
    FTwinKept.clear();
    // The catchment comes from the program folder as at start-up; the object
    // layers are rebuilt from the tree.
    const QString catchment = FAppPath + QStringLiteral("Database/[QUAT].shp");
    const auto programLayerFile = [&catchment](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("[QUAT]"))
            return catchment;
        if (ProtectedLayerNames().contains(name))
            return QString();
        return std::nullopt;
    };
    try {
        gis::OpenedProject project = gis::ReadProject(fileName, programLayerFile);
        for (auto& layer : project.layers)
            gisMap->addLayer(std::move(layer));
        FTwinKept = std::move(project.kept);
        if (!project.failures.isEmpty())
            ShowError(QStringLiteral("File can't be open") + QChar(13) + project.failures.join(QChar(13)) +
                      QChar(13) + QStringLiteral("The project keeps these layers; they return once their files are back."));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("File can't be open") + QChar(13) + QString::fromUtf8(e.what()));
    }
    if (gisLegend) {
        gisLegend->refresh();
        if (gisMap->layerCount() > 0)
            gisLegend->setCurrentLayer(gisMap->layerAt(0));
    }
    gisMap->fullExtent();
}

// The database "Connect..." command runs here once the window has it.
// ------------------------------------------------------------------ Save

bool TfrmMain::ProjectWrite(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // What killed saves left beside the project goes first.
    archive::RemoveLeftovers(folder);
    // The edited layers (wherever their files lie), the tree and the twin are
    // one save: each is written whole beside its target first, then all are
    // put in place by one journal, so a kill leaves this save or the one
    // before, in every folder. A layer that cannot be written (its reason
    // already shown) fails the whole save: every file stays as it was and
    // the layer's edits stay unsaved.
    std::vector<TpelTatukGISPlugin::StagedEdits> layers;
    if (!pelGIS->LayerStageAllEdits(layers)) {
        ShowError(QStringLiteral("The project %1 was not saved: an edited layer could not be written. "
                                 "Its edits are kept; save again once it can be written.")
                      .arg(fileName));
        return false;
    }
    archive::FileSet set;
    for (const auto& edits : layers) {
        set.append(edits.files);
        // The twin names the files the layers are written to.
        edits.layer->setPath(edits.target.toStdString());
    }
    const auto giveUp = [&](const archive::ArchiveError& e) {
        for (const auto& edits : layers)
            edits.layer->setPath(edits.previousPath);
        ShowError(QString::fromUtf8(e.what()));
        return false;
    };
    const std::vector<std::uint8_t> bytes = TreeSaveToBytes();
    const QString twin = ProjectTwinName(fileName);
    try {
        set.append(archive::StageFilesWhole({{fileName, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<qsizetype>(bytes.size()))},
                                             {twin, gis::ProjectText(*gisMap, twin, FTwinKept)}}));
    } catch (const archive::ArchiveError& e) {
        archive::DiscardStaged(set);
        return giveUp(e);
    }
    try {
        archive::ReplaceTogether(folder, set);
    } catch (const archive::ArchiveError& e) {
        return giveUp(e);
    }
    TpelTatukGISPlugin::LayerEditsSaved(layers);
    FSavedTree = TreeContent();
    return true;
}

void TfrmMain::ProjectSave() { ProjectSaveNow(); }

bool TfrmMain::ProjectSaveNow()
{
    const QString fileName = StatusPanel(1);
    if (fileName == kNone)
        return ProjectSaveAsNow();
    BusyCursor busy(*this);
    if (FProjectReadOnly) {
        ShowError(QStringLiteral("The project %1 is open read-only: another copy of the program has it (%2). "
                                 "It was not saved; use Save As... to save it under another name.")
                      .arg(fileName, FProjectHolder));
        return false;
    }
    if (!ProjectWrite(fileName))
        return false;
    RememberProjectDatabase();
    return true;
}

void TfrmMain::ProjectSaveAs() { ProjectSaveAsNow(); }

bool TfrmMain::ProjectSaveAsNow()
{
    BusyCursor busy(*this);
    const QString fileName =
        platform::AskSaveFileName(*FContext.dialogs, QStringLiteral("Save Project File As..."), kProjectFilter);
    if (fileName.isEmpty())
        return false;
    // The chooser asked about the project file; its twin is replaced with it.
    if (!QFileInfo::exists(fileName) && !platform::MayReplace(*FContext.dialogs, ProjectTwinName(fileName)))
        return false;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    archive::FileLock lock;
    const bool ours = FProjectLock.held() && SameFile(FProjectLock.path(), path);
    if (!ours && lock.take(path) == archive::FileLock::Outcome::HeldElsewhere) {
        ShowError(QStringLiteral("The project %1 is open in another copy of the program: %2. It was not saved.")
                      .arg(path, lock.holder().describe()));
        return false;
    }
    if (!ProjectWrite(path))
        return false;
    if (!ours)
        ProjectLockKeep(lock, false, path);
    FProjectReadOnly = false;
    SetStatusPanel(1, path);
    RememberProjectDatabase();
    pelMRU->AddItem(path);
    return true;
}

// ------------------------------------------------------------------ Unsaved changes

std::vector<std::uint8_t> TfrmMain::TreeContent() const
{
    // What a save would write of the tree, without the view's states
    // (expanded, selected), which are no change of the user's work.
    tree::NodeStreamHandlers handlers;
    handlers.saveNode = &TfrmMain::vstTreeSaveNode;
    handlers.viewStates = [](const tree::Node&) { return std::uint32_t{0}; };
    return tree::SaveTreeStream(FTree->topLevel(), handlers);
}

void TfrmMain::MarkProjectSaved() { FSavedTree = TreeContent(); }

bool TfrmMain::TreeUnsaved() const
{
    // Before the window's first showing there is no project to compare with.
    return !FSavedTree.empty() && TreeContent() != FSavedTree;
}

QStringList TfrmMain::UnsavedWork(bool treeChanged, const std::vector<gis::Layer*>& editedLayers) const
{
    QStringList what;
    if (treeChanged)
        what << QStringLiteral("the object tree and its values");
    QStringList names;
    for (const gis::Layer* layer : editedLayers)
        names << QString::fromStdString(layer->name());
    if (!names.isEmpty())
        what << QStringLiteral("edits of the layers ") + names.join(QStringLiteral(", "));
    return what;
}

QString TfrmMain::UnsavedQuestion(const QStringList& what) const
{
    const QString project = StatusPanel(1) == kNone ? QStringLiteral("The new project") : StatusPanel(1);
    return project + QStringLiteral(" has changes that are not saved:\r") + what.join(QStringLiteral("; "));
}

bool TfrmMain::AskKeepUnsaved()
{
    const bool treeChanged = TreeUnsaved();
    const std::vector<gis::Layer*> layers = pelGIS->LayersWithEdits();
    if (!treeChanged)
        return pelGIS->AskKeepEdits(layers);  // map edits alone: the layers' own question
    const platform::SaveChoice choice = FContext.dialogs->askSaveDiscardCancel(
        UnsavedQuestion(UnsavedWork(treeChanged, layers)) + QStringLiteral("\rSave them?"));
    if (choice == platform::SaveChoice::Cancel)
        return false;
    // Discard drops nothing here: the command that goes on replaces the tree
    // and the layers, and one that stops (a cancelled chooser, a failed open)
    // leaves every change unsaved, still asked about and saved by "Save".
    if (choice == platform::SaveChoice::Discard)
        return true;
    return ProjectSaveNow();
}

// ------------------------------------------------------------------ Export

std::vector<archive::ZipEntry> TfrmMain::ProjectExportEntries(const QString& projectFile)
{
    std::vector<archive::ZipEntry> entries;
    QSet<QString> taken;                 // entry names, letter case aside
    QHash<QString, QString> entryOfFile; // a layer file listed twice goes in once
    taken.insert(QStringLiteral("filename"));
    const QString projectEntry = QFileInfo(projectFile).fileName();
    taken.insert(projectEntry.toLower());
    entries.push_back({projectEntry, archive::ReadFileWhole(projectFile)});

    // Layers from different folders may share a file name: the second one's
    // files (the layer and its companions alike) get a numbered base name.
    auto addLayer = [&](const QString& file) -> QString {
        if (const auto found = entryOfFile.constFind(file); found != entryOfFile.cend())
            return *found;
        const QFileInfo info(file);
        QStringList files{file};
        files << companionFiles(file);
        files.removeDuplicates();
        QString base = info.completeBaseName();
        for (int number = 2;; ++number) {
            const bool free = std::none_of(files.cbegin(), files.cend(), [&](const QString& f) {
                return taken.contains((base + QLatin1Char('.') + QFileInfo(f).suffix()).toLower());
            });
            if (free)
                break;
            base = info.completeBaseName() + QStringLiteral("_%1").arg(number);
        }
        for (const QString& f : files) {
            const QString name = base + QLatin1Char('.') + QFileInfo(f).suffix();
            taken.insert(name.toLower());
            entries.push_back({name, archive::ReadFileWhole(f)});
        }
        const QString entry = base + QLatin1Char('.') + info.suffix();
        entryOfFile.insert(file, entry);
        return entry;
    };

    const QString twin = ProjectTwinName(projectFile);
    const QString text = QString::fromUtf8(archive::ReadFileWhole(twin));
    const QString newline = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(newline);
    const QDir twinFolder = QFileInfo(twin).absoluteDir();
    bool catchmentSeen = false;
    for (QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (value == QLatin1String("[QUAT]"))
            catchmentSeen = true;
        if (key != QLatin1String("Path"))
            continue;
        if (catchmentSeen) {
            // The catchment layer comes with the program: neither added nor rewritten.
            catchmentSeen = false;
            continue;
        }
        // Relative paths are the project's own, so they resolve beside it.
        // "file?layer" names one layer of a file of several: the file goes in once.
        QString file = QDir::cleanPath(twinFolder.absoluteFilePath(value));
        QString layerOfFile;
        if (const qsizetype mark = file.lastIndexOf(QLatin1Char('?'));
            mark > 0 && !QFileInfo::exists(file) && QFileInfo::exists(file.left(mark))) {
            layerOfFile = file.mid(mark);
            file.truncate(mark);
        }
        line = QStringLiteral("Path=") + addLayer(file) + layerOfFile;
    }
    entries.push_back({QStringLiteral("FileName"), lines.join(newline).toUtf8()});
    return entries;
}

void TfrmMain::ProjectExport()
{
    // The archive packs the project's saved file: without one there is
    // nothing to pack, which the user learns before choosing an archive.
    if (StatusPanel(1) == kNone) {
        FContext.dialogs->showMessage(platform::MessageIcon::Information,
                                      QStringLiteral("The project has not been saved yet. Save it with \"Save As...\", "
                                                     "then export it."));
        return;
    }
    // The archive is made from the files on disk: changes not saved yet would
    // be left out without a word, so they are saved first or nothing is made.
    if (const QStringList what = UnsavedWork(TreeUnsaved(), pelGIS->LayersWithEdits()); !what.isEmpty()) {
        if (!FContext.dialogs->askYesNo(UnsavedQuestion(what) +
                                        QStringLiteral("\rThe archive holds the project as last saved. "
                                                       "Save the changes first? (No exports nothing.)")))
            return;
        if (!ProjectSaveNow())
            return;
    }
    BusyCursor busy(*this);
    const QString archiveName =
        platform::AskSaveFileName(*FContext.dialogs, QStringLiteral("Export Project File..."), kExportFilter);
    if (archiveName.isEmpty())
        return;
    archive::RemoveLeftovers(QFileInfo(archiveName).absolutePath());
    // Everything is read before the archive is written, and the project stays
    // open: a failure leaves no archive and loses nothing.
    try {
        archive::WriteZip(archiveName, ProjectExportEntries(StatusPanel(1)));
    } catch (const archive::ArchiveError& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
