// A layer rewrite killed at any moment: its files (the layer's companions and
// its drawing configuration) are replaced as one set, so what the next open
// reads is wholly the old version or wholly the new one, and the open leaves
// nothing of the killed save behind.
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "fixtures/kill_child.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace gis;

// Fifty kill rounds, each at a fresh random moment.
constexpr int kRounds = 50;
// The two whole-version codes must stay consecutive, because `seen[opened - kVersionA]` uses them
// as indices 0 and 1.
constexpr int kVersionA = 10;
constexpr int kVersionB = 11;
// Returned when what opens matches neither version completely.
constexpr int kMixed = 1;

// What makes a save recognisable: the mark in every shape's Version field and in the config text,
// a shape count that differs (30 against 31), a coordinate system and the x where the shapes
// start.
struct Version {
    std::string mark;
    int shapes;
    int epsg;
    double x;
    // Left empty here and filled in by the test after a save is reopened, because the name the
    // format returns is only known then.
    std::string readSystem;  // the system's name as the format gives it back
};
// Not const: the test writes readSystem into both.
Version kA{"A", 30, 4326, 20.0, {}};
Version kB{"B", 31, 32735, 21.0, {}};

// Shape i lies at (x + i*0.01, -25 - i*0.01) with depth 10 + i; for kB, shape 2 is (21.02, -25.02)
// with depth 12.
std::unique_ptr<LayerVector> MakeLayer(const Version& v)
{
    auto layer = std::make_unique<LayerVector>("wells");
    layer->setCs(CoordinateSystem::FromEpsg(v.epsg));
    layer->addField("Version", FieldType::String, 10);
    layer->addField("Depth", FieldType::Float, 0, 2);
    for (int i = 0; i < v.shapes; ++i) {
        Shape& s = layer->createShape(ShapeType::Point);
        s.addPoint({v.x + i * 0.01, -25.0 - i * 0.01});
        s.setField("Version", v.mark);
        s.setFieldNumber("Depth", 10.0 + i);
    }
    return layer;
}

std::string ConfigOf(const Version& v) { return "Version=" + v.mark + "\n"; }

// The config is named after the layer file plus ".cfg", as in "wells.shp.cfg", and is passed as an
// alongside file so it belongs to the same set as the layer.
void Save(const LayerVector& layer, const Version& v, const std::string& path)
{
    ExportOptions options;
    options.alongside.emplace_back(std::filesystem::path(path).filename().string() + ".cfg", ConfigOf(v));
    SaveLayer(layer, path, options);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program's layer reader sees: kVersionA, kVersionB or kMixed.
int OpenedVersion(const std::string& path)
{
    const auto layer = OpenVectorLayer(path);
    const std::string config = ReadText(path + ".cfg");
    for (const Version* v : {&kA, &kB}) {
        // The system is compared only when the two versions read back under different names;
        // otherwise it cannot tell them apart.
        bool whole = layer->shapeCount() == v->shapes && config == ConfigOf(*v) &&
                     (kA.readSystem == kB.readSystem || layer->cs().name() == v->readSystem);
        // Each shape must carry the version's mark and have its first point at the x that
        // MakeLayer gave it.
        for (int i = 0; whole && i < layer->shapeCount(); ++i)
            whole = layer->shapeAt(i).fieldText("Version") == v->mark &&
                    std::abs(layer->shapeAt(i).parts()[0][0].x - (v->x + i * 0.01)) < 1e-6;
        if (whole)
            return v == &kA ? kVersionA : kVersionB;
    }
    return kMixed;
}

}  // namespace

// The parameter is the file name, and its extension picks the format.
class LayerSaveKill : public ::testing::TestWithParam<const char*> {};

TEST_P(LayerSaveKill, WhatOpensIsWhollyOneVersionAndNothingIsLeft)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QString::fromLatin1(GetParam())).toStdString();
    const auto a = MakeLayer(kA);
    const auto b = MakeLayer(kB);
    // B is saved first and A second, each reopened to learn its readSystem, so the files left are
    // version A, which the assert checks.
    Save(*b, kB, path);
    kB.readSystem = OpenVectorLayer(path)->cs().name();
    Save(*a, kA, path);
    kA.readSystem = OpenVectorLayer(path)->cs().name();
    // The directory listing after a clean save; every killed round must leave exactly this.
    const QStringList files = kill_child::Entries(dir.path());
    ASSERT_EQ(OpenedVersion(path), kVersionA);

    // Kill moments spread over about four saves, so that they fall in the
    // first, the later ones and between them alike.
    const auto started = std::chrono::steady_clock::now();
    // Four timed saves give the span the kill delays are drawn from.
    for (int i = 0; i < 2; ++i) {
        Save(*b, kB, path);
        Save(*a, kA, path);
    }
    const long fourSaves = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    std::mt19937 random(std::random_device{}());
    // From 1 microsecond up to just past four saves.
    std::uniform_int_distribution<long> delay(1, fourSaves + 1);
    int seen[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const long microseconds = delay(random);
        SCOPED_TRACE(microseconds);
        int saves = 0;
        ASSERT_TRUE(kill_child::RunUntilKilled(microseconds, [&] {
            // The first save in the child is B, so a kill during it must leave either A or B.
            if (++saves % 2)
                Save(*b, kB, path);
            else
                Save(*a, kA, path);
        }));
        kill_child::AgeEntries(dir.path());
        const int opened = kill_child::InNewProcess([&] { return OpenedVersion(path); });
        ASSERT_TRUE(opened == kVersionA || opened == kVersionB) << "round " << round << " opened " << opened;
        // Index 0 counts rounds that opened the old version, A; index 1 counts those that opened
        // B.
        ++seen[opened - kVersionA];
        // Files a killed save left behind must be gone once the open has run.
        EXPECT_EQ(kill_child::Entries(dir.path()), files) << "round " << round;
    }
    RecordProperty("opened_old", seen[0]);
    RecordProperty("opened_new", seen[1]);
}

// Each instance is named by its extension: "wells.shp" gives "shp".
INSTANTIATE_TEST_SUITE_P(Formats, LayerSaveKill, ::testing::Values("wells.shp", "wells.tab"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(std::string(info.param).find('.') + 1);
                         });
