/*
 * Checks that narrowing a substring search through a full-text table of character pairs gives the
 * same rows, order and counts as the plain search, for both the history store and the downloads
 * index. Seeded random names are stored, then one filter runs under each strategy, is read page by
 * page through a cursor, and is joined into a single string for comparison. Further tests follow
 * the search tables through replacements, renames, a first bulk build and its failure, and
 * upgrades from earlier schemas. Separate SqliteConnection objects on the same file inspect or
 * disturb what a store has written, so they see only what it has committed.
 */
#include "records/DownloadsFileScanner.h"
#include "records/DownloadsIndexRows.h"
#include "records/DownloadsIndexStore.h"
#include "records/FullTextPrefilter.h"
#include "records/HistoryStore.h"
#include "records/SqliteConnection.h"

#include "platform/PosixPath.h"

#include "HistoryTestValues.h"
#include "support/IndexSnapshot.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

#include <random>

namespace quorvel {
namespace {

using test::utc;
using test::uuid;

// Pieces of generated names and search texts: mixed case, the LIKE wildcards and the escape
// character, CJK, characters outside the basic plane, and letters whose lower case differs in
// length or lies outside ASCII.
const QStringList pieces{QStringLiteral("a"),  QStringLiteral("b"),  QStringLiteral("C"),  QStringLiteral("d"),
                         QStringLiteral("%"),  QStringLiteral("_"),  QStringLiteral("\\"), QStringLiteral("下"),
                         QStringLiteral("载"), QStringLiteral("😀"),  QStringLiteral("É"),  QStringLiteral("é"),
                         QStringLiteral(" "),  QStringLiteral("\""), QStringLiteral("İ"),  QStringLiteral(".")};

// A seeded source of names and search texts. Every draw advances the one generator, so the texts
// depend on the seed and on the order of calls: an added or moved call changes all that follow,
// and with them the number of matching texts that the tests demand.
class GeneratedText
{
public:
    explicit GeneratedText(unsigned seed) : m_random(seed) {}

    // The bounds are inclusive and count pieces, not UTF-16 units: one emoji is one piece but two
    // units. With a minimum of 0 the result can be empty.
    QString text(int minimum, int maximum)
    {
        QString result;
        const int length = number(minimum, maximum);
        for (int i = 0; i < length; ++i)
            result += pieces.at(number(0, int(pieces.size()) - 1));
        return result;
    }

    // A search text of 1 to 8 pieces: half of them cut out of a generated name, so that many match.
    QString searchText(const QStringList& names)
    {
        // The other half is put together freely and need not occur in a name. It covers searches
        // with few or no matches, single pieces that are too short for a pair, and texts made of
        // wildcards.
        if (number(0, 1) == 0)
            return text(1, 8);
        // Cutting by code point keeps the two halves of a surrogate pair together. The list of
        // names must not be empty, since the index is drawn from 0 to size - 1.
        const QList<uint> codePoints = names.at(number(0, int(names.size()) - 1)).toUcs4();
        const int length = std::min<int>(number(1, 8), int(codePoints.size()));
        // The last start that still leaves room for the cut: a name of 5 code points and a length
        // of 3 allow starts 0 to 2.
        const int start = number(0, int(codePoints.size()) - length);
        QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()) + start, length);
        // Half of the cuts are turned to upper case. QString also changes letters outside ASCII,
        // such as é to É, which the ASCII-only lowering in the search does not undo; both
        // strategies must then agree on the missing match.
        return number(0, 1) == 0 ? cut.toUpper() : cut;
    }

    // Both ends are included, and minimum must not exceed maximum.
    int number(int minimum, int maximum) { return std::uniform_int_distribution<int>(minimum, maximum)(m_random); }

private:
    std::mt19937 m_random;
};

// Gives the first column of the first row as text. A failed prepare, a failed step and an empty
// result all become "<failed>", so a comparison with the expected value fails visibly instead of
// reading a column that is not there.
QString scalar(SqliteConnection& connection, const QString& sql)
{
    auto statement = connection.prepare(sql);
    if (!statement || statement->step() != true)
        return QStringLiteral("<failed>");
    return statement->columnText(0);
}

// Both checks a damaged search table fails: SQLite's own, and the full-text table's comparison of its
// index with the rows it mirrors.
void expectIntact(const QString& databasePath, const QString& searchTable)
{
    // A connection of its own, so the checks read the committed state of the file and not that of
    // a store's connection.
    auto connection = SqliteConnection::open(databasePath);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(scalar(*connection, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // Nothing is stored by this INSERT: FTS5 takes a value written to the column named after the
    // table as a command. Rank 1 extends the check to the content table. The table name is joined
    // into the text because SQL parameters cannot stand for identifiers.
    const auto checked = connection->execute(QStringLiteral("INSERT INTO ") + searchTable + u'(' + searchTable +
                                             QStringLiteral(", rank) VALUES ('integrity-check', 1);"));
    EXPECT_TRUE(checked.has_value()) << (checked ? std::string() : checked.error().message.toStdString());
}

// Builds a record from its number alone, so using a number twice gives the same id; the
// replacement tests rely on that. The record counts as failed as soon as error holds a value, even
// an empty one.
OperationRecord historyRecord(int number, const QString& name, const std::optional<QString>& error)
{
    // Numbers divisible by 3 are images. The integer division below puts three numbers in one
    // second: 3, 4 and 5 all get 1'700'000'001'000.
    const HistoryFileCategory category = number % 3 == 0 ? HistoryFileCategory::image : HistoryFileCategory::document;
    // Several records share an instant, so the id decides their order.
    return OperationRecord(uuid(number), name, QStringLiteral("/home/u/Downloads/") + name,
                           QStringLiteral("/home/u/Downloads/Day/") + name,
                           utc(1'700'000'000'000 + (number / 3) * 1000), !error.has_value(), error, category,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// Every page in order, and the separate count.
QString historyPages(HistoryStore& store, const HistoryFilter& filter, qint64* total)
{
    *total = store.count(filter).value_or(-1);
    // Ids are collected in the order delivered, so the joined text differs when a row is missing,
    // doubled or out of place. A failed page returns its error text instead, which then shows up
    // in the comparison.
    QStringList ids;
    std::optional<HistoryCursor> cursor;
    // Ends a walk whose cursor never runs out. At 20 records a page the limit is 20,000 records;
    // the 400 records of the comparison test need about 20 pages.
    for (int guard = 0; guard < 1000; ++guard) {
        auto page = store.pageRecords(filter, cursor, 20);
        if (!page)
            return QStringLiteral("<failed: ") + page.error().description() + u'>';
        for (const OperationRecord& record : page->records)
            ids.append(record.idText());
        // The cursor of one page is the start of the next; no cursor means that the last page has
        // been read.
        cursor = page->nextCursor;
        if (!cursor)
            break;
    }
    return ids.join(u',');
}

// The counterpart of historyPages for the downloads index. It lists relative paths, joined with a
// character that does not occur in the generated names.
QString indexPages(DownloadsIndexStore& store, const DownloadFileFilter& filter, qint64* total)
{
    *total = store.count(filter).value_or(-1);
    QStringList paths;
    std::optional<DownloadFileCursor> cursor;
    for (int guard = 0; guard < 1000; ++guard) {
        auto page = store.pageRecords(filter, cursor, 20);
        if (!page)
            return QStringLiteral("<failed: ") + page.error().description() + u'>';
        for (const IndexedDownloadFile& file : page->records)
            paths.append(file.relativePath);
        cursor = page->nextCursor;
        if (!cursor)
            break;
    }
    return paths.join(u'|');
}

// The category follows from the length of the path in UTF-16 units, odd for image and even for
// document. A path thus gets the same category whenever it is built, and a category filter splits
// the generated files.
DownloadFileSnapshot snapshot(const QString& relativePath, std::optional<qint64> modifiedAtSeconds)
{
    return test::indexSnapshot(relativePath, modifiedAtSeconds,
                               relativePath.size() % 2 ? HistoryFileCategory::image : HistoryFileCategory::document);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty tree and without
// databases.
class SubstringSearchTest : public ::testing::Test
{
protected:
    QString historyPath() const { return m_tree.path(QStringLiteral("quorvel-history.sqlite")); }
    QString indexPath() const { return m_tree.path(QStringLiteral("quorvel-download-index.sqlite")); }

    test::TemporaryTree m_tree;
};

TEST_F(SubstringSearchTest, TheTokenizerSplitsTextIntoOverlappingPairsLoweringOnlyAscii)
{
    // Tests the tokenizer directly on a small table, without a store. FTS5 looks tokenizers up by
    // connection, so the CREATE below works only if this one knows quorvel_bigram.
    auto connection = SqliteConnection::open(m_tree.path(QStringLiteral("pairs.sqlite")));
    ASSERT_TRUE(connection.has_value());
    // The second table is a view of the first one's index: its 'instance' form lists one row for
    // each occurrence of a term, with its offset.
    ASSERT_TRUE(
        connection->execute(QStringLiteral("CREATE VIRTUAL TABLE pairs USING fts5(text, tokenize = 'quorvel_bigram');"
                                           "CREATE VIRTUAL TABLE pair_terms USING fts5vocab(pairs, 'instance');")));
    struct Row
    {
        QString text;
        QString pairs; // in order, separated by "|"
    };
    // A text of n code points gives n - 1 pairs: the four of 下载文件 give three, while one or none
    // gives nothing. A space is an ordinary character here, so "a b" becomes "a " and " b".
    const Row rows[] = {
        {QStringLiteral(""), QString()},
        {QStringLiteral("A"), QString()},
        {QStringLiteral("AbC"), QStringLiteral("ab|bc")},
        {QStringLiteral("下载文件"), QStringLiteral("下载|载文|文件")},
        {QStringLiteral("É😀x"), QStringLiteral("É😀|😀x")}, // LOWER() leaves non-ASCII letters alone
        {QStringLiteral("a b"), QStringLiteral("a | b")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // Removes the row of the round before; otherwise its pairs would be listed among those of
        // this one.
        ASSERT_TRUE(connection->execute(QStringLiteral("DELETE FROM pairs;")));
        auto insert = connection->prepare(QStringLiteral("INSERT INTO pairs(text) VALUES (?);"));
        ASSERT_TRUE(insert.has_value());
        const QList<SqliteBinding> values{row.text};
        ASSERT_TRUE(insert->bindAll(values).has_value());
        ASSERT_TRUE(insert->run().has_value());
        // group_concat over no rows is NULL, which COALESCE turns into the empty text expected for
        // rows without pairs. The inner query puts the terms in text order, since the vocabulary
        // table would otherwise list them by term.
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COALESCE(group_concat(term, '|'), '') FROM "
                                                     "(SELECT term FROM pair_terms ORDER BY offset);")),
                  row.pairs);
    }
}

TEST_F(SubstringSearchTest, PhraseNeedsTwoCodePointsAfterTrimming)
{
    // Spaces and line ends are trimmed first, which leaves a single code point and hence no pair
    // to look up. The caller gets nullopt and has to search without the table.
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("  a \n")), std::nullopt);
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("下")), std::nullopt);
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("😀")), std::nullopt); // two UTF-16 units, one code point
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("😀🎉")), QStringLiteral("\"😀🎉\""));
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("AB")), QStringLiteral("\"ab\""));
    // In an FTS5 string a quotation mark is written twice, so a"b becomes "a""b" within its outer
    // quotes. Unescaped, it would end the phrase early.
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(FullTextPrefilter::phrase(QStringLiteral(" 下载 ")), QStringLiteral("\"下载\""));
}

TEST_F(SubstringSearchTest, RareTwoCharacterTextsAreNarrowedAndCommonOnesAreNot)
{
    auto store = HistoryStore::open(historyPath());
    ASSERT_TRUE(store.has_value());
    QList<OperationRecord> records;
    // Ten rows more than the limit, with one exception at 77: 下载 then occurs in limit + 9 rows,
    // too many to be worth narrowing, while 发票 occurs in one. Tying the number to the constant
    // keeps the test valid when the limit changes.
    for (int i = 0; i < FullTextPrefilter::selectiveCandidateLimit + 10; ++i)
        records.append(historyRecord(i, i == 77 ? QStringLiteral("发票-77.pdf") : QStringLiteral("下载-%1.zip").arg(i),
                                     std::nullopt));
    ASSERT_TRUE(store->append(records).has_value());
    // Asks which phrase the store would use, without running the search. value() ends the test
    // with an exception when the lookup itself failed, so nullopt can only mean "do not narrow".
    const auto phraseFor = [&store](const QString& text) {
        return store->prefilterPhrase(HistoryFilter{text, HistoryOutcomeFilter::all, std::nullopt}).value();
    };
    EXPECT_EQ(phraseFor(QStringLiteral("发票")), QStringLiteral("\"发票\""));
    EXPECT_EQ(phraseFor(QStringLiteral("下载")), std::nullopt); // every row: walking the time index is cheaper
    EXPECT_EQ(phraseFor(QStringLiteral("发")), std::nullopt);
    // The narrowed search must still return the row itself, not merely choose the phrase.
    const auto page = store->pageRecords(HistoryFilter{QStringLiteral("发票"), HistoryOutcomeFilter::all, std::nullopt},
                                         std::nullopt, 50);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 1);
    EXPECT_EQ(page->records.front().fileName, QStringLiteral("发票-77.pdf"));
}

TEST_F(SubstringSearchTest, PrefilteredHistoryQueriesReturnExactlyThePlainRows)
{
    // The fixed seed gives the same names and searches in every run with the same standard
    // library, so a difference can be reproduced.
    GeneratedText generated(20261215);
    auto opened = HistoryStore::open(historyPath());
    ASSERT_TRUE(opened.has_value());
    HistoryStore& store = *opened;
    QList<OperationRecord> records;
    QStringList names;
    for (int i = 1; i <= 400; ++i) {
        const QString name = generated.text(3, 14);
        names.append(name);
        // Every fifth record fails, 80 of the 400. Their error texts are searchable too and may be
        // empty, which is not the same as having none.
        const bool failed = i % 5 == 0;
        records.append(historyRecord(i, name, failed ? std::optional(generated.text(0, 6)) : std::nullopt));
    }
    ASSERT_TRUE(store.append(records).has_value());

    int matchingTexts = 0;
    for (int round = 0; round < 200; ++round) {
        HistoryFilter filter;
        // Rounds with remainder 1 add the outcome filter and those with remainder 2 the category;
        // the other half searches by text alone. The conditions must combine with the narrowed
        // search as they do with the plain one.
        filter.searchText = generated.searchText(names);
        if (round % 4 == 1)
            filter.outcome = HistoryOutcomeFilter::failed;
        if (round % 4 == 2)
            filter.category = HistoryFileCategory::image;
        SCOPED_TRACE(filter.searchText.toStdString());
        qint64 plainTotal = -1;
        qint64 prefilteredTotal = -2;
        // The plain search is the reference. All strategies run on the same open store, so they
        // see the same rows and a difference can only come from the strategy.
        store.setSubstringSearchStrategy(SubstringSearchStrategy::plain);
        const QString plain = historyPages(store, filter, &plainTotal);
        store.setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
        const QString prefiltered = historyPages(store, filter, &prefilteredTotal);
        EXPECT_EQ(prefiltered, plain);
        EXPECT_EQ(prefilteredTotal, plainTotal);
        // The automatic choice may take either way, depending on how common the text is, and the
        // rows must not show which.
        store.setSubstringSearchStrategy(SubstringSearchStrategy::automatic);
        qint64 automaticTotal = -3;
        EXPECT_EQ(historyPages(store, filter, &automaticTotal), plain);
        matchingTexts += plainTotal > 0 ? 1 : 0;
    }
    // The comparison means something only when many texts match.
    EXPECT_GT(matchingTexts, 70);
}

TEST_F(SubstringSearchTest, PrefilteredIndexQueriesReturnExactlyThePlainRows)
{
    GeneratedText generated(4711);
    auto opened = DownloadsIndexStore::open(indexPath());
    ASSERT_TRUE(opened.has_value());
    DownloadsIndexStore& store = *opened;
    QList<DownloadFileSnapshot> present;
    QList<DownloadFileSnapshot> vanishing;
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        // Every third path gets a folder in front. The dash and number at the end keep paths
        // distinct, since the generated pieces hold neither dashes nor digits.
        const QString path = (i % 3 == 0 ? generated.text(1, 5) + u'/' : QString()) + generated.text(3, 12) +
                             QStringLiteral("-") + QString::number(i);
        names.append(path);
        // Equal and missing modification dates make the id decide the order.
        std::optional<qint64> modified;
        // Forty different times for 400 files: 1 and 41 share one, for example. Multiples of 7
        // keep no time at all.
        if (i % 7 != 0)
            modified = 1'700'000'000 + i % 40;
        (i % 6 == 0 ? vanishing : present).append(snapshot(path, modified));
    }
    // The first call stores all 400 files; the second leaves out the 67 whose number is divisible
    // by 6. Their rows stay behind as unavailable, which gives the presence filter something to
    // tell apart.
    ASSERT_TRUE(store.reconcile(present + vanishing, utc(1'700'000'100'000)).has_value());
    ASSERT_TRUE(store.reconcile(present, utc(1'700'000'200'000)).has_value());

    int matchingTexts = 0;
    for (int round = 0; round < 200; ++round) {
        DownloadFileFilter filter;
        filter.searchText = generated.searchText(names);
        // Presence repeats every 3 rounds, the order every 2 and the category every 5. These have
        // no common factor, so every combination comes up within 30 rounds, and 200 rounds run
        // each at least six times.
        filter.presence = std::array{DownloadFilePresenceFilter::current, DownloadFilePresenceFilter::unavailable,
                                     DownloadFilePresenceFilter::all}[round % 3];
        if (round % 2)
            filter.modificationSortOrder = DownloadFileModificationSortOrder::oldestFirst;
        if (round % 5 == 0)
            filter.category = HistoryFileCategory::image;
        SCOPED_TRACE(filter.searchText.toStdString());
        qint64 plainTotal = -1;
        qint64 prefilteredTotal = -2;
        store.setSubstringSearchStrategy(SubstringSearchStrategy::plain);
        // Reads every page and the separate count, so the cursor is tested together with missing
        // dates, equal dates and both sort orders.
        const QString plain = indexPages(store, filter, &plainTotal);
        store.setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
        EXPECT_EQ(indexPages(store, filter, &prefilteredTotal), plain);
        EXPECT_EQ(prefilteredTotal, plainTotal);
        matchingTexts += plainTotal > 0 ? 1 : 0;
    }
    // As with the history, equal but empty results would prove little, so more than 40 of the 200
    // texts must match something.
    EXPECT_GT(matchingTexts, 40);
}

TEST_F(SubstringSearchTest, ReplacedHistoryRecordsLeaveTheSearchTableExact)
{
    {
        auto store = HistoryStore::open(historyPath());
        ASSERT_TRUE(store.has_value());
        QList<OperationRecord> originals;
        for (int i = 1; i <= 30; ++i)
            originals.append(historyRecord(i, QStringLiteral("original-%1.pdf").arg(i), std::nullopt));
        ASSERT_TRUE(store->append(originals).has_value());
        // Replaced one by one, in a batch, and kept by a legacy import.
        ASSERT_TRUE(store->insert(historyRecord(1, QStringLiteral("renamed-1.pdf"), QStringLiteral("gone")), false));
        ASSERT_TRUE(store->insert(historyRecord(2, QStringLiteral("ignored-2.pdf"), std::nullopt), true));
        QList<OperationRecord> replacements;
        for (int i = 3; i <= 10; ++i)
            replacements.append(historyRecord(i, QStringLiteral("renamed-%1.pdf").arg(i), std::nullopt));
        ASSERT_TRUE(store->append(replacements).has_value());
        // Record 11 is already there, so the import has to leave it alone and its new name must
        // never become searchable.
        ASSERT_TRUE(store->importLegacyRecords({historyRecord(11, QStringLiteral("ignored-11.pdf"), std::nullopt)}));

        // Forces the search through the pair table. A stale or missing entry would then show in
        // the counts, which the plain search could hide.
        store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
        const auto count = [&store](const QString& text) {
            // A failed count becomes -1, which none of the expected numbers equals.
            return store->count(HistoryFilter{text, HistoryOutcomeFilter::all, std::nullopt}).value_or(-1);
        };
        // Of 30 originals, record 1 and records 3 to 10 were replaced: 9 renamed, 21 left. Records
        // 2 and 11 kept their names, so no "ignored-" may be found.
        EXPECT_EQ(count(QStringLiteral("original-")), 21);
        EXPECT_EQ(count(QStringLiteral("renamed-")), 9);
        EXPECT_EQ(count(QStringLiteral("ignored-")), 0);
        // The error message of the replaced record 1 is searched as well, not only names and
        // paths.
        EXPECT_EQ(count(QStringLiteral("gone")), 1);
        // The kept total agrees with counting every row.
        EXPECT_EQ(count(QStringLiteral(" ")), 30);
        // An id not seen before adds a row, so the total goes from 30 to 31, where the
        // replacements above had to leave it unchanged.
        ASSERT_TRUE(store->append({historyRecord(31, QStringLiteral("new.pdf"), std::nullopt)}).has_value());
        EXPECT_EQ(count(QString()), 31);
        EXPECT_EQ(store->count(HistoryFilter{QString(), HistoryOutcomeFilter::succeeded, std::nullopt}).value_or(-1),
                  30); // counted: record 1 failed
    }
    // The store has gone out of scope, so the check looks at the file as it was left. The counts
    // above could be right even with leftover entries for old texts; this comparison with the rows
    // would find them.
    expectIntact(historyPath(), QStringLiteral("history_search"));
}

TEST_F(SubstringSearchTest, IndexSearchTableFollowsRenamesAndIsLeftAloneOtherwise)
{
    auto store = DownloadsIndexStore::open(indexPath());
    ASSERT_TRUE(store.has_value());
    QList<DownloadFileSnapshot> files;
    for (int i = 0; i < 20; ++i)
        files.append(snapshot(QStringLiteral("folder/file-%1.txt").arg(i), 1'700'000'000 + i));
    ASSERT_TRUE(store->reconcile(files, utc(1'700'000'100'000)).has_value());

    // Stays open beside the store and reads its committed changes between the calls of
    // reconcile().
    auto connection = SqliteConnection::open(indexPath());
    ASSERT_TRUE(connection.has_value());
    // FTS5 keeps its index as blocks in a table whose name ends in _data. Their number and total
    // length serve as a fingerprint: removing and adding entries again would write further blocks
    // and change it.
    const QString searchData = QStringLiteral("SELECT COUNT(*) || ':' || TOTAL(LENGTH(block)) FROM "
                                              "indexed_files_search_data;");
    const QString before = scalar(*connection, searchData);
    // The same files grown: every row is rewritten, but no name or path changed.
    for (DownloadFileSnapshot& file : files)
        file.size = 20;
    ASSERT_TRUE(store->reconcile(files, utc(1'700'000'200'000)).has_value());
    EXPECT_EQ(scalar(*connection, searchData), before);

    // A moved file keeps its row (same identity) under a new path.
    DownloadFileSnapshot moved = files.at(3);
    moved.relativePath = QStringLiteral("elsewhere/moved-away.txt");
    moved.fileName = QStringLiteral("moved-away.txt");
    files[3] = moved;
    ASSERT_TRUE(store->reconcile(files, utc(1'700'000'300'000)).has_value());
    store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
    DownloadFileFilter filter;
    filter.presence = DownloadFilePresenceFilter::all;
    // Upper-case letters against a lower-case path: the narrowed search must ignore ASCII case
    // just as the plain one does.
    filter.searchText = QStringLiteral("moved-AWAY");
    EXPECT_EQ(store->count(filter).value_or(-1), 1);
    // The old name must be gone. Presence is set to all, so a leftover row marked unavailable
    // would be counted too.
    filter.searchText = QStringLiteral("file-3.txt");
    EXPECT_EQ(store->count(filter).value_or(-1), 0);
    expectIntact(indexPath(), QStringLiteral("indexed_files_search"));
}

// Generated file names: Chinese, Latin of both cases, digits, punctuation and mixtures of them.
const QStringList nameWords{QStringLiteral("报告"),    QStringLiteral("下载"),    QStringLiteral("发票"),
                            QStringLiteral("Report"),  QStringLiteral("invoice"), QStringLiteral("2024"),
                            QStringLiteral("07"),      QStringLiteral("v1.2"),    QStringLiteral("(1)"),
                            QStringLiteral("-"),       QStringLiteral("_"),       QStringLiteral(" "),
                            QStringLiteral("é"),       QStringLiteral("&"),       QStringLiteral("[final]"),
                            QStringLiteral("照片IMG"), QStringLiteral("😀"),       QStringLiteral("%")};
// The empty entry puts files directly into the root. The others bring a nested folder, a space
// with brackets, and the two LIKE wildcards within a folder name.
const QStringList nameFolders{QString(), QStringLiteral("资料/2024"), QStringLiteral("Photos (old)"),
                              QStringLiteral("a_b%c")};
// Used in turn by file number, so a quarter of the files has no extension and another quarter an
// upper-case one.
const QStringList nameExtensions{QStringLiteral(".pdf"), QStringLiteral(".zip"), QStringLiteral(".TXT"), QString()};

// The same tree indexed once into an empty index and, in a second index, row by row by a later
// reconciliation: both search tables hold the same entries and every search returns the same rows.
class FirstIndexTest : public SubstringSearchTest
{
protected:
    // Shared by writeTree() and scan(), which checks that the scanner finds exactly this many
    // files.
    static constexpr int fileCount = 300;

    QString bulkPath() const { return m_tree.path(QStringLiteral("bulk.sqlite")); }
    QString rowByRowPath() const { return m_tree.path(QStringLiteral("row-by-row.sqlite")); }

    // Writes the tree with one distinct modification time per file, so that pages have one order.
    QStringList writeTree()
    {
        // The seed is fixed and the generator local, so each call writes the same names.
        GeneratedText generated(1217);
        QStringList names;
        for (int i = 0; i < fileCount; ++i) {
            QString name;
            const int words = generated.number(1, 4);
            for (int w = 0; w < words; ++w)
                name += nameWords.at(generated.number(0, int(nameWords.size()) - 1));
            // The file number sits between the words and the extension. Names that differ by
            // nothing else stay apart, and scan() would come up short if two paths did coincide.
            name += QString::number(i) + nameExtensions.at(i % nameExtensions.size());
            const QString& folder = nameFolders.at(generated.number(0, int(nameFolders.size()) - 1));
            const QString relative = folder.isEmpty() ? name : folder + u'/' + name;
            // The system call below takes bytes, not a QString, so the path is encoded first.
            const QByteArray path = PosixPath::encode(m_downloads.writeFile(relative));
            // The first entry is the access time and the second the modification time, both in
            // whole seconds. File 5 gets 1'700'000'005, so sorting by modification never has to
            // fall back on the id.
            const timespec times[2] = {{1'700'000'000 + i, 0}, {1'700'000'000 + i, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
            names.append(relative);
        }
        return names;
    }

    // Reads the tree through the real scanner, so the snapshots carry true file identities. Errors
    // and a wrong count are recorded without ending the test, and the tests check the size again
    // with ASSERT before they index into the list.
    QList<DownloadFileSnapshot> scan()
    {
        auto scanned = DownloadsFileScanner().snapshots(m_downloads.root());
        EXPECT_TRUE(scanned.has_value());
        EXPECT_EQ(scanned.value_or(QList<DownloadFileSnapshot>()).size(), fileCount);
        return scanned.value_or(QList<DownloadFileSnapshot>());
    }

    // Every (term, row, column, offset) entry of the search table, in order.
    QString searchEntries(const QString& databasePath)
    {
        auto connection = SqliteConnection::open(databasePath);
        EXPECT_TRUE(connection.has_value());
        if (!connection)
            return {};
        // Created in temp, so it vanishes with the connection and leaves the schema of the file as
        // it was. Because it lives in another database than the table it describes, it needs the
        // form that names main as well.
        EXPECT_TRUE(connection->execute(QStringLiteral(
            "CREATE VIRTUAL TABLE temp.entries USING fts5vocab(main, indexed_files_search, 'instance');")));
        // The count in front makes an empty table read "0:" and nothing else. The entries include
        // the row number, so two databases compare equal only if the same file has the same row
        // number in both.
        return scalar(*connection,
                      QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(group_concat(term || '/' || doc || '/' || "
                                     "col || '/' || offset, '|'), '') FROM (SELECT * FROM temp.entries "
                                     "ORDER BY term, doc, col, offset);"));
    }

    // The triggers, indexes and tables as the schema holds them.
    QString schemaObjects(const QString& databasePath)
    {
        // Gives the schema as one text, sorted by name so that the order of creation does not
        // matter. Automatic indexes have NULL as their sql; without COALESCE their whole line
        // would become NULL and group_concat would drop it.
        auto connection = SqliteConnection::open(databasePath);
        EXPECT_TRUE(connection.has_value());
        if (!connection)
            return {};
        return scalar(*connection, QStringLiteral("SELECT group_concat(type || ' ' || name || ': ' || "
                                                  "COALESCE(sql, ''), '\n') FROM (SELECT * FROM sqlite_master "
                                                  "ORDER BY name);"));
    }

    // Kept apart from m_tree, which holds the databases: in the same tree the scanner would pick
    // those up as downloads.
    test::TemporaryTree m_downloads;
};

TEST_F(FirstIndexTest, BulkFirstIndexSearchesExactlyLikeRowsAddedOneByOne)
{
    const QStringList names = writeTree();
    const QList<DownloadFileSnapshot> snapshots = scan();
    ASSERT_EQ(snapshots.size(), fileCount);
    // Both stores receive the same snapshots. What differs is the way there: the whole list into
    // an empty index, or the list into an index that already holds a file.
    auto bulk = DownloadsIndexStore::open(bulkPath());
    auto rowByRow = DownloadsIndexStore::open(rowByRowPath());
    ASSERT_TRUE(bulk.has_value());
    ASSERT_TRUE(rowByRow.has_value());
    // Taken before the first reconciliation. Any trigger or index that is missing afterwards, or
    // has come back with another text, shows up in the comparison below.
    const QString freshSchema = schemaObjects(bulkPath());
    ASSERT_TRUE(bulk->reconcile(snapshots, utc(1'700'000'100'000)).has_value());
    // The second index starts with one file, so every other row is added by its triggers, in the
    // same order, under the same row number.
    ASSERT_TRUE(rowByRow->reconcile({snapshots.front()}, utc(1'700'000'100'000)).has_value());
    ASSERT_TRUE(rowByRow->reconcile(snapshots, utc(1'700'000'100'000)).has_value());

    EXPECT_EQ(schemaObjects(bulkPath()), freshSchema);
    const QString entries = searchEntries(bulkPath());
    // Rules out that the two tables agree only because both are empty.
    EXPECT_FALSE(entries.startsWith(QStringLiteral("0:")));
    EXPECT_EQ(entries, searchEntries(rowByRowPath()));
    expectIntact(bulkPath(), QStringLiteral("indexed_files_search"));

    GeneratedText generated(99);
    QStringList texts = nameWords;
    // Sixty texts on top of the 18 words: either a random search text or the first five UTF-16
    // units of a file name without its folder.
    for (int i = 0; i < 60; ++i)
        texts.append(generated.number(0, 1) ? generated.searchText(names) : names.at(i).section(u'/', -1).left(5));
    int matchingTexts = 0;
    for (const QString& text : texts) {
        // Each of the 78 texts is searched in both orders, which makes 156 comparisons. The last
        // line of the test wants matches in more than 80 of them.
        for (const auto order :
             {DownloadFileModificationSortOrder::newestFirst, DownloadFileModificationSortOrder::oldestFirst}) {
            SCOPED_TRACE(text.toStdString());
            DownloadFileFilter filter;
            filter.searchText = text;
            filter.presence = DownloadFilePresenceFilter::all;
            filter.modificationSortOrder = order;
            qint64 plainTotal = -1;
            qint64 bulkTotal = -2;
            qint64 rowByRowTotal = -3;
            bulk->setSubstringSearchStrategy(SubstringSearchStrategy::plain);
            // One plain walk over the bulk index is the reference for both narrowed searches, so
            // the second index is also compared with the first.
            const QString plain = indexPages(*bulk, filter, &plainTotal);
            bulk->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
            rowByRow->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
            EXPECT_EQ(indexPages(*bulk, filter, &bulkTotal), plain);
            EXPECT_EQ(indexPages(*rowByRow, filter, &rowByRowTotal), plain);
            EXPECT_EQ(bulkTotal, plainTotal);
            EXPECT_EQ(rowByRowTotal, plainTotal);
            matchingTexts += plainTotal > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(matchingTexts, 80);
}

TEST_F(FirstIndexTest, FailedBulkFirstIndexLeavesAnEmptyIndexWhoseTriggersStillWork)
{
    writeTree();
    QList<DownloadFileSnapshot> snapshots = scan();
    ASSERT_EQ(snapshots.size(), fileCount);
    auto store = DownloadsIndexStore::open(bulkPath());
    ASSERT_TRUE(store.has_value());
    const QString freshSchema = schemaObjects(bulkPath());
    {
        // Fails once every row is written, before the search table is built.
        auto connection = SqliteConnection::open(bulkPath());
        ASSERT_TRUE(connection.has_value());
        // The trigger makes the write to index_metadata fail with a known message. It is created
        // through another connection after the store was opened; SQLite notices the changed schema
        // and the store's next statements obey it.
        ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TRIGGER refuse_initialized BEFORE INSERT ON "
                                                       "index_metadata BEGIN SELECT RAISE(ABORT, 'disk full'); END;")));
    }
    const auto failed = store->reconcile(snapshots, utc(1'700'000'100'000));
    ASSERT_FALSE(failed.has_value());
    // SQLite passes on the text given to RAISE, which shows that the call failed at the planned
    // place and not earlier for another reason.
    EXPECT_TRUE(failed.error().description().endsWith(QStringLiteral("disk full")));
    {
        auto connection = SqliteConnection::open(bulkPath());
        ASSERT_TRUE(connection.has_value());
        // The rows written before the failure must be rolled back with the rest; a half-filled
        // index would no longer count as a first one.
        EXPECT_EQ(scalar(*connection, QStringLiteral("SELECT COUNT(*) FROM indexed_files;")), QStringLiteral("0"));
        // Has to go before the schemas are compared, since it would be listed there, and before
        // the next reconciliation, which it would stop again.
        ASSERT_TRUE(connection->execute(QStringLiteral("DROP TRIGGER refuse_initialized;")));
    }
    EXPECT_EQ(schemaObjects(bulkPath()), freshSchema);
    // No entries at all: the pair table is empty along with the rows it mirrors.
    EXPECT_EQ(searchEntries(bulkPath()), QStringLiteral("0:"));

    // Written again, then one file renamed: the restored triggers carry the new name into the table.
    ASSERT_TRUE(store->reconcile(snapshots, utc(1'700'000'200'000)).has_value());
    // File 7 keeps its identity and moves to the root, where path and name are the same. The index
    // is no longer empty, so this change has to reach the search table through the triggers.
    snapshots[7].relativePath = QStringLiteral("改名后 Renamed.bin");
    snapshots[7].fileName = snapshots[7].relativePath;
    ASSERT_TRUE(store->reconcile(snapshots, utc(1'700'000'300'000)).has_value());
    store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
    DownloadFileFilter filter;
    // Mixes Chinese with a lower-case form of the stored "Renamed", so the match spans both
    // scripts and depends on ASCII lowering.
    filter.searchText = QStringLiteral("改名后 renamed");
    EXPECT_EQ(store->count(filter), 1);
    EXPECT_EQ(schemaObjects(bulkPath()), freshSchema);
    expectIntact(bulkPath(), QStringLiteral("indexed_files_search"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The index schema as version 1 wrote it.
const QString indexVersion1Schema =
    QStringLiteral("CREATE TABLE index_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);\n"
                   "CREATE TABLE indexed_files (\n"
                   "    id TEXT PRIMARY KEY NOT NULL, file_system_identity TEXT NOT NULL,\n"
                   "    relative_path TEXT NOT NULL, file_name TEXT NOT NULL, size INTEGER,\n"
                   "    creation_date REAL, modification_date REAL, file_category TEXT NOT NULL,\n"
                   "    classifier_version INTEGER NOT NULL,\n"
                   "    is_package INTEGER NOT NULL CHECK (is_package IN (0, 1)),\n"
                   "    first_seen_at REAL NOT NULL, last_seen_at REAL NOT NULL,\n"
                   "    is_present INTEGER NOT NULL CHECK (is_present IN (0, 1)), unavailable_since REAL\n"
                   ");\n"
                   "CREATE TABLE file_changes (\n"
                   "    id TEXT PRIMARY KEY NOT NULL, file_id TEXT NOT NULL, kind TEXT NOT NULL,\n"
                   "    old_relative_path TEXT, new_relative_path TEXT, observed_at REAL NOT NULL,\n"
                   "    FOREIGN KEY(file_id) REFERENCES indexed_files(id)\n"
                   ");\n") +
    DownloadsIndexRows::sightingIndexesSql() +
    QStringLiteral("\nCREATE INDEX indexed_files_identity ON indexed_files(file_system_identity, is_present);\n"
                   "CREATE INDEX file_changes_time ON file_changes(observed_at DESC, id DESC);\n"
                   "PRAGMA journal_mode = WAL;\n"
                   "PRAGMA user_version = 1;");

// Writes databases of an earlier schema by hand, through plain SQL, because opening a store for
// writing would bring the file up to the current one. Each test then opens the file with a store
// and looks at what it makes of the old rows.
class EarlierVersionTest : public SubstringSearchTest
{
protected:
    // Large enough for numbers of one, two and three digits, so that a search for part of a number
    // has several matches to count.
    static constexpr int rowCount = 120;

    // Fills the history file without any search table. The connection closes at the end of the
    // function; as the last one on the file it also folds the write-ahead log back in, so the main
    // file is complete.
    void writeVersion1History()
    {
        auto connection = SqliteConnection::open(historyPath());
        ASSERT_TRUE(connection.has_value());
        ASSERT_TRUE(connection->execute(HistoryStore::schemaScript() + QStringLiteral("PRAGMA journal_mode = WAL;")));
        // ?2 uses the name again for both paths, and a bare ? after it takes the next free number,
        // 3. The statement therefore has three parameters: id, name and time.
        auto insert = connection->prepare(QStringLiteral(
            "INSERT INTO history_records VALUES (?, ?, '/d/' || ?2, '/d/day/' || ?2, ?, 1, NULL, 'document', 1, "
            "'automatic_download', 'file_move');"));
        ASSERT_TRUE(insert.has_value());
        for (int i = 1; i <= rowCount; ++i) {
            insert->reset();
            // Row 17 becomes 报告-17.pdf at 1'700'000'017. The time is bound as a double in seconds,
            // unlike the milliseconds that historyRecord passes.
            const QList<SqliteBinding> values{OperationRecord::uuidText(uuid(i)), QStringLiteral("报告-%1.pdf").arg(i),
                                              double(1'700'000'000 + i)};
            ASSERT_TRUE(insert->bindAll(values).has_value());
            ASSERT_TRUE(insert->run().has_value());
        }
    }

    void writeVersion1Index()
    {
        auto connection = SqliteConnection::open(indexPath());
        ASSERT_TRUE(connection.has_value());
        ASSERT_TRUE(connection->execute(indexVersion1Schema));
        // Again three parameters: the id, which also completes the identity and makes it unique,
        // the name, which also forms the path under sub/, and the modification time. All rows are
        // marked present.
        auto insert = connection->prepare(QStringLiteral(
            "INSERT INTO indexed_files VALUES (?, 'v2:6f1c2e0a-1111-4222-8333-944445555666:' || ?1, 'sub/' || ?2, "
            "?2, 1, NULL, ?, 'document', 1, 0, 1.0, 1.0, 1, NULL);"));
        ASSERT_TRUE(insert.has_value());
        for (int i = 1; i <= rowCount; ++i) {
            insert->reset();
            const QList<SqliteBinding> values{OperationRecord::uuidText(uuid(i)), QStringLiteral("下载-%1.zip").arg(i),
                                              double(1'700'000'000 + i)};
            ASSERT_TRUE(insert->bindAll(values).has_value());
            ASSERT_TRUE(insert->run().has_value());
        }
    }
};

TEST_F(EarlierVersionTest, HistoryOfVersion1IsUpgradedWithEveryRowSearchable)
{
    // The rows exist before the store is opened, so no insert trigger has ever seen them; the
    // upgrade itself must bring them into the search table.
    writeVersion1History();
    auto store = HistoryStore::open(historyPath());
    ASSERT_TRUE(store.has_value()) << store.error().description().toStdString();
    store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
    EXPECT_EQ(store->count(HistoryFilter{}).value_or(-1), rowCount);
    EXPECT_EQ(
        store->count(HistoryFilter{QStringLiteral("报告-"), HistoryOutcomeFilter::all, std::nullopt}).value_or(-1),
        rowCount);
    // The characters before the number keep row 117 out, so only row 17 is left. A match in the
    // middle of the name shows that the pairs were indexed and not just the beginnings.
    const auto page = store->pageRecords(
        HistoryFilter{QStringLiteral("告-17."), HistoryOutcomeFilter::all, std::nullopt}, std::nullopt, 50);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 1);
    EXPECT_EQ(page->records.front().id, uuid(17));
    // Closed first, so the connection below reads what the upgrade left in the file.
    store->close();
    auto connection = SqliteConnection::open(historyPath());
    ASSERT_TRUE(connection.has_value());
    // The file must carry the current version number, or the upgrade would run again at the next
    // opening.
    EXPECT_EQ(connection->userVersion(), HistoryStore::schemaVersion);
    connection->close();
    expectIntact(historyPath(), QStringLiteral("history_search"));
}

// The trigram search table of version 2, which cannot narrow two-character texts.
const QString historyVersion2SearchTable = QStringLiteral(
    "CREATE VIRTUAL TABLE history_search USING fts5(\n"
    "    file_name, source_path, destination_path, error_message, content = 'history_records', tokenize = 'trigram');\n"
    "CREATE TRIGGER history_search_insert AFTER INSERT ON history_records BEGIN\n"
    "    INSERT INTO history_search(rowid, file_name, source_path, destination_path, error_message)\n"
    "    VALUES (new.rowid, new.file_name, new.source_path, new.destination_path, new.error_message);\n"
    "END;\n"
    "INSERT INTO history_search(history_search) VALUES ('rebuild');\n"
    "PRAGMA user_version = 2;");

TEST_F(EarlierVersionTest, HistoryOfVersion2IsReadPlainlyThenUpgradedToThePairTable)
{
    writeVersion1History();
    {
        auto connection = SqliteConnection::open(historyPath());
        ASSERT_TRUE(connection.has_value());
        // The script's 'rebuild' fills the trigram table from the rows already there, so the file
        // looks like one in use and not like a fresh one.
        ASSERT_TRUE(connection->execute(historyVersion2SearchTable));
    }
    // Two code points: enough for one pair, but one short of a trigram.
    const HistoryFilter twoCharacters{QStringLiteral("告-"), HistoryOutcomeFilter::all, std::nullopt};
    {
        auto readOnly = HistoryStore::openReadOnly(historyPath());
        ASSERT_TRUE(readOnly.has_value());
        readOnly->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
        // Even with narrowing forced there is no phrase, as the trigram table has no entry this
        // short. The count below must still find every row, by the plain way.
        EXPECT_EQ(readOnly->prefilterPhrase(twoCharacters).value(), std::nullopt);
        EXPECT_EQ(readOnly->count(twoCharacters).value_or(-1), rowCount);
    }
    // Opening for writing replaces the trigram table, and the same two characters now give a
    // phrase.
    auto store = HistoryStore::open(historyPath());
    ASSERT_TRUE(store.has_value()) << store.error().description().toStdString();
    store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
    EXPECT_EQ(store->prefilterPhrase(twoCharacters).value(), QStringLiteral("\"告-\""));
    EXPECT_EQ(store->count(twoCharacters).value_or(-1), rowCount);
    // A row added after the upgrade tests the new triggers: its name contains 告-, so the matches
    // go from 120 to 121.
    ASSERT_TRUE(store->append({historyRecord(500, QStringLiteral("新告-x"), std::nullopt)}).has_value());
    EXPECT_EQ(store->count(twoCharacters).value_or(-1), rowCount + 1);
    EXPECT_EQ(store->count(HistoryFilter{}).value_or(-1), rowCount + 1);
    store->close();
    auto connection = SqliteConnection::open(historyPath());
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->userVersion(), HistoryStore::schemaVersion);
    // Looks at the stored CREATE statement, since the version number alone would not show that the
    // table was really built with the other tokenizer.
    EXPECT_TRUE(scalar(*connection, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'history_search';"))
                    .contains(QStringLiteral("quorvel_bigram")));
    connection->close();
    expectIntact(historyPath(), QStringLiteral("history_search"));
}

TEST_F(EarlierVersionTest, IndexOfVersion1IsUpgradedWithEveryRowSearchable)
{
    writeVersion1Index();
    auto store = DownloadsIndexStore::open(indexPath());
    ASSERT_TRUE(store.has_value()) << store.error().description().toStdString();
    store->setSubstringSearchStrategy(SubstringSearchStrategy::prefiltered);
    DownloadFileFilter filter;
    EXPECT_EQ(store->count(filter).value_or(-1), rowCount);
    // Spans the folder and the file name, so it matches only the relative path, and its upper-case
    // part again needs ASCII lowering.
    filter.searchText = QStringLiteral("SUB/下载");
    EXPECT_EQ(store->count(filter).value_or(-1), rowCount);
    filter.searchText = QStringLiteral("载-17.");
    const auto page = store->pageRecords(filter, std::nullopt, 50);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->records.size(), 1);
    EXPECT_EQ(page->records.front().relativePath, QStringLiteral("sub/下载-17.zip"));
    store->close();
    expectIntact(indexPath(), QStringLiteral("indexed_files_search"));
}

TEST_F(EarlierVersionTest, ReadOnlyOpeningSearchesVersion1FilesAndLeavesThemAsTheyWere)
{
    writeVersion1History();
    writeVersion1Index();
    // Read after both writers have closed, so these bytes hold all rows and serve as the state to
    // compare with.
    const QByteArray history = m_tree.read(QStringLiteral("quorvel-history.sqlite"));
    const QByteArray index = m_tree.read(QStringLiteral("quorvel-download-index.sqlite"));
    {
        // The files have no search table and must not be given one here, so the searches have to
        // work on the old schema as it is.
        auto historyStore = HistoryStore::openReadOnly(historyPath());
        ASSERT_TRUE(historyStore.has_value()) << historyStore.error().description().toStdString();
        EXPECT_EQ(historyStore->count(HistoryFilter{QStringLiteral("告-1"), HistoryOutcomeFilter::all, std::nullopt})
                      .value_or(-1),
                  32); // 1, 10…19, 100…120
        // Writing through a read-only store must return an error and not be dropped silently.
        EXPECT_FALSE(historyStore->insert(historyRecord(999, QStringLiteral("x"), std::nullopt), false).has_value());

        auto indexStore = DownloadsIndexStore::openReadOnly(indexPath());
        ASSERT_TRUE(indexStore.has_value()) << indexStore.error().description().toStdString();
        DownloadFileFilter filter;
        filter.searchText = QStringLiteral("载-11");
        EXPECT_EQ(indexStore->count(filter).value_or(-1), 11); // 11, 110…119
    }
    // Both stores are closed by the end of the block above, so this also covers whatever closing
    // them might write.
    EXPECT_EQ(m_tree.read(QStringLiteral("quorvel-history.sqlite")), history);
    EXPECT_EQ(m_tree.read(QStringLiteral("quorvel-download-index.sqlite")), index);
    // The files are in WAL mode, where an ordinary reader may create these companions beside the
    // database.
    for (const QString& leftover :
         {QStringLiteral("quorvel-history.sqlite-wal"), QStringLiteral("quorvel-history.sqlite-shm"),
          QStringLiteral("quorvel-download-index.sqlite-wal")})
        EXPECT_FALSE(m_tree.exists(leftover)) << leftover.toStdString();
}

TEST_F(EarlierVersionTest, ReadOnlyOpeningRefusesNewerAndMissingDatabases)
{
    // A missing file is an error here, and the attempt must not create one, as an ordinary SQLite
    // open would.
    EXPECT_FALSE(HistoryStore::openReadOnly(historyPath()).has_value());
    EXPECT_FALSE(m_tree.exists(QStringLiteral("quorvel-history.sqlite")));
    {
        auto connection = SqliteConnection::open(historyPath());
        ASSERT_TRUE(connection.has_value());
        ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE future (x); PRAGMA user_version = 5;")));
    }
    const auto refused = HistoryStore::openReadOnly(historyPath());
    ASSERT_FALSE(refused.has_value());
    // The error tells a database that is too new apart from other failures and carries the version
    // found, 5, so a caller can report it.
    EXPECT_EQ(refused.error().kind, HistoryStoreError::Kind::unsupportedSchema);
    EXPECT_EQ(refused.error().version, 5);
}

} // namespace
} // namespace quorvel
