// Builds the bundled files of the program folder:
//   karvelin_datagen <data folder> <program folder>
#include "program_folder.h"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <program folder>\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    try {
        datagen::BuildProgramFolder(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "karvelin_datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
