#pragma once
// The toolkit's own texts (message box and dialog buttons, the file and print
// dialogs, the calendar) in the user's Chinese, for the length of one call.

#include <QLocale>

#include <memory>

class QTranslator;

namespace qelvan::app {

/// While it lives, Qt's own Chinese translations are installed when `user`
/// is a Chinese locale: Simplified for Simplified script locales (zh_CN,
/// zh_SG), Traditional for the others (zh_TW, zh_HK). A non-Chinese locale
/// installs nothing. The translations are looked up in Qt's translations
/// folder; when they are missing, nothing is installed and the toolkit stays
/// in English. When it ends, it removes only what it installed: a Qt host's
/// own translators stay installed in their order, and the host's widgets
/// have been told of the change back before the destructor returns.
class ToolkitTranslation {
public:
    explicit ToolkitTranslation(const QLocale& user = QLocale::system());
    ~ToolkitTranslation();
    ToolkitTranslation(const ToolkitTranslation&) = delete;
    ToolkitTranslation& operator=(const ToolkitTranslation&) = delete;

    /// Whether the translations were installed by this object.
    bool isInstalled() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
};

/// The base name of Qt's translation file for `user`'s language
/// ("qtbase_zh_CN", "qtbase_zh_TW"), or an empty text when the locale is not
/// Chinese.
QString toolkitTranslationName(const QLocale& user);

} // namespace qelvan::app
