/*
 * Compares the translation catalogues of the source tree with freshly updated ones and checks the
 * translations themselves. The suite runs the update script once into a temporary folder; each
 * test then parses the .ts files it needs into a map. Only the coverage test looks at the script's
 * result, so the others still judge the committed files when the script fails. The test parameter
 * names the catalogue and decides which rules for Chinese text and plural forms apply.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

// The committed translations must cover exactly the texts the code marks for translation, each one
// translated: lupdate is run over the source tree and must find nothing new, nothing gone and
// nothing unfinished.
namespace quorvel {
namespace {

// Holds one message apart from its key. A plain message has one element in forms, a numerus
// message one for each plural form.
struct CatalogueEntry
{
    bool numerus = false;
    QString type; // "unfinished", "vanished", "obsolete", or empty when finished
    QStringList forms;
};

// Context, source and disambiguation identify an entry.
using EntryKey = std::tuple<QString, QString, QString>;
using Catalogue = std::map<EntryKey, CatalogueEntry>;

std::string describe(const EntryKey& key)
{
    const auto& [context, source, comment] = key;
    std::string text = context.toStdString() + " / \"" + source.toStdString() + '"';
    // Gives Dialog / "Open", or Dialog / "Open" (verb) when a disambiguation tells two equal
    // sources apart.
    if (!comment.isEmpty())
        text += " (" + comment.toStdString() + ')';
    return text;
}

// The reader must stand on the start of a message element; it is left on that element's end, from
// where the caller's loop goes on.
void readMessage(QXmlStreamReader& xml, const QString& context, Catalogue& catalogue)
{
    CatalogueEntry entry;
    entry.numerus = xml.attributes().value(QLatin1StringView("numerus")) == u"yes";
    QString source;
    QString comment;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"comment") {
            comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
            entry.type = xml.attributes().value(QLatin1StringView("type")).toString();
            // A numerus translation keeps its texts in child elements, on which a plain
            // readElementText() would raise a parse error.
            if (entry.numerus) {
                while (xml.readNextStartElement())
                    entry.forms.append(xml.readElementText());
            } else {
                entry.forms.append(xml.readElementText());
            }
        } else {
            // Without the skip, the next readNextStartElement() would step into this child and the
            // loop would end at the child's end tag, losing what follows.
            xml.skipCurrentElement();
        }
    }
    // If two messages share a key, emplace() keeps the first.
    catalogue.emplace(EntryKey{context, source, comment}, entry);
}

Catalogue readCatalogue(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened fails the test but yields an empty catalogue, since a fatal
    // assertion cannot be used in a function that returns a value.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    Catalogue catalogue;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The context holds for all messages up to the next name element, so name has to come
        // before the messages it covers.
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            readMessage(xml, context, catalogue);
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return catalogue;
}

// The distinct placeholders of a text, sorted: "%1 %2 %n".
std::string placeholdersOf(const QString& text)
{
    // The second digit is taken greedily, so %12 is one placeholder and not %1 followed by a 2.
    // Since the result is sorted, "%2 of %1" and "%1: %2" both give "%1 %2".
    static const QRegularExpression placeholder(QStringLiteral("%(?:[1-9][0-9]?|n|L[1-9])"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured());
    found.sort();
    found.removeDuplicates();
    return found.join(u' ').toStdString();
}

bool hasHan(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

class TranslationCatalogueTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        s_updated = new QTemporaryDir;
        QProcess update;
        // Puts the script's error output into the text that the coverage test prints on failure.
        update.setProcessChannelMode(QProcess::MergedChannels);
        update.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/update-translations"), {s_updated->path()});
        // Waits up to five minutes; the exit status and code below count only if the process ended
        // in that time.
        const bool finished = update.waitForFinished(300'000);
        s_updateOutput = update.readAll();
        s_updateSucceeded = finished && update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_updated;
        s_updated = nullptr;
    }

    static QString committedPath() { return QStringLiteral(QUORVEL_SOURCE_DIR "/translations/") + fileName(); }
    static QString updatedPath() { return s_updated->filePath(fileName()); }
    // GetParam() works only while a test runs, so neither this nor the two path helpers can be
    // used in SetUpTestSuite().
    static QString fileName() { return QString::fromLatin1(GetParam()) + QStringLiteral(".ts"); }

    static inline QTemporaryDir* s_updated = nullptr;
    static inline QByteArray s_updateOutput;
    static inline bool s_updateSucceeded = false;
};

TEST_P(TranslationCatalogueTest, CoversExactlyTheTextsOfTheCode)
{
    ASSERT_TRUE(s_updateSucceeded) << s_updateOutput.toStdString();
    const Catalogue committed = readCatalogue(committedPath());
    const Catalogue updated = readCatalogue(updatedPath());
    // Both directions are needed: a reworded text shows up as one missing key and one stale key.
    for (const auto& [key, entry] : updated) {
        if (!committed.contains(key))
            ADD_FAILURE() << "a text of the code is missing (run make translations): " << describe(key);
    }
    for (const auto& [key, entry] : committed) {
        if (!updated.contains(key))
            ADD_FAILURE() << "a text is no longer in the code (run make translations): " << describe(key);
    }
}

TEST_P(TranslationCatalogueTest, TranslatesEveryTextKeepingItsPlaceholders)
{
    const Catalogue committed = readCatalogue(committedPath());
    for (const auto& [key, entry] : committed) {
        SCOPED_TRACE(describe(key));
        EXPECT_EQ(entry.type.toStdString(), "") << "not finished";
        ASSERT_FALSE(entry.forms.isEmpty());
        const std::string expected = placeholdersOf(std::get<1>(key));
        // Each plural form is checked by itself, so a singular form must keep %n too if the source
        // has it.
        for (const QString& form : entry.forms) {
            EXPECT_FALSE(form.isEmpty());
            EXPECT_EQ(placeholdersOf(form), expected) << form.toStdString();
        }
    }
}

// A Chinese desktop sees the texts written in Chinese exactly as written; an English one sees no
// Chinese at all.
TEST_P(TranslationCatalogueTest, KeepsTheWrittenChineseTextsWhereTheyBelong)
{
    const bool chinese = QString::fromLatin1(GetParam()).endsWith(QStringLiteral("zh_CN"));
    const Catalogue committed = readCatalogue(committedPath());
    for (const auto& [key, entry] : committed) {
        SCOPED_TRACE(describe(key));
        for (const QString& form : entry.forms) {
            // A Chinese catalogue entry whose source has no Han character is left unchecked here,
            // as its translation may be Chinese or not.
            if (chinese && hasHan(std::get<1>(key))) {
                EXPECT_EQ(form.toStdString(), std::get<1>(key).toStdString());
            } else if (!chinese) {
                EXPECT_FALSE(hasHan(form)) << form.toStdString();
            }
        }
    }
}

TEST_P(TranslationCatalogueTest, EnglishHasBothPluralForms)
{
    const bool english = QString::fromLatin1(GetParam()).endsWith(QStringLiteral("_en"));
    const Catalogue committed = readCatalogue(committedPath());
    for (const auto& [key, entry] : committed) {
        if (entry.numerus) {
            SCOPED_TRACE(describe(key));
            // English tells one from many; Chinese uses a single form for every number.
            EXPECT_EQ(entry.forms.size(), english ? 2 : 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationCatalogueTest, ::testing::Values("quorvel_en", "quorvel_zh_CN"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Turns quorvel_zh_CN into zh_CN for the test name.
                             return std::string(info.param).substr(std::string("quorvel_").size());
                         });

} // namespace
} // namespace quorvel
