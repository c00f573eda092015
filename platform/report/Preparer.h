#pragma once
// Lays a template out on pages over its data links.
//
// Page order: the title band on the first page only, then on every page the
// page header, then the column header (not on pages started for the summary
// alone), the data rows, and the page footer at the bottom of the printable
// area. A band that does not fit in what is left of a page moves to a new
// page; one taller than an empty page is placed anyway and runs over.
//
// Every band has a fixed height, so which rows go on which page follows from
// the number of rows alone: preparing counts the pages without laying out a
// single row, and each page is laid out when it is asked for, reading only
// its own rows. "[@pages]" is therefore right from the first page.

#include "PreparedReport.h"
#include "ReportTemplate.h"

#include <QDateTime>

#include <functional>

namespace qelvan::report {

class DataLink;

struct PrepareInput {
    const ReportTemplate* layout = nullptr;
    std::function<DataLink*(const QString& name)> findLink;
    QDateTime printTime;
};

/// Compiles the template's expressions (reading the variables and the print
/// time now), begins the data band's walk, counts the rows and the pages,
/// and leaves the link on its last row. The pages are laid out from the
/// links when asked for. Throws ReportError on an error in an expression or
/// an unknown data link; the links are not touched then.
PreparedReport prepareReport(const PrepareInput& input);

} // namespace qelvan::report
