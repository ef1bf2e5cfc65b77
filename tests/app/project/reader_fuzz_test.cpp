// The project file (the tree stream with the window's own record reader)
// and the print template fed damaged copies of files the program writes:
// each opens or is refused with the reader's error, never a crash.
#include "fixtures/fuzz/qt_fuzz.h"

#include "app/shell/frm_main.h"
#include "app/printing/print_template.h"
#include "model/object_borehole.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "platform/tree/object_tree.h"
#include "platform/tree/tree_stream.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::unique_ptr<tree::Node> NodeOf(std::int32_t code, const std::string& name, tree::Node* parent)
{
    auto node = std::make_unique<tree::Node>();
    node->object = CreateObject(code);
    node->object->ObjType = code;
    node->object->ObjName = name;
    node->parent = parent;
    node->checkType = tree::CheckType::CheckBox;
    node->checkState = tree::CheckState::Ticked;
    return node;
}

// A study area with a scenario, a well field, a unit holding a borehole with
// its curves and a method of every kind the table has.
fuzz::Bytes ProjectStream()
{
    std::vector<std::unique_ptr<tree::Node>> roots;
    roots.push_back(NodeOf(okStudyArea, "Study Area", nullptr));
    tree::Node* area = roots.back().get();
    area->children.push_back(NodeOf(okScenario, "Scenario \u00e9", area));
    tree::Node* scenario = area->children.back().get();
    scenario->children.push_back(NodeOf(okWellfield, "Field", scenario));
    tree::Node* field = scenario->children.back().get();
    field->children.push_back(NodeOf(okUnit, "Unit", field));
    tree::Node* unit = field->children.back().get();
    static_cast<TObjectUnit&>(*unit->object).Area = 12.5;
    unit->children.push_back(NodeOf(okBorehole, "BH01", unit));
    auto& borehole = static_cast<TObjectBorehole&>(*unit->children.back()->object);
    borehole.SetPumpStep(2);
    borehole.GetHeadArray()[0] = {1.5, 2.5};
    borehole.GetRiskArray()[1] = {3.5, 4.5};
    for (std::int32_t code = okNoflow; code < 64; ++code)
        if (FindKind(code))
            unit->children.push_back(NodeOf(code, "Method " + std::to_string(code), unit));
    tree::NodeStreamHandlers handlers;
    handlers.saveNode = &TfrmMain::vstTreeSaveNode;
    handlers.viewStates = [](const tree::Node&) { return tree::kStateExpanded; };
    return tree::SaveTreeStream(roots, handlers);
}

TEST(ReaderFuzz, ProjectFile)
{
    fuzz::Campaign campaign;
    campaign.name = "project-file";
    campaign.seeds = {ProjectStream()};
    campaign.addCorpus(campaign.name);
    campaign.setUp = fuzz::QuietLibraries;
    campaign.read = [](const fuzz::Bytes& input) {
        // As the window opens a project: the whole tree read with its own
        // node reader, then put in place of the tree shown.
        tree::NodeStreamHandlers handlers;
        handlers.loadNode = &TfrmMain::vstTreeLoadNode;
        try {
            std::vector<std::unique_ptr<tree::Node>> roots = tree::LoadTreeStream(input.data(), input.size(), handlers);
            tree::ObjectTreeModel model;
            model.replaceAll(std::move(roots));
            return fuzz::Read();
        } catch (const tree::TreeStreamError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

TEST(ReaderFuzz, PrintTemplate)
{
    const std::unique_ptr<QTemporaryDir> scratch = fuzz::ScratchFolder();
    const QTemporaryDir& dir = *scratch;
    const QString path = dir.filePath(QStringLiteral("GISPrint.tpl"));
    PrintTemplate every;
    every.items = {
        {PrintTemplateItem::Kind::Text, 1, 0, 0, 100, 8, Qt::AlignLeft, 18},
        {PrintTemplateItem::Kind::Map, 2, 0, 14, 100, 70},
        {PrintTemplateItem::Kind::Legend, 1, 0, 86, 60, 14},
        {PrintTemplateItem::Kind::Scale, 1, 62.5, 90, 37.5, 8},
        {PrintTemplateItem::Kind::NorthArrow, 1, 90, 86, 10, 12},
    };
    fuzz::Campaign campaign;
    campaign.name = "print-template";
    campaign.seeds = {fuzz::BytesOf(every.toText().toUtf8())};
    // The template the program folder carries, comments and all.
    if (const char* bin = std::getenv("KARVELIN_BIN_DIR"))
        campaign.seeds.push_back(fuzz::FileBytes(QDir(QString::fromLocal8Bit(bin)).filePath("GISPrint.tpl")));
    campaign.addCorpus(campaign.name);
    campaign.read = [&](const fuzz::Bytes& input) {
        fuzz::WriteInput(path, input);
        try {
            const PrintTemplate read = PrintTemplate::Load(path);
            for (const PrintTemplateItem& item : read.items)
                PrintItemRect(item, QRectF(0, 0, 800, 600));
            return fuzz::Read();
        } catch (const PrintTemplateError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

}  // namespace
