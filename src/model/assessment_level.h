#pragma once
// The unit's assessment level from its aquifer type and indicator. Texts are
// compared exactly, letter case included; the intermediate level is stored
// as "Intermeadiate", the spelling project files hold.

#include <string>
#include <string_view>

std::string AssessmentLevel(std::string_view aquiferType, std::string_view indicator);
