/*
 * Shows report-engine failures in error boxes under the engine's caption, and turns the exception
 * being handled into their text.
 */
#include "EngineMessage.h"

#include "ReportError.h"

#include "app/MessageBox.h"

#include <new>

namespace qelvan::report {

QString engineCaption()
{
    return QStringLiteral("报表");
}

void showEngineError(QWidget* owner, const QString& text)
{
    app::MessageRequest request;
    request.owner = owner;
    request.caption = engineCaption();
    request.text = text;
    request.icon = app::MessageIcon::Error;
    app::showMessage(request);
}

QString currentFailureText()
{
    try {
        // Rethrows the active exception so the handlers below can sort it by type. The first
        // clause that matches, in the order listed, gives the text. what() is read in the local
        // 8-bit encoding.
        throw;
    } catch (const ReportError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足，报表操作没有完成");
    } catch (const std::exception& e) {
        return QStringLiteral("报表程序出错，操作没有完成（%1）").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("报表程序出错，操作没有完成");
    }
}

} // namespace qelvan::report
