// SeededOnce.cpp - a library whose class no other exports, and which uses the
// standard library's templates and the inline function that the others
// instantiate too.
#include "Seeded.h"

#include <numeric>

namespace seeded {

int Once::sum(const std::vector<int>& values) const
{
    std::vector<int> copy(values);
    copy.push_back(inlineNumber());
    return std::accumulate(copy.begin(), copy.end(), 0);
}

} // namespace seeded
