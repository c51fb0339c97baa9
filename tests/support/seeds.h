#pragma once

#include <QTest>

#include <initializer_list>

namespace TravikTest
{
// The column "seed" of a test that runs a seeded generator, with a row
// "seed <n>" for each seed.
inline void addSeedRows(std::initializer_list<quint32> seeds)
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : seeds) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// The same with the seeds 1 to last.
inline void addSeedRowsUpTo(quint32 last)
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= last; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}
}
