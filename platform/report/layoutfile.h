#pragma once

#include "report.h"

#include <QByteArray>

#include <memory>
#include <vector>

// Reading of the layout file format (docs/report-layouts.md).
namespace report::layout {

struct Layout
{
    PageSettings page;
    std::vector<std::unique_ptr<Section>> sections; // in page order
};

// The whole text is checked before anything is returned: an element or an
// attribute that the format does not have, a value out of range, a name used
// twice or a document type declaration raise ReportError (err::InvalidLayout).
Layout parse(const QByteArray &xml);

} // namespace report::layout
