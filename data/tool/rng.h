#pragma once
// A deterministic random source (SplitMix64) with its own uniform and normal
// draws, so every platform and standard library makes the same numbers.

#include <cmath>
#include <cstdint>
#include <string_view>

namespace datagen {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // A seed from a text key, so each site or catchment has its own stream.
    static uint64_t SeedOf(std::string_view key, uint64_t salt = 0)
    {
        uint64_t h = 1469598103934665603ull ^ salt;  // FNV-1a
        for (const char c : key) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        return h;
    }

    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Standard normal by Box-Muller (one value per call).
    double Normal()
    {
        double u = Uniform();
        while (u <= 0.0)
            u = Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * v);
    }
    double Normal(double mean, double sd) { return mean + sd * Normal(); }

private:
    uint64_t state_;
};

} // namespace datagen
