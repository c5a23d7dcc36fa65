// SPDX-License-Identifier: BSD-3-Clause
#include "HostTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace roamhost {

namespace {

// Turns a language choice into translators installed on the application. SetUpLanguage takes the
// name from the arguments, or the system locale when the name is empty, and InstallTranslations
// then loads the catalogues one by one, collecting those that fail instead of stopping. The
// application object must exist first: it owns the translators, and its folder is where the
// catalogues are looked for.
constexpr char kLanguageOption[] = "--lang";
constexpr char kChineseName[] = "zh";
constexpr char kEnglishName[] = "en";
constexpr char kModuleCatalogue[] = "RoamWidgetUI";
constexpr char kHostCatalogue[] = "RoamHost";
constexpr char kQtCatalogue[] = "qtbase";
constexpr char kTranslationsFolder[] = "translations";

// Qt 6 offers path() where Qt 5 has location(); both give the same folder.
QString QtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// Loads catalogue_<locale>.qm from directory into a translator the application owns.
bool Install(const QLocale &locale, const QString &catalogue, const QString &directory)
{
    auto *pTranslator = new QTranslator(QCoreApplication::instance());
    // Qt tries the most specific name first, so a Chinese RoamHost may be found as
    // RoamHost_zh_CN.qm or, failing that, as RoamHost_zh.qm.
    if (!pTranslator->load(locale, catalogue, QStringLiteral("_"), directory)) {
        delete pTranslator;
        return false;
    }
    QCoreApplication::installTranslator(pTranslator);
    return true;
}

} // namespace

std::optional<Language> LanguageFromName(const QString &name)
{
    // The match is exact and case-sensitive: "ZH" or "zh_CN" gives nothing, which SetUpLanguage
    // reports as an error.
    if (name == QLatin1String(kChineseName))
        return Language::Chinese;
    if (name == QLatin1String(kEnglishName))
        return Language::English;
    return std::nullopt;
}

QString LanguageArgument(const QStringList &arguments)
{
    const QString option = QLatin1String(kLanguageOption);
    const QString prefix = option + QLatin1Char('=');
    // Index 0 is the program's own name. The first --lang found wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // What follows "--" is positional, so a file named --lang is not taken for the option.
        if (argument == QLatin1String("--"))
            break;
        // The next argument is taken whatever it looks like. A trailing --lang gives an empty
        // string, the same as no option, so the system locale decides.
        if (argument == option)
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        // The prefix includes the equals sign, so "--lang=en" gives "en" while "--language" does
        // not match.
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    }
    return QString();
}

std::optional<Language> LanguageOfLocale(const QLocale &locale)
{
    // We ship Chinese and English; any other locale gets English throughout, never the
    // module's Chinese inside an English window.
    return locale.language() == QLocale::Chinese ? Language::Chinese : Language::English;
}

QStringList InstallTranslations(Language language, const QString &directory)
{
    // The module's texts are Chinese (its editing texts English), the host's English.
    const QLocale locale = language == Language::Chinese
                               ? QLocale(QLocale::Chinese, QLocale::China)
                               : QLocale(QLocale::English, QLocale::UnitedStates);
    QStringList catalogues{QLatin1String(kModuleCatalogue)};
    if (language == Language::Chinese)
        catalogues.append(QLatin1String(kHostCatalogue));
    QStringList missing;
    for (const QString &catalogue : catalogues) {
        // The path recorded has the catalogue's base name, without locale or suffix, as several
        // file names may have been tried.
        if (!Install(locale, catalogue, directory))
            missing.append(QDir(directory).filePath(catalogue));
    }
    // Qt's texts are English already.
    if (language == Language::Chinese
        && !Install(locale, QLatin1String(kQtCatalogue), QtTranslationsPath()))
        missing.append(QDir(QtTranslationsPath()).filePath(QLatin1String(kQtCatalogue)));
    return missing;
}

QString TranslationsDirectory()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QLatin1String(kTranslationsFolder));
}

bool SetUpLanguage(const QStringList &arguments)
{
    const QString name = LanguageArgument(arguments);
    const std::optional<Language> language =
        name.isEmpty() ? LanguageOfLocale(QLocale::system()) : LanguageFromName(name);
    // A wrong name ends here, before any translator is installed.
    if (!name.isEmpty() && !language) {
        std::fprintf(stderr, "RoamHost: --lang needs en or zh, not %s\n", qPrintable(name));
        return false;
    }
    if (!language)
        return true;
    for (const QString &file : InstallTranslations(*language, TranslationsDirectory()))
        std::fprintf(stderr, "RoamHost: no translation %s\n",
                     qPrintable(QDir::toNativeSeparators(file)));
    return true;
}

} // namespace roamhost
