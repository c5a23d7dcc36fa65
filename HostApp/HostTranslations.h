// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QLocale;

// The host's user languages. The module's texts are Chinese (its editing texts English)
// and the host's English; each has a translation into the other language, and Qt's own
// texts (the standard buttons) come from Qt's translations.
namespace roamhost {

enum class Language { Chinese, English };

// "zh" or "en" (as given to --lang), else nothing.
std::optional<Language> LanguageFromName(const QString &name);
// The value of --lang among the program's arguments ("--lang X" or "--lang=X"), or an
// empty string; read before the command line is parsed, so that its texts translate.
QString LanguageArgument(const QStringList &arguments);
// Chinese for a Chinese locale, English for any other (the one language we ship besides).
std::optional<Language> LanguageOfLocale(const QLocale &locale);

// Installs on the application the translators for language: the module's (and, for
// Chinese, the host's) .qm from directory, and Qt's own from Qt's translations folder.
// Returns the files that could not be loaded (a missing Qt translation only loses the
// standard buttons).
QStringList InstallTranslations(Language language, const QString &directory);
// The folder of the .qm files beside the program.
QString TranslationsDirectory();
// Installs the translations that --lang, else the system locale, asks for, from
// TranslationsDirectory(); a file it cannot load is named on stderr. False (and a
// message on stderr) when --lang names no language.
bool SetUpLanguage(const QStringList &arguments);

} // namespace roamhost
