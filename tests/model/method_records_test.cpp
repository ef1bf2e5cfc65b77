// Stream records of the recharge and baseflow method kinds.

#include "model/baseflow_methods.h"
#include "model/object_kinds.h"
#include "model/recharge_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes one object with WriteObject and returns the resulting bytes, so tests can compare them
// whole.
Bytes recordOf(const TObjectBase& object)
{
    StreamWriter writer;
    WriteObject(object, writer);
    return writer.take();
}

// Each int is cast to a byte, which lets expected records be typed as hex literals.
void append(Bytes& out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
}

// Times step by 31.5 and values by 1.25 from the seed, so series built from different seeds never
// share an entry.
TTimeSeriesArray series(std::size_t count, double seed)
{
    TTimeSeriesArray s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = {seed + static_cast<double>(i) * 31.5, seed * 0.5 + static_cast<double>(i) * 1.25};
    return s;
}

// Each size is set before its copy, because the copy writes into entries that already exist.
// SetRainSize also sizes the fit array, which is filled with 123 so that a stored fit would show
// up on reading back.
void fillSeries(TWaterLevelMethod& m, std::size_t rain, std::size_t level)
{
    m.SetRainSize(static_cast<int>(rain));
    std::ranges::copy(series(rain, 36526), m.GetRainArray().begin());
    m.SetLevelSize(static_cast<int>(level));
    std::ranges::copy(series(level, 36600.25), m.GetLevelArray().begin());
    for (TTimeSeries& f : m.GetFitArray())
        f.f = 123;  // never stored
}

} // namespace

TEST(MethodRecords, ChlorideGoldenBytes)
{
    TObjectChloride cl;
    cl.ObjType = okChloride;
    cl.ObjImage = 13;
    cl.ObjName = "C";
    cl.SeaDist = 1000;
    cl.CalcCL = 0;
    cl.RainCL = 1;
    cl.BoreCL = 10;
    cl.RechCL = 2;

    Bytes expected;
    // The head is ObjType 13, ObjImage 13, and the name's length in bytes (2), followed by "C" in
    // UTF-16 with the low byte first. The five doubles then follow in property order,
    // little-endian.
    append(expected, {0x0D, 0, 0, 0, 0x0D, 0, 0, 0, 0x02, 0, 0, 0, 0x43, 0x00});
    append(expected, {0, 0, 0, 0, 0, 0x40, 0x8F, 0x40});  // 1000
    append(expected, {0, 0, 0, 0, 0, 0, 0, 0});           // 0
    append(expected, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});     // 1
    append(expected, {0, 0, 0, 0, 0, 0, 0x24, 0x40});     // 10
    append(expected, {0, 0, 0, 0, 0, 0, 0x00, 0x40});     // 2
    EXPECT_EQ(recordOf(cl), expected);
    // The record is the 12-byte head, 2 name bytes and five 8-byte doubles: 12 + 2 + 40.
    EXPECT_EQ(expected.size(), 52u + 2u);
}

TEST(MethodRecords, EarthWithThreeRainMonthsAndNoLevels)
{
    TObjectEarth e;
    e.ObjType = okEarth;
    e.ObjImage = 14;
    e.ObjName = "E";
    e.RechERH = 10;
    e.Resistance = 2;
    e.SYield = 0.5;
    e.SetRainSize(3);
    e.GetRainArray()[0] = {1, 100};
    e.GetRainArray()[1] = {2, 50};
    e.GetRainArray()[2] = {4, 80};
    // The fit array already has three entries after SetRainSize. This value must not appear in the
    // record.
    e.GetFitArray()[1].f = 9;

    Bytes expected;
    append(expected, {0x0E, 0, 0, 0, 0x0E, 0, 0, 0, 0x02, 0, 0, 0, 0x45, 0x00});
    append(expected, {0, 0, 0, 0, 0, 0, 0x24, 0x40});  // 10
    append(expected, {0, 0, 0, 0, 0, 0, 0x00, 0x40});  // 2
    append(expected, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});  // 0.5
    // A series is written as its int32 count followed by one (t, f) double pair per entry, 16
    // bytes each.
    append(expected, {0x03, 0, 0, 0});
    append(expected, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x59, 0x40});  // 1, 100
    append(expected, {0, 0, 0, 0, 0, 0, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0x49, 0x40});  // 2, 50
    append(expected, {0, 0, 0, 0, 0, 0, 0x10, 0x40, 0, 0, 0, 0, 0, 0, 0x54, 0x40});  // 4, 80
    append(expected, {0, 0, 0, 0});  // no levels
    const Bytes record = recordOf(e);
    EXPECT_EQ(record, expected);

    StreamReader reader(record);
    auto copy = ReadObject(reader);
    ASSERT_TRUE(copy);
    auto& back = dynamic_cast<TObjectEarth&>(*copy);
    EXPECT_EQ(back.RainSize, 3);
    EXPECT_EQ(back.LevelSize, 0);
    EXPECT_TRUE(back.GetLevelArray().empty());
    // Reading sizes the fit array from the rain count and leaves every entry at zero.
    ASSERT_EQ(back.GetFitArray().size(), 3u);
    for (const TTimeSeries& f : back.GetFitArray())
        EXPECT_EQ(f.f, 0.0);
    EXPECT_EQ(back.GetRainArray()[2].t, 4.0);
    EXPECT_EQ(back.GetRainArray()[2].f, 80.0);
}

// Every kind, every stored field distinct; what is not stored reads back as 0.
TEST(MethodRecords, RoundTripEveryMethodKind)
{
    struct Case {
        std::int32_t code;
        std::set<std::string> notStored;
        std::size_t rain, level, flow;
        std::size_t bodyBytes;  // after the head
    };
    // Body sizes are the stored doubles, then each series as a 4-byte count plus 16 bytes per
    // entry. EARTH is 3 doubles, 3 rain and 2 level entries: 24 + 4 + 48 + 4 + 32. CRD has eight
    // float properties but stores six, because MAP and Area are not written.
    const Case cases[] = {
        {okChloride, {}, 0, 0, 0, 40},
        {okEarth, {}, 3, 2, 0, 24 + 4 + 48 + 4 + 32},
        {okCRD, {"MAP", "Area"}, 2, 3, 0, 48 + 4 + 32 + 4 + 48},
        {okSVF, {"Area"}, 4, 1, 0, 32 + 4 + 64 + 4 + 16},
        {okIsotope, {}, 0, 0, 0, 24},
        {okHerold, {}, 0, 0, 5, 32 + 4 + 80},
        {okBalance, {}, 0, 0, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto object = CreateObject(c.code);
        ASSERT_TRUE(object);
        object->ObjType = c.code;
        object->ObjImage = c.code;
        object->ObjName = "Méthode \xF0\x9F\x8C\xA7";  // outside the basic plane too
        double value = 1.5;
        // Each float property gets a different value (2.625, 3.75, …), so a field written or read
        // in the wrong slot cannot match by chance.
        for (const PropertyInfo& p : PropertiesOf(*object)) {
            if (p.type == PropertyType::Float)
                p.set(*object, value += 1.125);
        }
        if (auto* m = dynamic_cast<TWaterLevelMethod*>(object.get()))
            fillSeries(*m, c.rain, c.level);
        if (auto* h = dynamic_cast<TObjectHerold*>(object.get())) {
            h->SetFlowSize(static_cast<int>(c.flow));
            std::ranges::copy(series(c.flow, 40000.75), h->GetFlowArray().begin());
        }

        const Bytes record = recordOf(*object);
        const std::size_t head = 12 + 20;  // "Méthode " is 8 code units, the emoji 2
        EXPECT_EQ(record.size(), head + c.bodyBytes);

        StreamReader reader(record);
        auto copy = ReadObject(reader);
        ASSERT_TRUE(copy);
        // The reader must end exactly at the record's end, so no field is read twice or skipped.
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_EQ(copy->ObjType, c.code);
        EXPECT_EQ(copy->ObjImage, c.code);
        EXPECT_EQ(copy->ObjName, object->ObjName);
        for (const PropertyInfo& p : PropertiesOf(*object)) {
            if (p.type != PropertyType::Float)
                continue;
            if (c.notStored.count(p.name))
                EXPECT_EQ(std::get<double>(p.get(*copy)), 0.0) << p.name;
            else
                EXPECT_EQ(p.get(*copy), p.get(*object)) << p.name;
        }
        auto sameSeries = [](const TTimeSeriesArray& a, const TTimeSeriesArray& b) {
            return std::ranges::equal(a, b, [](const TTimeSeries& x, const TTimeSeries& y) { return x.t == y.t && x.f == y.f; });
        };
        if (auto* m = dynamic_cast<TWaterLevelMethod*>(copy.get())) {
            const auto& original = dynamic_cast<TWaterLevelMethod&>(*object);
            EXPECT_TRUE(sameSeries(m->GetRainArray(), original.GetRainArray()));
            EXPECT_TRUE(sameSeries(m->GetLevelArray(), original.GetLevelArray()));
            EXPECT_EQ(m->RainSize, static_cast<int>(c.rain));
            EXPECT_EQ(m->LevelSize, static_cast<int>(c.level));
            // Like the fit array, the series comes back as zeroed entries, one per rain entry.
            EXPECT_TRUE(sameSeries(m->GetFitArray(), TTimeSeriesArray(c.rain)));
        }
        if (auto* h = dynamic_cast<TObjectHerold*>(copy.get())) {
            const auto& original = dynamic_cast<TObjectHerold&>(*object);
            EXPECT_TRUE(sameSeries(h->GetFlowArray(), original.GetFlowArray()));
            EXPECT_EQ(h->FlowSize, static_cast<int>(c.flow));
            EXPECT_TRUE(sameSeries(h->GetFitArray(), TTimeSeriesArray(c.flow)));
        }
    }
}

TEST(MethodRecords, TruncatedRecordsFailCleanly)
{
    // This covers every code from okChloride to okBalance. The series are filled so that cuts also
    // land inside counts and pairs.
    for (std::int32_t code = okChloride; code <= okBalance; ++code) {
        SCOPED_TRACE(code);
        auto object = CreateObject(code);
        ASSERT_TRUE(object);
        object->ObjType = code;
        object->ObjName = "Cut";
        if (auto* m = dynamic_cast<TWaterLevelMethod*>(object.get()))
            fillSeries(*m, 3, 2);
        if (auto* h = dynamic_cast<TObjectHerold*>(object.get()))
            h->SetFlowSize(3);
        const Bytes record = recordOf(*object);
        for (std::size_t cut = 0; cut < record.size(); ++cut) {
            // The reader sees only the first cut bytes. Every prefix shorter than the whole record
            // must throw, including the empty one.
            StreamReader reader(record.data(), cut);
            EXPECT_THROW(ReadObject(reader), StreamError) << "cut at " << cut;
        }
    }
}

TEST(MethodRecords, SeriesCountBeyondTheRecordIsRefused)
{
    TObjectSVF svf;
    svf.ObjType = okSVF;
    Bytes record = recordOf(svf);
    // Rain count sits after the head (12 bytes) and four doubles.
    const std::size_t at = 12 + 32;
    // A count of -1 is negative. A count of 1 promises a 16-byte pair where only the 4-byte level
    // count remains. 0x7FFFFFFF far exceeds the record.
    for (std::int32_t count : {-1, 1, 0x7FFFFFFF}) {
        Bytes bad = record;
        std::memcpy(bad.data() + at, &count, 4);
        StreamReader reader(bad);
        EXPECT_THROW(ReadObject(reader), StreamError) << count;
    }
}

TEST(MethodKinds, CodesClassesAndPropertyOrder)
{
    struct Case {
        std::int32_t code;
        const char* className;
        std::vector<std::string> own;
    };
    const Case cases[] = {
        {okChloride, "TObjectChloride", {"SeaDist", "CalcCL", "RainCL", "BoreCL", "RechCL"}},
        {okEarth, "TObjectEarth", {"RechERH", "Resistance", "SYield", "RainSize", "LevelSize"}},
        {okCRD, "TObjectCRD",
         {"MAP", "Area", "RechCRD", "Fraction", "Cutoff", "SYield", "Inflow", "Outflow", "RainSize", "LevelSize"}},
        {okSVF, "TObjectSVF", {"Area", "RechSVF", "SYield", "Inflow", "Outflow", "RainSize", "LevelSize"}},
        {okIsotope, "TObjectIsotope", {"MAP", "Diff2H", "RechISO"}},
        {okHerold, "TObjectHerold", {"PG", "QGmax", "Decay", "GroundQ", "FlowSize"}},
        {okBalance, "TObjectBalance", {"RiverC", "RunoffC", "GroundC", "TotalQ", "GroundQ"}},
    };
    for (const Case& c : cases) {
        const KindOperations* ops = FindKind(c.code);
        ASSERT_TRUE(ops) << c.code;
        EXPECT_STREQ(ops->className, c.className);
        std::vector<std::string> names;
        for (const PropertyInfo& p : ops->properties())
            names.push_back(p.name);
        // Every kind starts with the three base properties in this order, followed by its own.
        std::vector<std::string> expected = {"ObjType", "ObjImage", "ObjName"};
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(names, expected) << c.className;
    }

    // Writing a size property changes only the number.
    auto earth = CreateObject(okEarth);
    earth->ObjType = okEarth;
    // Lookup by property name accepts a different case here, unlike FindEditRule. Setting the size
    // does not resize the rain array.
    ASSERT_TRUE(SetProperty(*earth, "rainsize", 7));
    EXPECT_EQ(static_cast<TObjectEarth&>(*earth).RainSize, 7);
    EXPECT_TRUE(static_cast<TObjectEarth&>(*earth).GetRainArray().empty());
}
