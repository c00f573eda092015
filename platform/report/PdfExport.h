#pragma once
// The prepared report as a PDF file, text kept as text (fonts embedded),
// written through app::SafeFile: the file appears whole or not at all.

#include "PreparedReport.h"

#include <QPageLayout>
#include <QString>

namespace qelvan::report {

/// Throws ReportError, naming the file and the reason, when the file cannot
/// be written; the file under `path` is then as it was.
void exportPdf(const PreparedReport& report, const QString& path, const QString& title = {});

/// The same for pages `from` to `to` (1-based, inclusive), the range
/// `copies` times over: print to a PDF file.
void exportPdfPages(const PreparedReport& report, const QString& path, const QString& title, int from, int to,
                    int copies = 1);

/// The page layout of a paper (millimetres, width by height) for printers
/// and PDF files: a named size where one matches, turned to landscape when
/// the paper is wider than high, no margins.
QPageLayout paperLayout(QSizeF paper);

} // namespace qelvan::report
