/*
 * Turns operation records into the bytes of a CSV or JSON file, one record per call. For CSV each
 * record is a self-contained line; for JSON the encoder remembers whether a record was already
 * produced, so that it can put the separator in front of the next one. Both paths build the whole
 * record as a QString first and convert it at the end through utf8(), which is where text that is
 * not valid UTF-16 makes the record fail.
 */
#include "records/HistoryExportEncoder.h"

#include <QStringList>
#include <QTimeZone>

namespace quorvel {

namespace {

// The ten column names must stay in the order of the fields in csvLine().
const QString csvHeader =
    QStringLiteral("ID,文件名,原位置,目标位置,整理时间,结果,文件类型,整理方式,操作类型,失败原因\n");

// Every field is quoted, so commas and line breaks inside a value need no special case, and inner
// quotes are doubled: say "hi" becomes "say ""hi""".
QString csvField(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A JSON string literal with "/" escaped too, and control characters as short escapes where JSON
// has one, else as \u00xx.
QString jsonString(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(u'"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out.append(QStringLiteral("\\\""));
            break;
        case u'\\':
            out.append(QStringLiteral("\\\\"));
            break;
        case u'/':
            out.append(QStringLiteral("\\/"));
            break;
        case u'\b':
            out.append(QStringLiteral("\\b"));
            break;
        case u'\f':
            out.append(QStringLiteral("\\f"));
            break;
        case u'\n':
            out.append(QStringLiteral("\\n"));
            break;
        case u'\r':
            out.append(QStringLiteral("\\r"));
            break;
        case u'\t':
            out.append(QStringLiteral("\\t"));
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

std::optional<QByteArray> utf8(const QString& text)
{
    // toUtf8() would quietly replace a lone surrogate; the export refuses instead.
    if (!text.isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}

} // namespace

QString HistoryExportEncoder::timestamp(const QDateTime& date)
{
    const QDateTime utc = date.toTimeZone(QTimeZone::utc());
    const QDate day = utc.date();
    const QTime time = utc.time();
    // Formatted by hand: Qt's ISO form gives up on years beyond 9999.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second());
}

QByteArray HistoryExportEncoder::preamble() const
{
    // The CSV file starts with a UTF-8 byte order mark, by which spreadsheet programs recognise
    // the encoding of the Chinese texts.
    if (m_format == HistoryExportFormat::csv)
        return QByteArrayLiteral("\xEF\xBB\xBF") + csvHeader.toUtf8();
    return QByteArrayLiteral("[\n");
}

QByteArray HistoryExportEncoder::epilogue() const
{
    // For JSON this closes the array opened by preamble(). With no records in between, the file is
    // an empty array spread over blank lines, which is still valid JSON.
    if (m_format == HistoryExportFormat::csv)
        return {};
    return QByteArrayLiteral("\n]\n");
}

std::optional<QByteArray> HistoryExportEncoder::record(const OperationRecord& record)
{
    if (m_format == HistoryExportFormat::csv)
        return csvLine(record);
    auto object = jsonObject(record);
    if (!object)
        return std::nullopt;
    // The comma goes before each record except the first, so the end of the list need not be
    // known. The flag is set only after the record was encoded, so a refused record leaves no
    // stray separator behind.
    if (m_hasWrittenRecord)
        object->prepend(",\n");
    m_hasWrittenRecord = true;
    return object;
}

std::optional<QByteArray> HistoryExportEncoder::csvLine(const OperationRecord& record)
{
    // Category and trigger use the untranslated names, while the operation kind is written as its
    // raw text. A missing error message and an empty one both come out as an empty quoted field.
    const QStringList fields{
        record.idText(),
        record.fileName,
        record.sourcePath,
        record.destinationPath,
        timestamp(record.performedAt),
        record.succeeded ? QStringLiteral("成功") : QStringLiteral("失败"),
        writtenName(record.fileCategory),
        writtenName(record.trigger),
        rawValue(record.operationKind),
        record.errorMessage.value_or(QString()),
    };
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted.append(csvField(field));
    return utf8(quoted.join(u',') + u'\n');
}

std::optional<QByteArray> HistoryExportEncoder::jsonObject(const OperationRecord& record)
{
    // Keys in ascending order, written out because QJsonDocument neither sorts this way on
    // request nor escapes "/".
    QString object = QStringLiteral("{\"destinationPath\":") + jsonString(record.destinationPath);
    // The key is left out altogether when there is no message, which keeps a missing message apart
    // from an empty one.
    if (record.errorMessage)
        object += QStringLiteral(",\"errorMessage\":") + jsonString(*record.errorMessage);
    object += QStringLiteral(",\"fileCategory\":") + jsonString(rawValue(record.fileCategory)) +
              QStringLiteral(",\"fileName\":") + jsonString(record.fileName) + QStringLiteral(",\"id\":") +
              jsonString(record.idText()) + QStringLiteral(",\"operationKind\":") +
              jsonString(rawValue(record.operationKind)) + QStringLiteral(",\"performedAt\":") +
              jsonString(timestamp(record.performedAt)) + QStringLiteral(",\"sourcePath\":") +
              jsonString(record.sourcePath) + QStringLiteral(",\"succeeded\":") +
              (record.succeeded ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(",\"trigger\":") +
              jsonString(rawValue(record.trigger)) + u'}';
    return utf8(object);
}

} // namespace quorvel
