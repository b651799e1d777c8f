/*
 * Checks that order indices 0 to 119 name the 120 orderings of five sections in lexicographic
 * order. It covers orderToPermutation with clamping, the orderTable rows, the inverse
 * permutationToOrder, and a rank built from factorial weights over the Lehmer code.
 */
#include "processor/dsp/OrderIndex.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;

TEST (OrderIndex, DecodesTheLexicographicRank)
{
    // Worked rank: the first four entries of {2, 1, 3, 4, 0} have 2, 1, 1 and 1 smaller entries
    // after them, so 2·24 + 1·6 + 1·2 + 1·1 = 57.
    const struct
    {
        int index;
        Permutation permutation;
    } cases[] = {
        { 0, { 0, 1, 2, 3, 4 } },  { 1, { 0, 1, 2, 4, 3 } },  { 2, { 0, 1, 3, 2, 4 } },   { 24, { 1, 0, 2, 3, 4 } },
        { 57, { 2, 1, 3, 4, 0 } }, { 91, { 3, 4, 0, 2, 1 } }, { 118, { 4, 3, 2, 0, 1 } }, { 119, { 4, 3, 2, 1, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (orderToPermutation (c.index), c.permutation) << "index " << c.index;
}

TEST (OrderIndex, ClampsIndicesOutsideTheRange)
{
    EXPECT_EQ (orderToPermutation (-5), orderToPermutation (0));
    EXPECT_EQ (orderToPermutation (120), orderToPermutation (119));
    EXPECT_EQ (orderToPermutation (500), orderToPermutation (119));
}

TEST (OrderIndex, TableRowsAreDistinctPermutationsThatRankBackToTheirIndex)
{
    for (int i = 0; i < numOrders; ++i)
    {
        const auto& row = orderTable[(size_t) i];
        EXPECT_EQ (row, orderToPermutation (i));
        EXPECT_EQ (permutationToOrder (row), i);

        auto sorted = row;
        std::sort (sorted.begin(), sorted.end());
        // Sorting to 0–4 proves that each row holds every section once. The strict lexicographic
        // rise below proves that the rows are distinct and in order.
        EXPECT_EQ (sorted, (Permutation { 0, 1, 2, 3, 4 }));

        if (i > 0)
        {
            const auto& previous = orderTable[(size_t) i - 1];
            EXPECT_TRUE (std::lexicographical_compare (previous.begin(), previous.end(), row.begin(), row.end()));
        }
    }
}

TEST (OrderIndex, MatchesTheFactorialWeightsTheEditorEncodesWith)
{
    // The editor ranks its plates with the weights 24, 6, 2, 1 over the Lehmer code.
    for (int i = 0; i < numOrders; ++i)
    {
        const auto p = orderTable[(size_t) i];
        int rank = 0;
        const int weights[] = { 24, 6, 2, 1 };
        // The last place has no later entries, so only four weights are needed.
        for (int k = 0; k < 4; ++k)
        {
            int smallerLater = 0;
            for (int j = k + 1; j < numSections; ++j)
                smallerLater += p[(size_t) j] < p[(size_t) k] ? 1 : 0;
            rank += smallerLater * weights[k];
        }
        EXPECT_EQ (rank, i);
    }
}
