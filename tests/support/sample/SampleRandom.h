#pragma once
// A small deterministic generator for the sample data: the same seed gives the same
// folder on every machine and library. Each unit draws from a stream of its own, so
// adding a unit does not change what the others write.
#include <QString>
#include <cstdint>

namespace sample {

class SampleRandom {
public:
    SampleRandom(std::uint64_t seed, const QString& stream) : state(seed ^ hash(stream)) {}

    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi]; hi >= lo.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    // Uniform in [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    static std::uint64_t hash(const QString& s)
    {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a
        for (const QChar c : s) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
    std::uint64_t state;
};

} // namespace sample
