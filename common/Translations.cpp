/*
 * Installs and removes the program's and Qt's translators for the first of a locale's languages
 * that has a Clipwend translation. The installed translators are kept in a function-local list so
 * that they stay alive while installed, and remove() clears them.
 */
#include "common/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace Translations {
namespace {

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void keep(std::unique_ptr<QTranslator> translator)
{
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
}

} // namespace

QString install(const QLocale& locale)
{
    // Clearing first keeps a second install from stacking translators on the first.
    remove();
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        // English or C ends the search rather than skipping, so listing "en" before "de" leaves
        // everything English.
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return {};
        auto own = std::make_unique<QTranslator>();
        // A language without Clipwend's translation is skipped. Qt's own translation is added only
        // once Clipwend's is found, and a missing Qt translation does not stop the install.
        if (!own->load(language, QStringLiteral("clipwend"), QStringLiteral("_"), QStringLiteral(":/translations")))
            continue;
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            keep(std::move(qt));
        keep(std::move(own));
        return QLocale::languageToCode(language.language());
    }
    return {};
}

void remove()
{
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

} // namespace Translations
