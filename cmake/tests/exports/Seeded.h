// Seeded.h - a class that two test libraries both define and export, and one
// that only a third exports, for the test of the exported-class check.
#ifndef CMAKE_TESTS_EXPORTS_SEEDED_H
#define CMAKE_TESTS_EXPORTS_SEEDED_H

#include <vector>

#define SEEDED_EXPORT __attribute__((visibility("default")))

namespace seeded {

class SEEDED_EXPORT Twice {
public:
    Twice();
    virtual ~Twice();
    virtual int value() const;
};

class SEEDED_EXPORT Once {
public:
    int sum(const std::vector<int>& values) const;
};

// A function of a namespace that every library defines one of: namespaces
// are shared, classes are not.
SEEDED_EXPORT int libraryNumber();

} // namespace seeded

#endif // CMAKE_TESTS_EXPORTS_SEEDED_H
