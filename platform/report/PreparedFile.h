#pragma once
// The engine's own file for prepared reports: the pages exactly as prepared,
// so a saved report opens again without its data. Binary, versioned.
//
// The file is read from wherever the user points, so what it may hold is
// bounded: its size, the pages, the items on a page and the bytes of a
// page, the length of every text, the styles, and every number that sizes,
// places or selects something (PageLimits.h). Whatever is outside them is
// refused before it is allocated or drawn, and the writer refuses to write
// what the reader would refuse, so every saved file opens again.

#include "PreparedReport.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace qelvan::report {

inline constexpr qint64 maxPreparedFileBytes = qint64(1) << 30;   // 1 GiB
inline constexpr int maxPreparedPages = 200'000;
inline constexpr int maxItemsPerPage = 20'000;
/// A page's share of the file: its items with their texts.
inline constexpr qint64 maxPageBytes = qint64(16) << 20;
/// An item's text or object name, in UTF-16 units.
inline constexpr qint64 maxTextChars = qint64(4) << 20;
inline constexpr int maxPreparedStyles = 4096;

/// Told after each page is written with the pages written and the pages in
/// all; false stops the writing.
using SaveProgressCallback = std::function<bool(int done, int total)>;

/// Throws ReportError when the file cannot be written or the report is
/// beyond what the file may hold; the file under `path` is then as it was.
/// False when `progress` stopped it, the file again as it was.
bool savePrepared(const PreparedReport& report, const QString& path, const SaveProgressCallback& progress = {});

/// Throws ReportError when the file cannot be opened, is not a regular file,
/// or is not a prepared report of this engine within the limits. The whole
/// file is checked here, but only the styles and where each page starts are
/// kept: the report reads a page from the file when it is asked for, and
/// keeps the file open for that as long as it lives, so a file replaced
/// under the same name meanwhile does not change it.
PreparedReport loadPrepared(const QString& path);

/// The same, from an open device the report takes over (for tests and the
/// fuzzer); `name` stands for the file in messages.
PreparedReport readPrepared(std::unique_ptr<QIODevice> device, const QString& name);

/// What savePrepared writes, to `device` (after the same checks); false
/// when `progress` stopped it.
bool writePrepared(const PreparedReport& report, QIODevice& device, const QString& name,
                   const SaveProgressCallback& progress = {});

} // namespace qelvan::report
