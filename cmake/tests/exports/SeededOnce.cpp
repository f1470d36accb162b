// SeededOnce.cpp - a library whose class no other exports, and which uses the
// standard library's templates that the others instantiate too.
#include "Seeded.h"

#include <numeric>

namespace seeded {

int Once::sum(const std::vector<int>& values) const
{
    std::vector<int> copy(values);
    copy.push_back(0);
    return std::accumulate(copy.begin(), copy.end(), 0);
}

int libraryNumber()
{
    return 3;
}

} // namespace seeded
