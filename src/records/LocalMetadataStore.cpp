/*
 * Keeps the managed day folders and the most recent operation records in memory and in one JSON
 * file. Opening decodes the whole file, or starts empty when there is none. A change edits a copy
 * of the state and passes it to write, which sorts, trims, validates, encodes and saves it before
 * the copy replaces the state in memory; a failed save thus leaves memory as it was. Decoding
 * stops at the first bad value and reports the path of its key, so a file loads completely or not
 * at all.
 */
#include "records/LocalMetadataStore.h"

#include "platform/DurableFile.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "records/ApplicationSupportFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QTimeZone>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace quorvel {

namespace {

using Error = LocalMetadataStoreError;
using Kind = LocalMetadataStoreError::Kind;

// 2001-01-01T00:00:00Z in Unix milliseconds: the file's epoch.
constexpr qint64 referenceEpochMilliseconds = 978'307'200'000;
// Far beyond any real date, and safely inside the range of a 64-bit millisecond count.
constexpr double maximumAbsoluteSeconds = 1e14;

// `what` holds the path as %1 and the system's reason as %2.
Error fileSystemError(const QString& what, const QString& path, int code)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the path is not
    // taken for a placeholder.
    return Error{Kind::fileSystem, what.arg(path, PosixFileSystem::errorDescription(code))};
}

// The coding path names the value at fault, such as "operationRecords[3].id", and is empty when
// the document as a whole is wrong.
Error corrupt(const QString& codingPath, const QString& message)
{
    return Error{Kind::corruptData, message, codingPath};
}

// Works on the instant, so the time zone the date is held in does not change the number:
// 978307201500 ms becomes 1.5. ObjectReader::date is the inverse.
double secondsSinceReference(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMilliseconds) / 1000.0;
}

// ---- decoding: every key of the documented format, with its type checked ----------------------

class ObjectReader
{
public:
    ObjectReader(const QJsonObject& object, QString path) : m_object(object), m_path(std::move(path)) {}

    // "operationRecords[3]" and "id" give "operationRecords[3].id"; the reader of the root object
    // has an empty path and gives the key alone.
    [[nodiscard]] QString pathOf(const QString& key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }

    // A key holding null is treated like a missing key, here as an error and in optional() as no
    // value.
    [[nodiscard]] std::expected<QJsonValue, Error> required(const QString& key) const
    {
        const auto found = m_object.constFind(key);
        if (found == m_object.constEnd() || found->isNull())
            return std::unexpected(
                corrupt(pathOf(key),
                        QCoreApplication::translate("LocalMetadataStore", "Missing value for key “%1”.").arg(key)));
        return *found;
    }

    [[nodiscard]] std::optional<QJsonValue> optional(const QString& key) const
    {
        const auto found = m_object.constFind(key);
        if (found == m_object.constEnd() || found->isNull())
            return std::nullopt;
        return *found;
    }

    // The key serves only to build the path of the error; the value has already been looked up by
    // the caller.
    [[nodiscard]] std::expected<QString, Error> string(const QJsonValue& value, const QString& key) const
    {
        if (!value.isString())
            return std::unexpected(
                corrupt(pathOf(key), QCoreApplication::translate("LocalMetadataStore", "Expected a string.")));
        return value.toString();
    }

    [[nodiscard]] std::expected<QString, Error> requiredString(const QString& key) const
    {
        auto value = required(key);
        if (!value)
            return std::unexpected(value.error());
        return string(*value, key);
    }

    // Has three outcomes: a missing or null key succeeds with an empty optional, a string succeeds
    // with its text, and any other type is an error. Callers therefore test the expected first and
    // the optional after it.
    [[nodiscard]] std::expected<std::optional<QString>, Error> optionalString(const QString& key) const
    {
        const auto value = optional(key);
        if (!value)
            return std::optional<QString>();
        auto text = string(*value, key);
        if (!text)
            return std::unexpected(text.error());
        return std::optional<QString>(*text);
    }

    [[nodiscard]] std::expected<bool, Error> boolean(const QJsonValue& value, const QString& key) const
    {
        // There is no conversion: the number 1 and the string "true" are refused.
        if (!value.isBool())
            return std::unexpected(
                corrupt(pathOf(key), QCoreApplication::translate("LocalMetadataStore", "Expected a boolean.")));
        return value.toBool();
    }

    [[nodiscard]] std::expected<QDateTime, Error> date(const QString& key) const
    {
        auto value = required(key);
        if (!value)
            return std::unexpected(value.error());
        if (!value->isDouble())
            return std::unexpected(corrupt(
                pathOf(key), QCoreApplication::translate("LocalMetadataStore", "Expected a number of seconds.")));
        const double seconds = value->toDouble();
        // Must come before the conversion below. The largest value let through, 1e14 seconds, is
        // 1e17 milliseconds, well below the 64-bit limit of about 9.2e18, so neither the rounding
        // nor adding the epoch can overflow.
        if (!std::isfinite(seconds) || std::fabs(seconds) > maximumAbsoluteSeconds)
            return std::unexpected(
                corrupt(pathOf(key), QCoreApplication::translate("LocalMetadataStore", "Date out of range.")));
        // Rounds instead of truncating because decimal seconds such as 0.1 have no exact binary
        // form, and truncation could lose a millisecond. 1.5 becomes 1500 + 978307200000, which is
        // 2001-01-01T00:00:01.500Z.
        return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceEpochMilliseconds,
                                              QTimeZone::utc());
    }

private:
    // Held by reference, so the object has to outlive the reader. The decoding functions keep it
    // in a named local for that reason; do not pass a temporary.
    const QJsonObject& m_object;
    QString m_path;
};

std::expected<ManagedDayFolder, Error> decodeFolder(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return std::unexpected(corrupt(path, QCoreApplication::translate("LocalMetadataStore", "Expected an object.")));
    const QJsonObject object = value.toObject();
    const ObjectReader reader(object, path);

    auto dateIdentifier = reader.requiredString(QStringLiteral("dateIdentifier"));
    auto id = reader.requiredString(QStringLiteral("id"));
    auto relativePath = reader.requiredString(QStringLiteral("relativePath"));
    auto directoryIdentity = reader.optionalString(QStringLiteral("directoryIdentity"));
    auto pendingRelativePath = reader.optionalString(QStringLiteral("pendingRelativePath"));
    auto pendingDestinationIdentity = reader.optionalString(QStringLiteral("pendingDestinationIdentity"));
    // All six fields are read before any is judged, and the first failure in this order is
    // returned. Each entry asks for a value first, since error() may be called only on an expected
    // that holds none.
    for (const Error* error :
         {dateIdentifier ? nullptr : &dateIdentifier.error(), id ? nullptr : &id.error(),
          relativePath ? nullptr : &relativePath.error(), directoryIdentity ? nullptr : &directoryIdentity.error(),
          pendingRelativePath ? nullptr : &pendingRelativePath.error(),
          pendingDestinationIdentity ? nullptr : &pendingDestinationIdentity.error()}) {
        if (error)
            return std::unexpected(*error);
    }
    // A missing flag means false, while a flag of another type is an error.
    bool expectedAbsent = false;
    if (const auto flag = reader.optional(QStringLiteral("pendingDestinationExpectedAbsent"))) {
        auto parsed = reader.boolean(*flag, QStringLiteral("pendingDestinationExpectedAbsent"));
        if (!parsed)
            return std::unexpected(parsed.error());
        expectedAbsent = *parsed;
    }

    ManagedDayFolder folder(*dateIdentifier, *relativePath, *directoryIdentity, *pendingRelativePath,
                            *pendingDestinationIdentity, expectedAbsent);
    // The id from the file is set before the check below, so that isValid judges the folder as it
    // was stored.
    folder.id = *id;
    // isValid gives one answer for the whole folder, so the error carries the path of
    // dateIdentifier whichever field is to blame; the message lists the possible causes.
    if (!folder.isValid())
        return std::unexpected(
            corrupt(reader.pathOf(QStringLiteral("dateIdentifier")),
                    QCoreApplication::translate("LocalMetadataStore",
                                                "Managed day folder identity, path, or pending migration is "
                                                "invalid.")));
    return folder;
}

// A missing key gives an empty optional and leaves the default to the caller. A text that parse
// does not know is an error instead of a default, so a file with an unknown category, trigger or
// kind is refused and its value cannot be overwritten by a later save.
template <typename Enum, typename Parse>
std::expected<std::optional<Enum>, Error> decodeEnumeration(const ObjectReader& reader, const QString& key, Parse parse)
{
    auto text = reader.optionalString(key);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::optional<Enum>();
    const std::optional<Enum> value = parse(**text);
    if (!value)
        return std::unexpected(corrupt(
            reader.pathOf(key), QCoreApplication::translate("LocalMetadataStore", "Unknown value “%1”.").arg(**text)));
    return value;
}

std::expected<OperationRecord, Error> decodeRecord(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return std::unexpected(corrupt(path, QCoreApplication::translate("LocalMetadataStore", "Expected an object.")));
    const QJsonObject object = value.toObject();
    const ObjectReader reader(object, path);

    auto idText = reader.requiredString(QStringLiteral("id"));
    if (!idText)
        return std::unexpected(idText.error());
    const std::optional<QUuid> id = OperationRecord::parseUuid(*idText);
    if (!id)
        return std::unexpected(
            corrupt(reader.pathOf(QStringLiteral("id")),
                    QCoreApplication::translate("LocalMetadataStore", "Invalid UUID string: ") + *idText));
    // The fields are read together and judged in the order of the checks below, so a record with
    // several bad fields reports the first of them in that order.
    auto fileName = reader.requiredString(QStringLiteral("fileName"));
    auto sourcePath = reader.requiredString(QStringLiteral("sourcePath"));
    auto destinationPath = reader.requiredString(QStringLiteral("destinationPath"));
    auto performedAt = reader.date(QStringLiteral("performedAt"));
    auto errorMessage = reader.optionalString(QStringLiteral("errorMessage"));
    if (!fileName)
        return std::unexpected(fileName.error());
    if (!sourcePath)
        return std::unexpected(sourcePath.error());
    if (!destinationPath)
        return std::unexpected(destinationPath.error());
    if (!performedAt)
        return std::unexpected(performedAt.error());
    if (!errorMessage)
        return std::unexpected(errorMessage.error());
    // Two steps, so that a missing value and a value of the wrong type get different messages.
    auto succeededValue = reader.required(QStringLiteral("succeeded"));
    if (!succeededValue)
        return std::unexpected(succeededValue.error());
    auto succeeded = reader.boolean(*succeededValue, QStringLiteral("succeeded"));
    if (!succeeded)
        return std::unexpected(succeeded.error());

    // A missing category is handed to the constructor as an empty optional, whereas a missing
    // trigger or kind gets its default in the return statement.
    auto category = decodeEnumeration<HistoryFileCategory>(reader, QStringLiteral("fileCategory"),
                                                           [](const QString& t) { return historyFileCategory(t); });
    auto trigger = decodeEnumeration<HistoryOperationTrigger>(
        reader, QStringLiteral("trigger"), [](const QString& t) { return historyOperationTrigger(t); });
    auto kind = decodeEnumeration<HistoryOperationKind>(reader, QStringLiteral("operationKind"),
                                                        [](const QString& t) { return historyOperationKind(t); });
    if (!category)
        return std::unexpected(category.error());
    if (!trigger)
        return std::unexpected(trigger.error());
    if (!kind)
        return std::unexpected(kind.error());

    // Files written before categories, triggers and kinds existed load as moves of earlier versions.
    return OperationRecord(*id, *fileName, *sourcePath, *destinationPath, *performedAt, *succeeded, *errorMessage,
                           *category, trigger->value_or(HistoryOperationTrigger::legacyImport),
                           kind->value_or(HistoryOperationKind::fileMove));
}

std::expected<qint64, Error> decodeInteger(const QJsonValue& value, const QString& key)
{
    // JSON has a single number type, and isDouble is true for whole numbers as well. Integers that
    // Qt holds as such come out of the variant exactly, without passing through a double.
    if (value.isDouble()) {
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong)
            return variant.toLongLong();
        const double number = value.toDouble();
        // A number held as a double is accepted when it has no fraction: 4.5 is refused. The bound
        // lies below 2^53, about 9.007e15, up to which a double represents each integer exactly.
        if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return qint64(number);
    }
    return std::unexpected(corrupt(key, QCoreApplication::translate("LocalMetadataStore", "Expected an integer.")));
}

QJsonObject encodeFolder(const ManagedDayFolder& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("dateIdentifier"), folder.dateIdentifier);
    // Optional fields are left out when empty, not written as null; decodeFolder reads the missing
    // key back as an empty optional.
    if (folder.directoryIdentity)
        object.insert(QStringLiteral("directoryIdentity"), *folder.directoryIdentity);
    object.insert(QStringLiteral("id"), folder.id);
    object.insert(QStringLiteral("pendingDestinationExpectedAbsent"), folder.pendingDestinationExpectedAbsent);
    if (folder.pendingDestinationIdentity)
        object.insert(QStringLiteral("pendingDestinationIdentity"), *folder.pendingDestinationIdentity);
    if (folder.pendingRelativePath)
        object.insert(QStringLiteral("pendingRelativePath"), *folder.pendingRelativePath);
    object.insert(QStringLiteral("relativePath"), folder.relativePath);
    return object;
}

QJsonObject encodeRecord(const OperationRecord& record)
{
    QJsonObject object;
    object.insert(QStringLiteral("destinationPath"), record.destinationPath);
    if (record.errorMessage)
        object.insert(QStringLiteral("errorMessage"), *record.errorMessage);
    object.insert(QStringLiteral("fileCategory"), rawValue(record.fileCategory));
    object.insert(QStringLiteral("fileName"), record.fileName);
    object.insert(QStringLiteral("id"), record.idText());
    object.insert(QStringLiteral("operationKind"), rawValue(record.operationKind));
    object.insert(QStringLiteral("performedAt"), secondsSinceReference(record.performedAt));
    object.insert(QStringLiteral("sourcePath"), record.sourcePath);
    object.insert(QStringLiteral("succeeded"), record.succeeded);
    // The trigger and the kind are written for each record, so one that was loaded without them
    // carries its defaults in the file from the next save on.
    object.insert(QStringLiteral("trigger"), rawValue(record.trigger));
    return object;
}

} // namespace

QString LocalMetadataStoreError::description() const
{
    // The switch has no default, which lets the compiler point out a kind added later. The details
    // of fileSystem and corruptData are complete messages already and get no prefix; the coding
    // path is not part of the text.
    switch (kind) {
    case Kind::invalidDateIdentifier:
        return QCoreApplication::translate("LocalMetadataStoreError", "Invalid managed-folder date identifier: ") +
               detail;
    case Kind::invalidRelativePath:
        return QCoreApplication::translate("LocalMetadataStoreError", "Invalid managed-folder relative path: ") +
               detail;
    case Kind::duplicateDateIdentifier:
        return QCoreApplication::translate("LocalMetadataStoreError", "Duplicate managed-folder date identifier: ") +
               detail;
    case Kind::invalidDirectoryIdentity:
        return QCoreApplication::translate("LocalMetadataStoreError", "Managed-folder directory identity is invalid.");
    case Kind::invalidPendingMigration:
        return QCoreApplication::translate("LocalMetadataStoreError", "Managed-folder pending migration is invalid.");
    case Kind::fileSystem:
        return detail;
    case Kind::corruptData:
        return detail;
    }
    return detail;
}

std::expected<QString, LocalMetadataStoreError> LocalMetadataStore::defaultStoragePath()
{
    const auto folder = ApplicationSupportFolder::path();
    if (!folder)
        return std::unexpected(Error{
            Kind::fileSystem, QCoreApplication::translate("LocalMetadataStore", "No user data folder is available.")});
    return *folder + QStringLiteral("/quorvel-local-metadata.json");
}

std::expected<LocalMetadataStore, LocalMetadataStoreError> LocalMetadataStore::openDefault(int maximumOperationRecords)
{
    auto path = defaultStoragePath();
    if (!path)
        return std::unexpected(path.error());
    return open(*path, maximumOperationRecords);
}

std::expected<LocalMetadataStore, LocalMetadataStoreError> LocalMetadataStore::open(const QString& storagePath,
                                                                                    int maximumOperationRecords)
{
    const QString path = PosixPath::standardized(storagePath);
    // At least one record is kept, even when the caller asks for zero or a negative number.
    const int limit = std::max(maximumOperationRecords, 1);
    const QString folder = QFileInfo(path).path();
    // mkpath returns just true or false, so the reason is taken from errno. Clearing it first
    // keeps an older error from being reported, and EACCES stands in when mkpath fails without
    // setting it.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int code = errno != 0 ? errno : EACCES;
        return std::unexpected(fileSystemError(
            QCoreApplication::translate("LocalMetadataStore", "Cannot create the folder “%1”: %2"), folder, code));
    }

    struct stat info
    {
    };
    if (::lstat(PosixPath::encode(path).constData(), &info) != 0) {
        // Only a missing file starts an empty store, and nothing is created on disk until the
        // first change is saved. Other errors have to fail: starting empty would let the next save
        // replace data that is there but could not be examined. A dangling link is found by lstat
        // and so is not taken for a missing file.
        if (errno == ENOENT)
            return LocalMetadataStore(path, limit, PersistedState{});
        return std::unexpected(
            fileSystemError(QCoreApplication::translate("LocalMetadataStore", "Cannot read “%1”: %2"), path, errno));
    }
    QFile file(path);
    if (S_ISDIR(info.st_mode))
        return std::unexpected(
            fileSystemError(QCoreApplication::translate("LocalMetadataStore", "Cannot read “%1”: %2"), path, EISDIR));
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Error{
            Kind::fileSystem,
            QCoreApplication::translate("LocalMetadataStore", "Cannot read “%1”: %2").arg(path, file.errorString())});
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the error state is checked before the
    // bytes are decoded.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Error{
            Kind::fileSystem,
            QCoreApplication::translate("LocalMetadataStore", "Cannot read “%1”: %2").arg(path, file.errorString())});
    auto state = decode(bytes);
    if (!state)
        return std::unexpected(state.error());
    // Sorting and trimming happen in memory here. If the limit is lower than the number of records
    // in the file, the surplus leaves the file at the next save.
    return LocalMetadataStore(path, limit, normalized(std::move(*state), limit));
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::validate(const ManagedDayFolder& folder)
{
    // The id has to equal the date identifier. The methods that look folders up by id rely on this
    // to keep one folder for each day.
    if (folder.id != folder.dateIdentifier || !ManagedDayFolder::isValidDateIdentifier(folder.dateIdentifier))
        return std::unexpected(Error{Kind::invalidDateIdentifier, folder.dateIdentifier});
    if (!ManagedDayFolder::isValidRelativePath(folder.relativePath))
        return std::unexpected(Error{Kind::invalidRelativePath, folder.relativePath});
    // An absent identity is allowed; one that is present but empty is not, as it could not
    // identify a folder.
    if ((folder.directoryIdentity && folder.directoryIdentity->isEmpty()) ||
        (folder.pendingDestinationIdentity && folder.pendingDestinationIdentity->isEmpty()))
        return std::unexpected(Error{Kind::invalidDirectoryIdentity});
    if (!folder.hasValidPendingMigration())
        return std::unexpected(Error{Kind::invalidPendingMigration});
    return {};
}

QList<OperationRecord> LocalMetadataStore::mostRecent(QList<OperationRecord> records, int limit)
{
    // Compare ids as the upper-case text the file stores.
    QList<std::pair<QString, OperationRecord>> keyed;
    keyed.reserve(records.size());
    // The id text is made once for each record instead of at each comparison. Elements of a braced
    // list are evaluated from left to right, so idText reads the record before it is moved from.
    for (OperationRecord& record : records)
        keyed.append({record.idText(), std::move(record)});
    // Newest first, with the id text deciding between equal times, so the same records survive the
    // cut whatever order they came in. With a limit of 2, B at 10:00, A at 10:00 and C at 09:00
    // leave A and B. Records with equal ids are not merged; both count towards the limit.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.performedAt != b.second.performedAt)
            return a.second.performedAt > b.second.performedAt;
        return a.first < b.first;
    });
    QList<OperationRecord> kept;
    // A negative limit is treated as zero and gives an empty list.
    const qsizetype count = std::min<qsizetype>(keyed.size(), std::max(limit, 0));
    kept.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        kept.append(std::move(keyed[i].second));
    return kept;
}

LocalMetadataStore::PersistedState LocalMetadataStore::normalized(PersistedState state, int limit)
{
    // Identifiers of the form "YYYY-MM-DD" have a fixed width, so comparing them as text orders
    // them by date.
    std::stable_sort(
        state.managedFolders.begin(), state.managedFolders.end(),
        [](const ManagedDayFolder& a, const ManagedDayFolder& b) { return a.dateIdentifier < b.dateIdentifier; });
    state.operationRecords = mostRecent(std::move(state.operationRecords), limit);
    return state;
}

QByteArray LocalMetadataStore::encode(const PersistedState& state)
{
    QJsonArray folders;
    for (const ManagedDayFolder& folder : state.managedFolders)
        folders.append(encodeFolder(folder));
    QJsonArray records;
    for (const OperationRecord& record : state.operationRecords)
        records.append(encodeRecord(record));
    // QJsonObject keeps its keys sorted, and compact output adds no white space.
    QJsonObject root;
    root.insert(QStringLiteral("managedFolders"), folders);
    root.insert(QStringLiteral("operationRecords"), records);
    // Written as it stands in the state, which for a loaded file is the number that was read.
    root.insert(QStringLiteral("schemaVersion"), state.schemaVersion);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::expected<LocalMetadataStore::PersistedState, LocalMetadataStoreError>
LocalMetadataStore::decode(const QByteArray& bytes)
{
    // Keys that are not asked for below are ignored, and since encode writes only the keys it
    // knows, they are gone after the next save. An empty file is not valid JSON and fails here,
    // unlike a missing file, which open turns into an empty store.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(
            corrupt(QString(), QCoreApplication::translate("LocalMetadataStore",
                                                           "The metadata file is not valid JSON: %1 at offset %2.")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset)));
    // Valid JSON may also be an array at the top, such as [], which is refused here.
    if (!document.isObject())
        return std::unexpected(
            corrupt(QString(),
                    QCoreApplication::translate("LocalMetadataStore", "The metadata file does not hold an object.")));
    const QJsonObject root = document.object();
    const ObjectReader reader(root, QString());

    PersistedState state;
    auto version = reader.required(QStringLiteral("schemaVersion"));
    if (!version)
        return std::unexpected(version.error());
    auto schemaVersion = decodeInteger(*version, QStringLiteral("schemaVersion"));
    if (!schemaVersion)
        return std::unexpected(schemaVersion.error());
    // The version is required and must be whole, but it does not choose between ways of decoding;
    // differences between older and newer files are handled by the optional keys.
    state.schemaVersion = *schemaVersion;

    auto folders = reader.required(QStringLiteral("managedFolders"));
    if (!folders)
        return std::unexpected(folders.error());
    if (!folders->isArray())
        return std::unexpected(corrupt(QStringLiteral("managedFolders"),
                                       QCoreApplication::translate("LocalMetadataStore", "Expected an array.")));
    const QJsonArray folderArray = folders->toArray();
    for (qsizetype i = 0; i < folderArray.size(); ++i) {
        // The index becomes part of the path, so a bad id in the first folder is reported as
        // "managedFolders[0].id".
        auto folder = decodeFolder(folderArray[i], QStringLiteral("managedFolders[%1]").arg(i));
        if (!folder)
            return std::unexpected(folder.error());
        state.managedFolders.append(std::move(*folder));
    }

    auto records = reader.required(QStringLiteral("operationRecords"));
    if (!records)
        return std::unexpected(records.error());
    if (!records->isArray())
        return std::unexpected(corrupt(QStringLiteral("operationRecords"),
                                       QCoreApplication::translate("LocalMetadataStore", "Expected an array.")));
    const QJsonArray recordArray = records->toArray();
    for (qsizetype i = 0; i < recordArray.size(); ++i) {
        auto record = decodeRecord(recordArray[i], QStringLiteral("operationRecords[%1]").arg(i));
        if (!record)
            return std::unexpected(record.error());
        state.operationRecords.append(std::move(*record));
    }
    return state;
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::write(PersistedState next)
{
    // Each change passes through here, so this is where the record limit is enforced. It has to
    // come before encoding, so that the file and the memory hold the same lists in the same order.
    next = normalized(std::move(next), m_maximumOperationRecords);
    // Checks all folders and not just the changed one, because the whole state is written each
    // time. Returning here leaves both file and memory untouched.
    for (const ManagedDayFolder& folder : next.managedFolders) {
        if (auto valid = validate(folder); !valid)
            return valid;
    }
    const QByteArray bytes = encode(next);

    // Readers see the old or the new file, and a saved migration intent survives a power loss. A
    // write that may not be durable fails: the caller must not act on a change that could revert.
    if (auto written = m_writeFile(m_storagePath, bytes); !written)
        return std::unexpected(Error{Kind::fileSystem, written.error().description()});
    // Must stay after the save: if writing fails, the store keeps answering with the previous
    // state.
    m_state = std::move(next);
    return {};
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::upsertManagedFolder(const ManagedDayFolder& folder)
{
    // write would refuse an invalid folder too; checking here returns before the state is copied.
    if (auto valid = validate(folder); !valid)
        return valid;
    PersistedState next = m_state;
    // A folder with the same id is replaced as a whole, including its pending migration fields;
    // nothing is merged from the stored one. A new folder goes to the end, and write sorts it into
    // place.
    const auto existing = std::find_if(next.managedFolders.begin(), next.managedFolders.end(),
                                       [&](const ManagedDayFolder& stored) { return stored.id == folder.id; });
    if (existing != next.managedFolders.end())
        *existing = folder;
    else
        next.managedFolders.append(folder);
    return write(std::move(next));
}

std::expected<void, LocalMetadataStoreError>
LocalMetadataStore::replaceManagedFolders(const QList<ManagedDayFolder>& folders)
{
    for (const ManagedDayFolder& folder : folders) {
        if (auto valid = validate(folder); !valid)
            return valid;
    }
    // Two entries with one id refuse the whole list, instead of letting the later one win. The
    // first loop has shown that each id equals its date, so this also finds a day given twice.
    QSet<QString> seen;
    for (const ManagedDayFolder& folder : folders) {
        if (seen.contains(folder.id))
            return std::unexpected(Error{Kind::duplicateDateIdentifier, folder.id});
        seen.insert(folder.id);
    }
    PersistedState next = m_state;
    // The given list takes the place of all stored folders, so an empty list removes them; the
    // operation records are kept.
    next.managedFolders = folders;
    return write(std::move(next));
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::removeManagedFolder(const QString& id)
{
    PersistedState next = m_state;
    // An unknown id counts as success and causes no write, so removing a folder twice does no
    // harm.
    if (next.managedFolders.removeIf([&](const ManagedDayFolder& folder) { return folder.id == id; }) == 0)
        return {};
    return write(std::move(next));
}

std::expected<void, LocalMetadataStoreError>
LocalMetadataStore::appendOperationRecords(const QList<OperationRecord>& records)
{
    if (records.isEmpty())
        return {};
    PersistedState next = m_state;
    // The order here does not matter, as write sorts and trims. When the list is full, a record
    // older than all those kept is dropped at once and the call still succeeds: with a limit of 2
    // and records at 10:00 and 09:00, one from 08:00 is not stored.
    next.operationRecords.append(records);
    return write(std::move(next));
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::appendOperationRecord(const OperationRecord& record)
{
    return appendOperationRecords({record});
}

std::expected<void, LocalMetadataStoreError> LocalMetadataStore::clearOperationRecords()
{
    // With nothing to clear, the file is not rewritten.
    if (m_state.operationRecords.isEmpty())
        return {};
    PersistedState next = m_state;
    // Empties the records alone; the managed folders are saved again unchanged.
    next.operationRecords.clear();
    return write(std::move(next));
}

} // namespace quorvel
