#pragma once
// Where the data tests find the built program folder and the data sources.

#include <string>

inline std::string ProgramDir()
{
    return KARVELIN_PROGRAM_DIR;
}
inline std::string DataSourceDir()
{
    return KARVELIN_DATA_SOURCE_DIR;
}
