/*
 * Builds the response objects and converts between JSON objects and single lines of text; the
 * functions keep no state, and the two that read input give none when it is unusable.
 */
#include "app/ControlProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvel::ControlProtocol {

QJsonObject success(QJsonObject fields)
{
    // Inserted last, so an "ok" among the caller's own fields is replaced.
    fields.insert(okKey, true);
    return fields;
}

QJsonObject successWithMessage(const QString& message)
{
    return success(QJsonObject{{messageKey, message}});
}

QJsonObject failure(const QString& message)
{
    return QJsonObject{{okKey, false}, {errorKey, message}};
}

std::optional<QString> commandOf(const QJsonObject& request)
{
    const QJsonValue command = request.value(commandKey);
    // A number or a missing key gives none here, where toString() alone would give an empty
    // command.
    if (!command.isString())
        return std::nullopt;
    return command.toString();
}

QByteArray encodeLine(const QJsonObject& message)
{
    // Compact JSON writes a line break inside a string as an escape, so the final '\n' is the only
    // one in the line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> decodeLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace quorvel::ControlProtocol
