// Filter.h - selection filter lists (the resbuf chains handed to
// zcedSSGet) and wildcard matching of names.
#ifndef HOST_FILTER_H
#define HOST_FILTER_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZcDb.h"

namespace host {

// Wildcard match as the platform's wcmatch: "*" any text, "?" one
// character, "#" a digit, "@" a letter, "." neither letter nor digit,
// "[..]" one of (ranges a-z, "~" first negates), "~" first negates the
// pattern, "`" takes the next character literally, "," separates
// alternatives.
bool wildcardMatch(std::wstring_view text, std::wstring_view pattern, bool ignoreCase);

class Filter {
public:
    Filter();
    ~Filter();
    Filter(Filter&&) noexcept;
    Filter& operator=(Filter&&) noexcept;
    // Nothing, with error set, for a malformed list (unbalanced groups, an
    // unknown operator, a relational test on a string, a value of the wrong
    // type for its group code).
    static std::optional<Filter> parse(const resbuf* list, std::wstring& error);
    bool empty() const;
    // The entity passes every test of the list.
    bool matches(const ZcDbEntity& entity) const;

    struct Node;

private:
    std::unique_ptr<Node> mRoot;
};

} // namespace host

#endif // HOST_FILTER_H
