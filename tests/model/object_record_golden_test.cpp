// Records of the structural kinds, byte for byte; the expected bytes are
// typed from the record layout, not produced by the writer.

#include "model/object_borehole.h"
#include "model/object_kinds.h"
#include "model/object_scenario.h"
#include "model/object_unit.h"
#include "model/object_wellfield.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

namespace {

// Serializes one object and returns the bytes, for comparison with hand-typed records.
std::vector<std::uint8_t> Written(const TObjectBase& object)
{
    StreamWriter writer;
    WriteObject(object, writer);
    return writer.take();
}

// Reads a whole record back and checks that it was consumed exactly.
std::unique_ptr<TObjectBase> ReadAll(const std::vector<std::uint8_t>& bytes)
{
    StreamReader reader(bytes);
    auto object = ReadObject(reader);
    // The check runs inside the helper, so every test that reads a record also proves nothing is
    // left over.
    EXPECT_EQ(reader.remaining(), 0u);
    return object;
}

// A text is stored as an int32 byte count followed by UTF-16 code units, low byte first. "Default"
// has 7 units, so its count is 0x0E (14).
const char* const kDefault = "0E000000 4400 6500 6600 6100 7500 6C00 7400";  // "Default"
const char* const kNone = "08000000 4E00 6F00 6E00 6500";                    // "None"
// The little-endian bytes of -1.0, which fills several borehole and wellfield fields in new
// objects.
const char* const kMinusOne = "000000000000F0BF";

TEST(ObjectRecordGolden, StudyAreaWithEmptyNameIsTwelveZeroBytes)
{
    TObjectBase area;
    // A default object has type 0, image 0 and an empty name. That is three zero int32 fields and
    // no text bytes, and it reads back as okStudyArea.
    const auto expected = Hex("00000000 00000000 00000000");
    EXPECT_EQ(Written(area), expected);
    auto copy = ReadAll(expected);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ObjType, okStudyArea);
    EXPECT_EQ(copy->ObjName, "");
}

TEST(ObjectRecordGolden, ScenarioS1)
{
    TObjectScenario scenario;
    scenario.ObjType = okScenario;
    scenario.ObjImage = 1;
    scenario.ObjName = "S1";
    const auto expected = Hex("01000000 01000000 04000000 5300 3100");
    EXPECT_EQ(Written(scenario), expected);

    auto copy = ReadAll(expected);
    ASSERT_TRUE(dynamic_cast<TObjectScenario*>(copy.get()));
    EXPECT_EQ(copy->ObjImage, 1);
    EXPECT_EQ(copy->ObjName, "S1");
}

TEST(ObjectRecordGolden, NameOutsideBasicPlaneIsASurrogatePair)
{
    TObjectScenario scenario;
    scenario.ObjType = okScenario;
    scenario.ObjImage = 1;
    scenario.ObjName = "\U0001F600x";  // two code units, then one
    // U+1F600 takes two UTF-16 code units, D83D and DE00, stored low byte first, followed by 'x',
    // so the name is 6 bytes long.
    const auto expected = Hex("01000000 01000000 06000000 3DD8 00DE 7800");
    EXPECT_EQ(Written(scenario), expected);
    EXPECT_EQ(ReadAll(expected)->ObjName, "\U0001F600x");
}

TEST(ObjectRecordGolden, FreshWellfield)
{
    TObjectWellfield wellfield;
    wellfield.ObjType = okWellfield;
    wellfield.ObjImage = 2;
    wellfield.ObjName = "W";
    const auto expected = Hex(std::string("02000000 02000000 02000000 5700") +
                              "01000000"          // PumpSteps
                              "0000000000003840"  // PumpHours 24
                              "9CC420B07268C13F"  // DrawdownF 0.136
                              "CDCCCCCCCCCCEC3F"  // DrawdownU 0.9
                              "0000000000003E40"  // BlowYieldF 30
                              "0000000000000840"  // BlowYieldU 3
                              "333333333333C33F"  // PumpingF 0.15
                              "CDCCCCCCCCCCEC3F"  // PumpingU 0.9
                              "333333333333C33F"  // AquiferF 0.15
                              "2D431CEBE2361A3F"  // AquiferU 0.0001
                              "0000000000804140"  // RechargeF 35
                              "000000000000F03F"  // RechargeU 1
                              + kMinusOne + kMinusOne + kMinusOne + kMinusOne);
    // 136 is the 12-byte head, the 4-byte PumpSteps and 15 doubles. Each name code unit adds 2,
    // and "W" has one.
    ASSERT_EQ(expected.size(), 136u + 2 * 1);
    EXPECT_EQ(Written(wellfield), expected);

    auto copy = ReadAll(expected);
    auto* read = dynamic_cast<TObjectWellfield*>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PumpSteps, 1);
    EXPECT_EQ(read->AquiferU, 0.0001);
    EXPECT_EQ(read->AbsLow, -1);
}

TEST(ObjectRecordGolden, FreshUnitIsHeadThenZeros)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    unit.ObjImage = kImageQuaternary;
    // 14 empty texts and 49 zero doubles: 448 zero bytes after the head.
    auto expected = Hex("04000000 03000000 00000000");
    expected.resize(12 + 14 * 4 + 49 * 8, 0);
    EXPECT_EQ(Written(unit), expected);

    auto copy = ReadAll(expected);
    auto* read = dynamic_cast<TObjectUnit*>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ObjImage, kImageQuaternary);
    // The FAAYM data exists after reading even though the record held no series for it.
    ASSERT_TRUE(read->FAAYM);
    EXPECT_TRUE(read->AAYM().Quat.TS_Rainfall.empty());
    EXPECT_TRUE(read->AAYM().Quat.TS_TransQy.empty());
}

TEST(ObjectRecordGolden, UnitStoresEnvironmentalClassBeforeStressClass)
{
    TObjectUnit unit;
    unit.ObjType = okUnit;
    unit.ObjImage = kImageUnitOfAnalysis;
    SetProperty(unit, "ClassSLC", std::string("S"));
    SetProperty(unit, "ClassEIC", std::string("E"));
    SetProperty(unit, "ClassWQC", std::string("W"));
    const auto bytes = Written(unit);
    // 460 is the 12-byte head plus 448 body bytes. Each one-letter class text adds 2 bytes.
    ASSERT_EQ(bytes.size(), 460u + 3 * 2);
    const std::vector<std::uint8_t> tail(bytes.end() - 18, bytes.end());
    // The last 18 bytes are three 6-byte texts, written in the order EIC, SLC, WQC, whatever order
    // they were set in.
    EXPECT_EQ(tail, Hex("02000000 4500 02000000 5300 02000000 5700"));

    auto copy = ReadAll(bytes);
    auto* read = dynamic_cast<TObjectUnit*>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ClassSLC, "S");
    EXPECT_EQ(read->ClassEIC, "E");
}

TEST(ObjectRecordGolden, FreshBorehole)
{
    TObjectBorehole borehole;
    borehole.ObjType = okBorehole;
    borehole.ObjImage = 5;
    const std::string zero = "0000000000000000";
    const auto expected = Hex(std::string("05000000 05000000 00000000") +
                              "00000000"                                 // WKT
                              + zero + zero + zero + zero +              // X Y Z Q
                              "9A9999999999B93F"                         // QInc 0.1
                              "0000000000001440"                         // StatWL 5
                              "0000000000004940"                         // Strike 50
                              "0000000000001440"                         // Yield 5
                              + kDefault + "0000000000002440"            // TSel, TDef 10
                              "0000000000002440"                         // TCal 10
                              + kDefault + "FCA9F1D24D62503F"            // SSel, SDef 0.001
                              "FCA9F1D24D62503F"                         // SCal
                              + kDefault + "7B14AE47E17AB43F"            // RadSel, RadDef 0.08
                              "7B14AE47E17AB43F"                         // RadCal
                              + zero                                     // RadiusDD
                              + kNone + kNone                            // Micro, Param
                              + kMinusOne + kMinusOne + kMinusOne + kMinusOne + kMinusOne  // ParVal..ParLast
                              + kMinusOne + kMinusOne + kMinusOne + kMinusOne              // thresholds
                              + "00000000 00000000");                    // head and risk curves
    // The 282 body bytes are a 4-byte empty WKT, 3 texts of 18 bytes, 2 texts of 12 bytes, 30
    // doubles, and two empty curve counts: 4 + 54 + 24 + 240 + 8.
    ASSERT_EQ(expected.size(), 12u + 282u);
    EXPECT_EQ(Written(borehole), expected);

    auto copy = ReadAll(expected);
    auto* read = dynamic_cast<TObjectBorehole*>(copy.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->TSel, "Default");
    EXPECT_EQ(read->Micro, "None");
    // Both curve counts are zero, which matches a pump step of 0.
    EXPECT_EQ(read->PumpStep(), 0);
}

TEST(ObjectRecordGolden, BoreholeCurvesAreCountThenPairs)
{
    TObjectBorehole borehole;
    borehole.ObjType = okBorehole;
    // SetPumpStep(1) gives both the head and risk curves one entry. Each curve is written as a
    // 4-byte count and one 16-byte pair, so together they make the last 40 bytes.
    borehole.SetPumpStep(1);
    borehole.GetHeadArray()[0] = {1.0, 3.0};
    borehole.GetRiskArray()[0] = {1.0, 5.0};
    const auto bytes = Written(borehole);
    const std::vector<std::uint8_t> tail(bytes.end() - 40, bytes.end());
    EXPECT_EQ(tail, Hex("01000000 000000000000F03F 0000000000000840"
                        "01000000 000000000000F03F 0000000000001440"));
}

} // namespace
