#include <gdal.h>

// Registers GDAL's drivers once for every stand-in that reads files through it.
namespace platform {
void EnsureGdalRegistered()
{
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
}
} // namespace platform
