#pragma once

// Internal to the database layer: the criterion of a recordset's find.

#include "value.h"

#include <QString>

namespace db::detail {

struct Criterion
{
    QString column;
    QString op;
    Value value;
};

// Column op value, where value is a quoted text ('' for a quote), a number, a
// #date# or Null; op is =, <>, <, >, <=, >= or LIKE. Parsed here, never run as
// SQL: err::InvalidCall when it is none of these.
Criterion parseCriterion(const QString &text);

// Whether a field's value meets the criterion, texts compared without regard to case.
bool matches(const Value &field, const Criterion &c);

} // namespace db::detail
