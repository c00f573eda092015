#pragma once
// The prepared report as a PDF file, text kept as text (fonts embedded),
// written through app::SafeFile: the file appears whole or not at all.

#include "PreparedReport.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

namespace qelvan::report {

/// Told after each page is drawn, with the pages drawn so far and the pages
/// of the whole file; false stops the writing.
using PdfProgress = std::function<bool(int done, int total)>;

/// Throws ReportError, naming the file and the reason, when the file cannot
/// be written; the file under `path` is then as it was. False when
/// `progress` stopped it, the file under `path` again as it was.
bool exportPdf(const PreparedReport& report, const QString& path, const QString& title = {},
               const PdfProgress& progress = {});

/// The same for pages `from` to `to` (1-based, inclusive), the range
/// `copies` times over: print to a PDF file.
bool exportPdfPages(const PreparedReport& report, const QString& path, const QString& title, int from, int to,
                    int copies = 1, const PdfProgress& progress = {});

/// The same for `pages` (1-based, each within the report), in that order.
bool exportPdfPages(const PreparedReport& report, const QString& path, const QString& title,
                    const std::vector<int>& pages, int copies = 1, const PdfProgress& progress = {});

/// The page layout of a paper (millimetres, width by height) for printers
/// and PDF files: a named size where one matches, turned to landscape when
/// the paper is wider than high, no margins.
QPageLayout paperLayout(QSizeF paper);

} // namespace qelvan::report
