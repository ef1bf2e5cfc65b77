// Round trips and damaged records of the structural kinds.

#include "model/object_borehole.h"
#include "model/object_kinds.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>

namespace {

const std::int32_t kStructuralKinds[] = {okStudyArea, okScenario, okWellfield, okUnit,
                                         okBorehole,  okNoflow,   okRiver,     okWetland};

// An object whose every published value differs from every other, so a
// swapped pair of fields shows; the name holds a character outside the BMP.
std::unique_ptr<TObjectBase> Filled(std::int32_t code)
{
    auto object = CreateObject(code);
    object->ObjType = code;
    object->ObjImage = 40 + code;
    object->ObjName = "N\U0001D11E" + std::to_string(code);
    const PropertyTable& table = PropertiesOf(*object);
    for (std::size_t k = 3; k < table.size(); ++k) {
        switch (table[k].type) {
        case PropertyType::Integer: table[k].set(*object, static_cast<std::int32_t>(700 + k)); break;
        case PropertyType::Float: table[k].set(*object, 1000.0 + k + 0.125); break;
        case PropertyType::Text: table[k].set(*object, std::to_string(k).append("\u00e9")); break;
        case PropertyType::Shape: table[k].set(*object, ShapeRef{static_cast<std::int64_t>(k + 1)}); break;
        }
    }
    if (auto* b = dynamic_cast<TObjectBorehole*>(object.get())) {
        b->SetPumpStep(3);
        for (int i = 0; i < 3; ++i) {
            b->GetHeadArray()[i] = {i + 0.5, i + 10.5};
            b->GetRiskArray()[i] = {i + 20.5, i + 30.5};
        }
    }
    return object;
}

std::vector<std::uint8_t> Written(const TObjectBase& object)
{
    StreamWriter writer;
    WriteObject(object, writer);
    return writer.take();
}

TEST(ObjectRecord, RoundTripKeepsEveryStoredValue)
{
    for (std::int32_t code : kStructuralKinds) {
        SCOPED_TRACE(code);
        const auto original = Filled(code);
        const auto bytes = Written(*original);
        StreamReader reader(bytes);
        const auto copy = ReadObject(reader);
        ASSERT_TRUE(copy);
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_EQ(FindKind(code)->className, FindKind(copy->ObjType)->className);
        for (const PropertyInfo& info : PropertiesOf(*original)) {
            SCOPED_TRACE(info.name);
            if (info.type == PropertyType::Shape)
                EXPECT_TRUE(std::get<ShapeRef>(info.get(*copy)).empty());  // not stored
            else
                EXPECT_EQ(info.get(*copy), info.get(*original));
        }
        // Whatever the table does not reach (the curves) must come back too.
        EXPECT_EQ(Written(*copy), bytes);
    }
}

// The stored fields of each kind in record order, as the layout lists them
// (the unit's ClassEIC before ClassSLC). The writer and reader share one field
// list, so only this catches a pair swapped in that list.
TEST(ObjectRecord, FieldsAreStoredInLayoutOrder)
{
    const struct {
        std::int32_t code;
        const char* fields;
    } cases[] = {
        {okStudyArea, ""},
        {okScenario, ""},
        {okWellfield, "PumpSteps PumpHours DrawdownF DrawdownU BlowYieldF BlowYieldU PumpingF PumpingU AquiferF "
                      "AquiferU RechargeF RechargeU AbsHigh RecHigh RecLow AbsLow"},
        {okUnit, "WKT Zone Quat Scale Area Level DSL SYieldSel SYieldDef SYieldGRA SYieldCal ExistingUse FirmYield "
                 "NormalYield RechargeSel RechargeDef RechargeGRA RechargeCal RechargeThr RechargeLim HydroMAP "
                 "HydroMAR HydroMAE BaseSelect BaseDefault BaseHughes BasePitman BaseSchultz BaseVTonder "
                 "BaseCalculate BaseNoFlow ET_Model ET_Extinct ET_Riparian ET_Jan ET_Feb ET_Mar ET_Apr ET_May "
                 "ET_Jun ET_Jul ET_Aug ET_Sep ET_Oct ET_Nov ET_Dec RD_Pop RD_BHN RD_Dep CalBHN CalUSE CalBFV "
                 "CalAAY CalNEW CalRDM CalOLD CalRES AquiferType Indicator VostLevel ClassEIC ClassSLC ClassWQC"},
        {okBorehole, "WKT X Y Z Q QInc StatWL Strike Yield TSel TDef TCal SSel SDef SCal RadSel RadDef RadCal "
                     "RadiusDD Micro Param ParVal ParMin ParMax ParAvg ParLast AbsHigh RecHigh RecLow AbsLow"},
        {okNoflow, "WKT"},
        {okRiver, "WKT T i"},
        {okWetland, "WKT T i"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto object = Filled(c.code);
        StreamWriter expected;
        expected.writeInt32(object->ObjType);
        expected.writeInt32(object->ObjImage);
        expected.writeText(object->ObjName);
        std::istringstream names(c.fields);
        for (std::string name; names >> name;) {
            const auto value = GetProperty(*object, name);
            ASSERT_TRUE(value) << name;
            if (const auto* i = std::get_if<std::int32_t>(&*value))
                expected.writeInt32(*i);
            else if (const auto* d = std::get_if<double>(&*value))
                expected.writeDouble(*d);
            else
                expected.writeText(std::get<std::string>(*value));
        }
        if (const auto* b = dynamic_cast<const TObjectBorehole*>(object.get())) {
            expected.writeValueSeries(b->GetHeadArray());
            expected.writeValueSeries(b->GetRiskArray());
        }
        EXPECT_EQ(Written(*object), expected.bytes());
    }
}

// The borehole's curves as stored: count, then (x, y) pairs.
std::vector<std::uint8_t> BoreholeWithCurves(int headCount, int riskCount)
{
    TObjectBorehole b;
    b.ObjType = okBorehole;
    auto bytes = Written(b);
    bytes.resize(bytes.size() - 8);  // drop the two empty curves
    StreamWriter tail;
    tail.writeInt32(headCount);
    for (int i = 0; i < headCount; ++i) {
        tail.writeDouble(i + 1.0);
        tail.writeDouble(i + 100.0);
    }
    tail.writeInt32(riskCount);
    for (int i = 0; i < riskCount; ++i) {
        tail.writeDouble(i + 2.0);
        tail.writeDouble(i + 200.0);
    }
    bytes.insert(bytes.end(), tail.bytes().begin(), tail.bytes().end());
    return bytes;
}

TEST(ObjectRecord, BoreholeCurvesEndWithTheRiskCount)
{
    const struct {
        int head, risk;
    } cases[] = {{61, 61}, {3, 2}, {2, 3}, {0, 2}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.head) + "/" + std::to_string(c.risk));
        const auto bytes = BoreholeWithCurves(c.head, c.risk);
        StreamReader reader(bytes);
        const auto object = ReadObject(reader);
        auto* b = dynamic_cast<TObjectBorehole*>(object.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(reader.remaining(), 0u);
        EXPECT_EQ(b->PumpStep(), c.risk);
        ASSERT_EQ(b->GetHeadArray().size(), static_cast<std::size_t>(c.risk));
        ASSERT_EQ(b->GetRiskArray().size(), static_cast<std::size_t>(c.risk));
        for (int i = 0; i < c.risk; ++i) {
            const bool stored = i < c.head;
            EXPECT_EQ(b->GetHeadArray()[i].x, stored ? i + 1.0 : 0.0);
            EXPECT_EQ(b->GetHeadArray()[i].y, stored ? i + 100.0 : 0.0);
            EXPECT_EQ(b->GetRiskArray()[i].x, i + 2.0);
            EXPECT_EQ(b->GetRiskArray()[i].y, i + 200.0);
        }
    }
}

// Every prefix of a record is a record cut short: the reader must refuse it
// without reading past its end (each prefix gets its own exact-size buffer,
// so an overrun shows under AddressSanitizer). Prefixes of fewer than four
// bytes lack even the kind code and make no object.
TEST(ObjectRecord, EveryTruncationIsRefused)
{
    for (std::int32_t code : kStructuralKinds) {
        SCOPED_TRACE(code);
        const auto bytes = Written(*Filled(code));
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            StreamReader reader(prefix);
            std::unique_ptr<TObjectBase> object;
            EXPECT_THROW(object = ReadObject(reader), StreamError) << "length " << n;
            EXPECT_FALSE(object);
            EXPECT_LE(reader.position(), n);
        }
    }
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(ObjectRecord, BadLengthsAreRefused)
{
    // A fresh borehole with an empty name: name length at 8, TSel's length
    // after the head, WKT and eight doubles, the two curve counts last.
    TObjectBorehole fresh;
    fresh.ObjType = okBorehole;
    const auto record = Written(fresh);
    const std::size_t nameAt = 8, tselAt = 12 + 4 + 8 * 8, headAt = record.size() - 8, riskAt = record.size() - 4;
    const struct {
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {nameAt, 1},       {nameAt, 3},        {nameAt, -2},      {nameAt, INT_MAX - 1}, {nameAt, INT_MIN},
        {nameAt, static_cast<std::int32_t>(record.size())},  // even, but longer than what remains
        {tselAt, 13},      {tselAt, 16},       {tselAt, -14},     {tselAt, INT_MAX - 1},
        {headAt, 1},       {headAt, -1},       {headAt, INT_MAX}, {headAt, 0x10000000},
        {riskAt, 1},       {riskAt, -5},       {riskAt, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + ":" + std::to_string(c.value));
        auto bytes = record;
        PutInt32(bytes, c.at, c.value);
        StreamReader reader(bytes);
        EXPECT_THROW(ReadObject(reader), StreamError);
    }
}

TEST(ObjectRecord, CodesThatNameNoKindMakeNoObject)
{
    for (std::int32_t code : {3, 6, 7, 8, 9, -1, 20, INT_MIN}) {
        auto bytes = Hex("00000000 00000000 00000000");
        PutInt32(bytes, 0, code);
        StreamReader reader(bytes);
        EXPECT_FALSE(ReadObject(reader)) << code;
        EXPECT_EQ(reader.position(), 4u);
    }
}

} // namespace
