/*
 * Picks one of the built-in translations from an ordered list of language tags and keeps it
 * installed in the application for the lifetime of one object. The chosen language maps to a
 * resource path, and an empty path means that no translator is created. The QCoreApplication
 * should exist before construction and outlive the object.
 */
#include "platform/QuorvelTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace quorvel {
namespace {

// Compiled from translations/ at build time and carried in the binary's resources.
QString translationFile(QuorvelTranslations::Language language)
{
    switch (language) {
    case QuorvelTranslations::Language::english:
        return QStringLiteral(":/translations/quorvel_en.qm");
    case QuorvelTranslations::Language::chinese:
        return QStringLiteral(":/translations/quorvel_zh_CN.qm");
    case QuorvelTranslations::Language::asWritten:
        break;
    }
    return {};
}

// Matches the bare code or the code followed by a subtag: "zh" accepts "zh", "zh-Hans-CN" and
// "ZH_tw" but not "zha". A tag equal to the code returns in the first comparison, so
// at(code.size()) is reached only when a further character exists.
bool isLanguage(const QString& tag, QLatin1StringView code)
{
    return tag.compare(code, Qt::CaseInsensitive) == 0 ||
           (tag.startsWith(code, Qt::CaseInsensitive) && (tag.at(code.size()) == u'-' || tag.at(code.size()) == u'_'));
}

} // namespace

QuorvelTranslations::Language QuorvelTranslations::languageFor(const QStringList& preferredLanguages)
{
    for (const QString& tag : preferredLanguages) {
        if (isLanguage(tag, QLatin1StringView("en")))
            return Language::english;
        if (isLanguage(tag, QLatin1StringView("zh")))
            return Language::chinese;
    }
    return Language::asWritten;
}

QuorvelTranslations::Language QuorvelTranslations::desktopLanguage()
{
    return languageFor(QLocale::system().uiLanguages());
}

QuorvelTranslations::QuorvelTranslations(Language language) : m_language(language)
{
    const QString file = translationFile(language);
    if (file.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // Both files are built into the program, so a failure here is a build fault, not the user's.
    if (!translator->load(file))
        qFatal("quorvel: the built-in translation %s is missing", qPrintable(file));
    // Qt does not take ownership here, so the member must keep the translator alive while it is
    // installed.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

QuorvelTranslations::~QuorvelTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

} // namespace quorvel
