// Seeded.h - the shapes of exported code that the exported-class check must
// find when two test libraries both define one, and a class that only a third
// exports, for the test of that check.
#ifndef CMAKE_TESTS_EXPORTS_SEEDED_H
#define CMAKE_TESTS_EXPORTS_SEEDED_H

#include <vector>

#define SEEDED_EXPORT __attribute__((visibility("default")))

namespace seeded {

// A polymorphic class: known by its type information and virtual table.
class SEEDED_EXPORT Twice {
public:
    Twice();
    virtual ~Twice();
    virtual int value() const;
};

// A class of static members, as the suite's utility classes are: no type
// information, no constructor.
class SEEDED_EXPORT Statics {
public:
    static int entSource(const wchar_t* key);
};

// A plain class with the implicit constructor.
class SEEDED_EXPORT Plain {
public:
    int count(const std::vector<int>& values) const;
};

// A free function.
SEEDED_EXPORT int libraryNumber();

class SEEDED_EXPORT Once {
public:
    int sum(const std::vector<int>& values) const;
};

// Weak copies that every library using the header exports: not a double.
SEEDED_EXPORT inline int inlineNumber()
{
    static int calls = 0;
    return ++calls;
}

} // namespace seeded

#endif // CMAKE_TESTS_EXPORTS_SEEDED_H
