#pragma once

#include <QStringList>

#include <memory>

class QTranslator;

namespace quorvel {

// The program's texts in the user's language. The texts are written in Chinese, except those of the
// command line and a few Linux errors, which are written in English; each language's translation
// carries both kinds. A language without a translation sees the texts as written.
class QuorvelTranslations
{
public:
    enum class Language { asWritten, english, chinese };

    // The first of the user's preferred languages (most preferred first, as QLocale lists them)
    // that has a translation.
    [[nodiscard]] static Language languageFor(const QStringList& preferredLanguages);
    // The desktop's choice: LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
    [[nodiscard]] static Language desktopLanguage();

    // Installs the translation into the running application until this object is destroyed.
    explicit QuorvelTranslations(Language language = desktopLanguage());
    ~QuorvelTranslations();
    QuorvelTranslations(const QuorvelTranslations&) = delete;
    QuorvelTranslations& operator=(const QuorvelTranslations&) = delete;

    [[nodiscard]] Language language() const { return m_language; }

private:
    Language m_language;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace quorvel
