#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace qelvan::app {

QString toolkitTranslationName(const QLocale& user)
{
    if (user.language() != QLocale::Chinese)
        return {};
    // Qt ships one file per script, named after its main territory. A locale
    // that names no script (plain "zh") is taken as the mainland's.
    const bool traditional = user.script() == QLocale::TraditionalHanScript;
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

ToolkitTranslation::ToolkitTranslation(const QLocale& user)
{
    const QString name = toolkitTranslationName(user);
    if (name.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // Installed last, so it is asked first: Qt's texts come out Chinese even
    // where a host's own translator would give them in its language.
    if (QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}

ToolkitTranslation::~ToolkitTranslation()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    // The application posts the change to every window; deliver it now, so
    // a host's widgets read their own language again when the call returns,
    // not at some later turn of the host's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace qelvan::app
