#ifndef TEST_NAMES_H
#define TEST_NAMES_H

// Names of parameterised cases, for test names and failure messages.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

// A case in a table of cases: it prints as its name, not as its bytes. Case
// types derive from it; the printer below is found through the base.
struct NamedCase {
    const char* name;
};

inline std::ostream& operator<<(std::ostream& out, const NamedCase& c)
{
    return out << c.name;
}

// The name of a combined case: the names of its parts, joined by '_'.
struct TupleName {
    template <typename... Parts>
    std::string operator()(const testing::TestParamInfo<std::tuple<Parts...>>& info) const
    {
        return join(info.param, std::index_sequence_for<Parts...>());
    }

private:
    template <typename Tuple, std::size_t... Index>
    static std::string join(const Tuple& parts, std::index_sequence<Index...>)
    {
        std::string name;
        ((name += (Index == 0 ? "" : "_") + testing::PrintToString(std::get<Index>(parts))), ...);
        return name;
    }
};

#endif
