#pragma once
// The one error type of the exports; the same shape as the report engine's
// (message() for the box, what() the same text in UTF-8).

#include <QString>

#include <stdexcept>

namespace qelvan::exporting {

/// Why an export did not happen. message() is the text to show the user; it
/// names the file and the reason (app/SystemError). what() is the same
/// text in UTF-8.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message, const QString& path = {}, const QString& reason = {});

    /// The file could not be written: "无法写入文件“<path>”：<reason>".
    static ExportError cannotWrite(const QString& path, const QString& reason);

    const QString& message() const { return m_message; }
    const QString& path() const { return m_path; }      ///< empty when no file is involved
    const QString& reason() const { return m_reason; }  ///< in the user's words ("磁盘空间不足")

private:
    QString m_message;
    QString m_path;
    QString m_reason;
};

} // namespace qelvan::exporting
