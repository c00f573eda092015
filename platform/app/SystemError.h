#pragma once
// The operating system's reasons in the user's words. Every message about a
// file or a printer that failed names the reason through here, so a clerk
// reads "磁盘空间不足" and never "No space left on device" or "Unknown error".

#include <QString>

namespace qelvan::app {

/// What was being done when the system refused: a missing name means a
/// missing file when reading and a missing folder when writing.
enum class FileAccess { Read, Write };

/// The reason for an errno value as a short Chinese phrase ("磁盘空间不足",
/// "没有权限", "文件夹不存在"). A value without a phrase of its own gives
/// "系统错误 <n>（<the system's text>）", so no reason is ever lost.
QString systemErrorReason(int error, FileAccess access = FileAccess::Write);

/// "无法写入文件“<path>”：<reason>", the path in native separators.
QString cannotWriteMessage(const QString& path, const QString& reason);

/// "无法打开文件“<path>”：<reason>".
QString cannotOpenMessage(const QString& path, const QString& reason);

} // namespace qelvan::app
