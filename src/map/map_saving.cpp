// Writing the shapes the user drew or edited back to the layers' files, and
// asking before anything that would drop such edits.
#include "map/map_component.h"

#include "platform/archive/file_set.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "platform/gis/layer_look.h"
#include "platform/gis/viewer.h"

#include <QFileInfo>

namespace {

const QString kSaveLayerFilter =
    QStringLiteral("GeoPackage (*.gpkg);;ArcView Shape File (*.shp);;GeoJSON (*.geojson)");

}  // namespace

std::vector<gis::Layer*> TpelTatukGISPlugin::LayersWithEdits() const
{
    std::vector<gis::Layer*> edited;
    if (!gisMap)
        return edited;
    for (int i = 0; i < gisMap->layerCount(); ++i)
        if (gis::Layer* layer = gisMap->layerAt(i); layer && layer->hasUnsavedEdits())
            edited.push_back(layer);
    return edited;
}

namespace {

QString ParentFolder(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

}  // namespace

bool TpelTatukGISPlugin::LayerStageEdits(gis::Layer& layer, StagedEdits& staged)
{
    const gis::LayerVector* vector = layer.asVector();
    if (!vector || !layer.hasUnsavedEdits())
        return false;
    QString target = QString::fromStdString(layer.path());
    if (!gis::CanRewriteInPlace(layer.path())) {
        // Made in memory, or a file whose format or other contents cannot be
        // written back: the user names a file.
        if (!dialogs)
            return false;
        // Otherwise the request for another file comes without a reason.
        if (const std::string why = gis::InPlaceRefusal(layer.path()); !why.empty())
            dialogs->showMessage(platform::MessageIcon::Information,
                                 QStringLiteral("Layer ") + QString::fromStdString(layer.name()) +
                                     QStringLiteral(": ") + QString::fromStdString(why) +
                                     QStringLiteral(". Choose another file for the edited layer."));
        // A name without extension takes the chosen entry's, asking before it replaces a file.
        target = platform::AskSaveFileName(*dialogs,
                                           QStringLiteral("Save layer ") + QString::fromStdString(layer.name()) +
                                               QStringLiteral(" as..."),
                                           kSaveLayerFilter);
        if (target.isEmpty())
            return false;
        if (gis::WriterForPath(target.toStdString()).empty()) {
            dialogs->showMessage(platform::MessageIcon::Warning, QStringLiteral("Unrecognized file extension!"));
            return false;
        }
    }
    // A layer whose drawing configuration lies beside its file takes it along
    // in the same set of files, so the two never come from different saves.
    gis::ExportOptions options;
    if (!layer.path().empty() && QFileInfo(gis::LayerConfigPath(QString::fromStdString(layer.path()))).isFile()) {
        const QString lines = gis::LayerLook::Of(layer).toLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
        options.alongside.emplace_back(QFileInfo(gis::LayerConfigPath(target)).fileName().toStdString(),
                                       lines.toUtf8().toStdString());
    }
    try {
        staged.files = gis::StageLayer(*vector, target.toStdString(), options).files;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Layer ") + QString::fromStdString(layer.name()) +
                  QStringLiteral(" can't be saved\r") + QString::fromUtf8(e.what()));
        return false;
    }
    staged.layer = &layer;
    staged.target = QFileInfo(target).absoluteFilePath();
    staged.previousPath = layer.path();
    return true;
}

bool TpelTatukGISPlugin::LayerSaveEdits(gis::Layer& layer)
{
    if (!layer.asVector() || !layer.hasUnsavedEdits())
        return true;
    StagedEdits staged;
    if (!LayerStageEdits(layer, staged))
        return false;
    try {
        archive::ReplaceTogether(ParentFolder(staged.target), staged.files);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Layer ") + QString::fromStdString(layer.name()) +
                  QStringLiteral(" can't be saved\r") + QString::fromUtf8(e.what()));
        return false;
    }
    LayerEditsSaved({staged});
    return true;
}

bool TpelTatukGISPlugin::LayerStageAllEdits(std::vector<StagedEdits>& staged)
{
    // Each layer is tried, so that the user learns of every one that fails.
    bool all = true;
    for (gis::Layer* layer : LayersWithEdits()) {
        StagedEdits edits;
        if (LayerStageEdits(*layer, edits))
            staged.push_back(std::move(edits));
        else
            all = false;
    }
    if (!all) {
        for (const StagedEdits& edits : staged)
            archive::DiscardStaged(edits.files);
        staged.clear();
    }
    return all;
}

void TpelTatukGISPlugin::LayerEditsSaved(const std::vector<StagedEdits>& staged)
{
    for (const StagedEdits& edits : staged) {
        edits.layer->setPath(edits.target.toStdString());
        edits.layer->setUnsavedEdits(false);
    }
}

bool TpelTatukGISPlugin::AskKeepEdits(const std::vector<gis::Layer*>& layers)
{
    std::vector<gis::Layer*> edited;
    QStringList names;
    for (gis::Layer* layer : layers)
        if (layer && layer->hasUnsavedEdits()) {
            edited.push_back(layer);
            names << QString::fromStdString(layer->name());
        }
    if (edited.empty())
        return true;
    if (!dialogs)
        return false;
    const platform::SaveChoice choice = dialogs->askSaveDiscardCancel(
        QStringLiteral("These layers have edits that are not saved:\r") + names.join(QStringLiteral(", ")) +
        QStringLiteral("\rSave them?"));
    if (choice == platform::SaveChoice::Cancel)
        return false;
    if (choice == platform::SaveChoice::Discard)
        return true;
    bool saved = true;
    for (gis::Layer* layer : edited)
        saved = LayerSaveEdits(*layer) && saved;
    return saved;
}
