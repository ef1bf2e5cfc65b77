#pragma once
// Kind codes stored in ObjType and written first in every object record.

#include <cstdint>

enum TObjectKind : std::int32_t {
    okStudyArea = 0,
    okScenario = 1,
    okWellfield = 2,
    okUnit = 4,
    okBorehole = 5,
    okNoflow = 10,
    okRiver = 11,
    okWetland = 12,
    okChloride = 13,
    okEarth = 14,
    okCRD = 15,
    okSVF = 16,
    okIsotope = 17,
    okHerold = 18,
    okBalance = 19,
};

// Tree pictures of the two unit flavours; every other kind shows its own code.
constexpr std::int32_t kImageQuaternary = 3;
constexpr std::int32_t kImageUnitOfAnalysis = 4;

// True for the fifteen codes that name a kind; 3, 6..9, negatives and >19 do not.
constexpr bool IsObjectKind(std::int32_t code)
{
    return code == 0 || code == 1 || code == 2 || code == 4 || code == 5 || (code >= 10 && code <= 19);
}
