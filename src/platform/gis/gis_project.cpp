#include "platform/gis/gis_project.h"

#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "platform/gis/viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gis {

namespace {

struct Section {
    QString name, path;
    QStringList lines;  // as read, after the header; the layer's look among them
};

QStringList SectionLines(const Layer& layer, const QDir& folder)
{
    // Drawn or not, transparency and the layer's drawing parameters follow.
    return QStringList{
               QStringLiteral("Name=") + QString::fromStdString(layer.name()),
               QStringLiteral("Path=") + folder.relativeFilePath(QString::fromStdString(layer.path())),
           } +
           LayerLook::Of(layer).toLines();
}

std::vector<Section> ReadSections(const QString& text)
{
    std::vector<Section> sections;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            sections.emplace_back();
            continue;
        }
        if (sections.empty() || line.isEmpty())
            continue;
        Section& s = sections.back();
        s.lines << line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("Name"))
            s.name = value;
        else if (key == QLatin1String("Path"))
            s.path = value;
    }
    return sections;
}

// A kept section's lines for a project in folder: as read, with the path
// made relative to folder when the project was read from another one.
QStringList KeptLines(const KeptSection& kept, const QDir& folder)
{
    const QDir from(kept.folder);
    if (kept.folder.isEmpty() || from == folder)
        return kept.lines;
    QStringList lines = kept.lines;
    const QString key = QStringLiteral("Path=");
    for (QString& line : lines)
        if (line.startsWith(key))
            line = key + folder.relativeFilePath(QDir::cleanPath(from.absoluteFilePath(line.mid(key.size()))));
    return lines;
}

}  // namespace

QByteArray ProjectText(const Viewer& viewer, const QString& projectPath, const std::vector<KeptSection>& kept)
{
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QStringList lines;
    int number = 0;
    std::size_t next = 0;
    // A kept section goes back once as many sections as stood before it are written.
    auto writeKept = [&](bool all) {
        for (; next < kept.size() && (all || kept[next].position <= number); ++next) {
            lines << QStringLiteral("[Layer%1]").arg(++number);
            lines << KeptLines(kept[next], folder);
        }
    };
    for (int i = 0; i < viewer.layerCount(); ++i) {
        const Layer* layer = viewer.layerAt(i);
        if (!layer || layer->path().empty())
            continue;
        writeKept(false);
        lines << QStringLiteral("[Layer%1]").arg(++number);
        lines << SectionLines(*layer, folder);
    }
    writeKept(true);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

void SaveProject(const Viewer& viewer, const QString& projectPath, const std::vector<KeptSection>& kept)
{
    archive::WriteFileWhole(projectPath, ProjectText(viewer, projectPath, kept));
}

OpenedProject ReadProject(const QString& projectPath, const ProgramLayerFile& programLayerFile)
{
    // A project saved together with its tree file may have been cut off half-way.
    archive::RemoveLeftovers(QFileInfo(projectPath).absolutePath());
    const QString text = QString::fromUtf8(archive::ReadFileWhole(projectPath));
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    OpenedProject result;
    // Counts what a save writes back before a kept section: opened file
    // layers and earlier kept sections alike.
    int position = 0;
    for (const Section& s : ReadSections(text)) {
        if (s.path.isEmpty())
            continue;
        QString file = QDir::cleanPath(folder.absoluteFilePath(s.path));
        if (programLayerFile) {
            if (const std::optional<QString> own = programLayerFile(s.name)) {
                if (own->isEmpty())
                    continue;
                file = *own;
            }
        }
        try {
            std::unique_ptr<Layer> layer = OpenLayer(file.toStdString());
            if (!s.name.isEmpty())
                layer->setName(s.name.toStdString());
            // Drawn or not, transparency and the drawing parameters.
            LayerLook::FromLines(s.lines, LayerLook::Of(*layer)).applyTo(*layer);
            result.layers.push_back(std::move(layer));
        } catch (const std::exception& e) {
            result.kept.push_back({s.lines, position, folder.absolutePath()});
            result.failures << QString::fromUtf8(e.what());
        }
        ++position;
    }
    return result;
}

QStringList ProjectLayerFiles(const QString& projectPath)
{
    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QStringList files;
    for (const Section& s : ReadSections(QString::fromUtf8(file.readAll())))
        if (!s.path.isEmpty())
            files << QDir::cleanPath(folder.absoluteFilePath(s.path));
    return files;
}

}  // namespace gis
