#pragma once

#include <array>
#include <cstddef>

namespace tarnwick
{
// The five sections of the strip, numbered as the order index counts them.
enum class SectionId : int
{
    drive = 0,
    filters = 1,
    gate = 2,
    eq = 3,
    compressor = 4
};

constexpr int numSections = 5;
constexpr int numOrders = 120;

// Five section numbers in processing order, first to last, each exactly once.
using Permutation = std::array<int, numSections>;

constexpr int clampOrderIndex (int index) noexcept
{
    return index < 0 ? 0 : (index >= numOrders ? numOrders - 1 : index);
}

// The order index is the lexicographic rank of a permutation: its Lehmer code read as a
// factorial-base number with the weights 24, 6, 2, 1, 1.
constexpr Permutation orderToPermutation (int index) noexcept
{
    constexpr int weights[numSections] = { 24, 6, 2, 1, 1 };
    int available[numSections] = { 0, 1, 2, 3, 4 };
    int numAvailable = numSections;
    index = clampOrderIndex (index);

    Permutation result {};
    for (int k = 0; k < numSections; ++k)
    {
        const int place = index / weights[k];
        index %= weights[k];
        result[(size_t) k] = available[place];
        for (int i = place; i < numAvailable - 1; ++i)
            available[i] = available[i + 1];
        --numAvailable;
    }
    return result;
}

// The rank of a permutation; the inverse of orderToPermutation for every valid permutation.
constexpr int permutationToOrder (const Permutation& permutation) noexcept
{
    constexpr int weights[numSections] = { 24, 6, 2, 1, 1 };
    int available[numSections] = { 0, 1, 2, 3, 4 };
    int numAvailable = numSections;
    int rank = 0;

    for (int k = 0; k < numSections; ++k)
    {
        int place = 0;
        while (place < numAvailable && available[place] != permutation[(size_t) k])
            ++place;
        if (place == numAvailable)
            return 0;
        rank += place * weights[k];
        for (int i = place; i < numAvailable - 1; ++i)
            available[i] = available[i + 1];
        --numAvailable;
    }
    return rank;
}

constexpr std::array<Permutation, numOrders> makeOrderTable() noexcept
{
    std::array<Permutation, numOrders> table {};
    for (int i = 0; i < numOrders; ++i)
        table[(size_t) i] = orderToPermutation (i);
    return table;
}

// Row i is the permutation of order index i; the engine reads it instead of decoding.
inline constexpr std::array<Permutation, numOrders> orderTable = makeOrderTable();

// The names the order texts use, indexed by SectionId.
inline constexpr const char* orderNames[numSections] = { "Drive", "Filters", "Gate", "EQ", "Comp" };

} // namespace tarnwick
