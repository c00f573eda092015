#pragma once
// Printing a prepared report through the system print dialog.

#include "PreparedReport.h"

#include <QString>

class QWidget;

namespace qelvan::report {

/// Shows the print dialog (or its hook) owned by `owner`, then prints the
/// chosen pages on the template's paper and orientation, whatever paper the
/// dialog offered; `currentPage` (0-based, -1 for none) offers the dialog's
/// "current page" choice. Print to file writes a PDF as exportPdfPages()
/// does. Returns false when the user cancels; throws ReportError when the
/// printer cannot be started or the file cannot be written.
bool printReport(const PreparedReport& report, QWidget* owner, const QString& documentName, int currentPage = -1);

/// The line the print dialog shows when no printer is installed.
QString noPrinterNotice();

} // namespace qelvan::report
