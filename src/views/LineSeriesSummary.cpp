/*
 * Keeps the per-level lowest and highest values and each lowest block's first and last value up to
 * date as points are appended.
 */
#include "views/LineSeriesSummary.h"

void TLineSeriesSummary::Clear()
{
    PointCount = 0;
    for (QVector<TBlock> &level : Blocks)
        level.clear();
    Ends.clear();
}

void TLineSeriesSummary::Append(double value)
{
    const bool hasValue = !std::isnan(value);
    // Bounds are nudged one float step outwards; NaN gives the empty span (+inf, -inf) and changes
    // nothing.
    const float low = hasValue ? std::nextafter(float(value), -INFINITY) : INFINITY;
    const float high = hasValue ? std::nextafter(float(value), INFINITY) : -INFINITY;
    // The point into its block of 16; each block that fills with it into the block above.
    TBlock added{low, high};
    for (int level = 0, index = PointCount; level < Levels; ++level) {
        QVector<TBlock> &blocks = Blocks[level];
        const int block = index >> (level == 0 ? BlockShift(0) : 2);
        if (block == blocks.size()) {
            blocks.append(added);
        } else {
            TBlock &span = blocks[block];
            span.Low = qMin(span.Low, added.Low);
            span.High = qMax(span.High, added.High);
        }
        // E.g. at PointCount 15, block 0 of level 0 fills and is folded into block 0 of level 1.
        // At PointCount 63, block 3 fills, and through it level 1's block 0 (index 3) fills into
        // level 2.
        const bool filled = level == 0 ? (PointCount + 1) % BlockPoints == 0 : (index & 3) == 3;
        if (!filled)
            break;
        added = blocks[block];
        index = block;
    }
    // A new Ends entry starts at each block's first point, and every later point of that block
    // updates its Last.
    if (PointCount % BlockPoints == 0)
        Ends.append({float(value), float(value)});
    else
        Ends.last().Last = float(value);
    ++PointCount;
}
