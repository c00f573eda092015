/*
 * Maps errno values to short Chinese reasons, and wraps a path and a reason into the write and
 * open failure sentences shown to users.
 */
#include "SystemError.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace qelvan::app {

QString systemErrorReason(int error, FileAccess access)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    // Refused access and a forbidden operation read the same to the user.
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    // Only this case depends on access: a write reports a missing folder and a read reports a
    // missing file.
    case ENOENT: return access == FileAccess::Write ? QStringLiteral("文件夹不存在") : QStringLiteral("文件不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EFBIG: return QStringLiteral("文件太大");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EINVAL: return QStringLiteral("文件名或操作无效");
    case EEXIST: return QStringLiteral("文件已存在");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正在使用中");
    case ELOOP: return QStringLiteral("符号链接的层次太多");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    case ENOMEM: return QStringLiteral("内存不足");
    case ENXIO:
    case ENODEV: return QStringLiteral("设备不存在");
    case EXDEV: return QStringLiteral("不能跨磁盘移动文件");
    case EMLINK: return QStringLiteral("链接太多");
    case ESTALE: return QStringLiteral("网络文件已失效");
    case ETIMEDOUT: return QStringLiteral("操作超时");
    case EOPNOTSUPP: return QStringLiteral("这个文件系统不支持这一操作");
    case EINTR: return QStringLiteral("操作被中断");
    case EAGAIN: return QStringLiteral("资源暂时不可用");
    default: break;
    }
    // For an unlisted value n, the phrase keeps both n and strerror's text, decoded from the local
    // 8-bit encoding, so nothing is lost.
    return QStringLiteral("系统错误 %1（%2）").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString cannotWriteMessage(const QString& path, const QString& reason)
{
    // One multi-argument arg() fills both places at once, so a "%2" inside the path is not
    // replaced by the reason.
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotOpenMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace qelvan::app
