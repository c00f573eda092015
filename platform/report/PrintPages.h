#pragma once
// Which pages a print dialog asked for, and the print system's word on a job.

#include <QString>

#include <optional>
#include <vector>

class QPrinter;

namespace qelvan::report {

/// The pages the printer was set up to print (1-based, ascending, each
/// once): all of them, the current page (`currentPage`, 0-based, -1 for
/// none), or the dialog's from-to or its list of ranges ("2-4,6");
/// `listUnread` says the dialog's list was chosen but it could not read it
/// (empty, "4-2"), which it turns into all pages. A list
/// the print system would apply to the job again is taken off the printer,
/// since only the pages chosen are sent. Throws ReportError, in words a
/// clerk reads, when a page lies beyond the report or no valid page was
/// given: nothing is printed then.
std::vector<int> choosePages(QPrinter& printer, int pageCount, int currentPage, bool listUnread = false);

/// Why the print system cannot take a job for `printer` now ("打印服务没有
/// 响应…", "打印机“x”现在不接受打印任务"); nothing when it can, or when the
/// printer is not one of the print system's.
std::optional<QString> printerRefusal(const QString& printer);

/// After a job was handed over: why the print system did not take it, or
/// nothing when it did.
std::optional<QString> jobRefusal(const QString& printer);

/// Whether the print system answers at all; true where there is none to ask.
bool printSystemAnswers();

} // namespace qelvan::report
