#pragma once
#include <QVector>
#include <cmath>

// The lowest and highest value of a line series' points in blocks of 16 points, of 4 such blocks, of
// 4 of those, and so on up: the lowest and highest value of any run of points is then read from at
// most three blocks a level at either end and at most 15 single points at either end, however long
// the run, so a pixel column of a week's run costs about what one of an hour's does. Only whole
// blocks are ever read: appending a point updates its block of 16, and a block that fills is folded
// into the one above. Points without a value (NaN) count in no block.
class TLineSeriesSummary {
public:
    // Low > High when the points hold no value.
    struct TSpan {
        double Low = INFINITY;
        double High = -INFINITY;
    };

    void Clear();
    void Append(double value);
    int Count() const { return PointCount; }

    // Points per block of the lowest level.
    static constexpr int BlockPoints = 16;
    // The first and last value of a block of the lowest level (NaN as given).
    double FirstOf(int block) const { return Ends[block].First; }
    double LastOf(int block) const { return Ends[block].Last; }

    // The lowest and highest value of the points [from, to); valueAt(i) gives a single point's value.
    // The points before the first whole block and after the last are read one by one, the rest
    // from the largest blocks that fit.
    template <class TValueAt>
    TSpan Span(int from, int to, const TValueAt &valueAt) const
    {
        TSpan span;
        to = qMin(to, PointCount);
        const auto take = [&span](double low, double high) {
            // NaN compares false and leaves the span as it was.
            span.Low = low < span.Low ? low : span.Low;
            span.High = high > span.High ? high : span.High;
        };
        const int blocksFrom = qMin(to, (from + BlockSize(0) - 1) & ~(BlockSize(0) - 1));
        const int blocksTo = qMax(blocksFrom, to & ~(BlockSize(0) - 1));
        for (; from < blocksFrom; ++from)
            take(valueAt(from), valueAt(from));
        while (from < blocksTo) {
            int level = 0;
            while (level + 1 < Levels && (from & (BlockSize(level + 1) - 1)) == 0 && from + BlockSize(level + 1) <= blocksTo)
                ++level;
            const TBlock &block = Blocks[level][from >> BlockShift(level)];
            take(block.Low, block.High);
            from += BlockSize(level);
        }
        for (; from < to; ++from)
            take(valueAt(from), valueAt(from));
        return span;
    }

private:
    // BlockPoints points a block of the lowest level, 4 blocks of the level below above it; the top
    // level's blocks hold a million points.
    static constexpr int Levels = 9;

    static constexpr int BlockShift(int level) { return 4 + 2 * level; }
    static constexpr int BlockSize(int level) { return 1 << BlockShift(level); }

    // Rounded outwards to float, so a block never claims less than its points reach.
    struct TBlock {
        float Low;
        float High;
    };

    struct TEnds {
        float First;
        float Last;
    };

    int PointCount = 0;
    QVector<TBlock> Blocks[Levels];
    QVector<TEnds> Ends;
};
