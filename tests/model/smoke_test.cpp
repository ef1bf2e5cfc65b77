/*
 * Writes a plain base object and reads it back through ReadObject, checking that its name survives
 * the round trip.
 */
#include "model/object_kinds.h"

#include <gtest/gtest.h>

TEST(ObjectKinds, StudyAreaRoundTrip)
{
    TObjectBase area;
    area.ObjName = "Study Area";
    StreamWriter writer;
    area.WriteToStream(writer);
    StreamReader reader(writer.bytes());
    auto copy = ReadObject(reader);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ObjName, "Study Area");
}
