#pragma once

namespace platform {
// Registers GDAL's drivers once; every stand-in that opens files calls it first.
void EnsureGdalRegistered();
}
