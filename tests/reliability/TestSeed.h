// The seed of a randomised test: ORVANE_SEED when set (to replay a run),
// otherwise a fresh one. It is printed at the start and belongs in every
// failure message, so that any failure can be replayed exactly.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace reliability {

inline std::uint64_t TestSeed(const char* test) {
    bool given = false;
    std::uint64_t seed = qEnvironmentVariable("ORVANE_SEED").toULongLong(&given);
    if (!given) seed = QRandomGenerator::system()->generate64();
    qInfo("%s: seed %llu (replay with ORVANE_SEED=%llu)", test, static_cast<unsigned long long>(seed),
          static_cast<unsigned long long>(seed));
    return seed;
}

}  // namespace reliability
