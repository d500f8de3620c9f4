// 10^(dB / 20), remembered for the last level asked: a level that holds from
// one block to the next costs one pow, not one per block.
#pragma once

#include <cmath>
#include <limits>

namespace Tarvel {

class DecibelGain {
public:
    double operator()(double db) noexcept
    {
        if (!(db == lastDb)) {
            lastDb = db;
            lastGain = std::pow(10.0, db * 0.05);
        }
        return lastGain;
    }

private:
    double lastDb = std::numeric_limits<double>::quiet_NaN();
    double lastGain = 1.0;
};

} // namespace Tarvel
