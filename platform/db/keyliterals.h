#pragma once

// Whole numbers that a query compares with "=" after its FROM (mostly a key:
// "WHERE [IDFattura] = 123") taken out of its text as parameters, so that the
// same query for another record is the same statement, prepared once.

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

namespace db::detail {

struct LiftedQuery
{
    std::string sql; // the text with ?1, ?2... in place of the numbers taken out
    std::vector<qint64> values;
};

// Only a SELECT is changed, and only after its first FROM outside any
// parentheses: the columns before it are named by their own text. A text that
// has parameters of its own is left as it is; so is every number that is not a
// whole one of up to 18 digits right after "=".
LiftedQuery liftKeyLiterals(std::string_view sql);

} // namespace db::detail
