#include "platform/gis/gis_project.h"

#include "platform/archive/zip_archive.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace gis {

namespace {

struct Section {
    QString name, path;
    bool active = true;
    int transparency = 0;
};

}  // namespace

QByteArray ProjectText(const Viewer& viewer, const QString& projectPath)
{
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QStringList lines;
    int number = 0;
    for (int i = 0; i < viewer.layerCount(); ++i) {
        const Layer* layer = viewer.layerAt(i);
        if (!layer || layer->path().empty())
            continue;
        lines << QStringLiteral("[Layer%1]").arg(++number);
        lines << QStringLiteral("Name=") + QString::fromStdString(layer->name());
        lines << QStringLiteral("Path=") + folder.relativeFilePath(QString::fromStdString(layer->path()));
        lines << QStringLiteral("Active=") + (layer->isActive() ? QStringLiteral("1") : QStringLiteral("0"));
        lines << QStringLiteral("Transparency=") + QString::number(layer->transparency());
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

void SaveProject(const Viewer& viewer, const QString& projectPath)
{
    archive::WriteFileWhole(projectPath, ProjectText(viewer, projectPath));
}

std::vector<std::unique_ptr<Layer>> ReadProject(const QString& projectPath)
{
    const QString text = QString::fromUtf8(archive::ReadFileWhole(projectPath));
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    std::vector<Section> sections;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            sections.emplace_back();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || sections.empty())
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        Section& s = sections.back();
        if (key == QLatin1String("Name"))
            s.name = value;
        else if (key == QLatin1String("Path"))
            s.path = value;
        else if (key == QLatin1String("Active"))
            s.active = value != QLatin1String("0");
        else if (key == QLatin1String("Transparency"))
            s.transparency = value.toInt();
    }
    std::vector<std::unique_ptr<Layer>> layers;
    for (const Section& s : sections) {
        if (s.path.isEmpty())
            continue;
        std::unique_ptr<Layer> layer = OpenLayer(QDir::cleanPath(folder.absoluteFilePath(s.path)).toStdString());
        if (!s.name.isEmpty())
            layer->setName(s.name.toStdString());
        layer->setActive(s.active);
        layer->setTransparency(s.transparency);
        layers.push_back(std::move(layer));
    }
    return layers;
}

}  // namespace gis
