// SeededSecond.cpp - the second library to define seeded::Twice: the fault
// the check must catch.
#include "Seeded.h"

namespace seeded {

Twice::Twice() = default;
Twice::~Twice() = default;
int Twice::value() const
{
    return 2;
}

} // namespace seeded
