// The object record reader fed damaged records of every kind: each reads
// (and writes back) or is refused with a StreamError.
#include "fixtures/fuzz/fuzz_run.h"

#include "model/object_borehole.h"
#include "model/object_kinds.h"

#include <gtest/gtest.h>

namespace {

// A record of every kind in the table, with a value in every published field
// and, for a borehole, both curves, so that every count and length is there
// to be damaged.
std::vector<fuzz::Bytes> RecordOfEveryKind()
{
    std::vector<fuzz::Bytes> records;
    for (std::int32_t code = 0; code < 64; ++code) {
        std::unique_ptr<TObjectBase> object = CreateObject(code);
        if (!object)
            continue;
        object->ObjType = code;
        object->ObjName = "Kind \u00e9 " + std::to_string(code);
        const PropertyTable& table = PropertiesOf(*object);
        for (std::size_t k = 3; k < table.size(); ++k) {
            switch (table[k].type) {
            case PropertyType::Integer: table[k].set(*object, static_cast<std::int32_t>(k)); break;
            case PropertyType::Float: table[k].set(*object, k + 0.5); break;
            case PropertyType::Text: table[k].set(*object, std::to_string(k).append(" t")); break;
            case PropertyType::Shape: break;
            }
        }
        if (auto* borehole = dynamic_cast<TObjectBorehole*>(object.get())) {
            borehole->SetPumpStep(3);
            for (int i = 0; i < 3; ++i) {
                borehole->GetHeadArray()[i] = {i + 0.5, i + 10.5};
                borehole->GetRiskArray()[i] = {i + 20.5, i + 30.5};
            }
        }
        StreamWriter writer;
        WriteObject(*object, writer);
        records.push_back(writer.take());
    }
    return records;
}

TEST(ReaderFuzz, ObjectRecord)
{
    fuzz::Campaign campaign;
    campaign.name = "object-record";
    campaign.seeds = RecordOfEveryKind();
    ASSERT_GE(campaign.seeds.size(), 15u);
    campaign.addCorpus(campaign.name);
    campaign.read = [](const fuzz::Bytes& input) {
        StreamReader reader(input.data(), input.size());
        try {
            const std::unique_ptr<TObjectBase> object = ReadObject(reader);
            if (object) {
                // What was read is written again when the project is saved.
                StreamWriter writer;
                WriteObject(*object, writer);
            }
            return fuzz::Read();
        } catch (const StreamError& error) {
            return fuzz::Refused(error);
        }
    };
    fuzz::RunInTest(campaign);
}

}  // namespace
