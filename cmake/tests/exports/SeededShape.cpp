// SeededShape.cpp - one shape of exported code (SEEDED_SHAPE_...), built into
// two libraries (SEEDED_LIBRARY 1 and 2) so that each defines it: the fault
// the check must catch.
#include "Seeded.h"

namespace seeded {

#if defined(SEEDED_SHAPE_POLYMORPHIC)
Twice::Twice() = default;
Twice::~Twice() = default;
int Twice::value() const
{
    return SEEDED_LIBRARY;
}
#elif defined(SEEDED_SHAPE_STATICS)
int Statics::entSource(const wchar_t* key)
{
    return key ? SEEDED_LIBRARY : 0;
}
#elif defined(SEEDED_SHAPE_PLAIN)
int Plain::count(const std::vector<int>& values) const
{
    return static_cast<int>(values.size()) + SEEDED_LIBRARY;
}
#elif defined(SEEDED_SHAPE_FUNCTION)
int libraryNumber()
{
    return SEEDED_LIBRARY;
}
#endif

// Named for its library, so that it is no double itself.
#define SEEDED_CAT2(a, b) a##b
#define SEEDED_CAT(a, b) SEEDED_CAT2(a, b)
int SEEDED_CAT(usesInline, SEEDED_LIBRARY)()
{
    return inlineNumber();
}

} // namespace seeded
