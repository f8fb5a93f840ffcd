/*
 * Derives a text identifier for a display from what Qt reports about it. The screen overload finds
 * the screen's position and passes it on with serial number and name; the first of these that
 * keeps any characters after sanitized() wins, and the position is the last resort.
 */
#include "services/QuorvelDisplayIdentity.h"

#include "services/QuorvelExternalAction.h"

#include <QGuiApplication>
#include <QScreen>

namespace quorvel::QuorvelDisplayIdentity {

QString sanitized(const QString& text)
{
    QString kept;
    qsizetype bytes = 0;
    // Whole code points are tested, so a letter outside the basic plane is not split into
    // surrogates.
    for (const char32_t scalar : text.toUcs4()) {
        const bool allowed = scalar == U'-' || scalar == U'_' || QChar::isLetter(scalar) || QChar::isMark(scalar) ||
                             QChar::isNumber(scalar);
        if (!allowed)
            continue;
        const QString character = QString::fromUcs4(&scalar, 1);
        bytes += character.toUtf8().size();
        // Checked before appending: with one byte left, a two-byte "é" ends the text instead of
        // being cut in half.
        if (bytes > QuorvelExternalAction::maximumDisplayIDBytes)
            break;
        kept += character;
    }
    return kept;
}

QString identifier(const QString& serialNumber, const QString& name, qsizetype index)
{
    if (const QString serial = sanitized(serialNumber); !serial.isEmpty())
        return serial;
    if (const QString named = sanitized(name); !named.isEmpty())
        return named;
    return QStringLiteral("runtime-") + QString::number(index);
}

std::optional<QString> identifier(const QScreen* screen)
{
    // A plain QCoreApplication has no screens to ask for.
    if (!screen || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const qsizetype index = screens.indexOf(const_cast<QScreen*>(screen));
    if (index < 0)
        return std::nullopt;
    return identifier(screen->serialNumber(), screen->name(), index);
}

} // namespace quorvel::QuorvelDisplayIdentity
