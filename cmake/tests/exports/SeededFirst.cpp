// SeededFirst.cpp - the first library to define seeded::Twice.
#include "Seeded.h"

namespace seeded {

Twice::Twice() = default;
Twice::~Twice() = default;
int Twice::value() const
{
    return 1;
}

int libraryNumber()
{
    return 1;
}

} // namespace seeded
