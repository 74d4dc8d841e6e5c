#pragma once

#include <QLocale>
#include <QString>

// The user's language. Clipwend's own texts are compiled into the program (one translation per
// resources/translations/clipwend_LANG.ts); Qt's texts (message box buttons, the file dialog)
// come from the translations Qt installs.
namespace Translations {

// Installs Clipwend's and Qt's translations for the first of the locale's languages (LANGUAGE,
// then LC_ALL, LC_MESSAGES, LANG for the system locale) that Clipwend is translated to. English,
// the language the texts are written in, installs nothing, and so does a language Clipwend has no
// translation for, so no window mixes two languages. Returns the language installed ("de"), or an
// empty text. Needs a running QCoreApplication.
QString install(const QLocale& locale = QLocale::system());

// Removes what install() installed: every text is English again.
void remove();

} // namespace Translations
