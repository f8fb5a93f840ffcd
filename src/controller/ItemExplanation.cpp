/*
 * Turns a finished explanation into output: a stable verdict name, one line for people, and a JSON
 * object built with that name. Both forms add the destination only when it is known.
 */
#include "controller/ItemExplanation.h"

namespace quorvel {

QString ItemExplanation::verdictName(Verdict verdict)
{
    // Without a default label, compilers that check enum switches can warn when a new verdict has
    // no name here. The empty string at the end is left for values outside the enumeration.
    switch (verdict) {
    case Verdict::noFolder:
        return QStringLiteral("noFolder");
    case Verdict::notAtTopLevel:
        return QStringLiteral("notAtTopLevel");
    case Verdict::missing:
        return QStringLiteral("missing");
    case Verdict::notEligible:
        return QStringLiteral("notEligible");
    case Verdict::ownFolder:
        return QStringLiteral("ownFolder");
    case Verdict::ordinaryFolder:
        return QStringLiteral("ordinaryFolder");
    case Verdict::extractedFolderProven:
        return QStringLiteral("extractedFolderProven");
    case Verdict::extractedFolderUnproven:
        return QStringLiteral("extractedFolderUnproven");
    case Verdict::extractedFoldersOff:
        return QStringLiteral("extractedFoldersOff");
    case Verdict::baseline:
        return QStringLiteral("baseline");
    case Verdict::noDayYet:
        return QStringLiteral("noDayYet");
    case Verdict::pending:
        return QStringLiteral("pending");
    case Verdict::paused:
        return QStringLiteral("paused");
    case Verdict::targetRefused:
        return QStringLiteral("targetRefused");
    case Verdict::willBeFiled:
        return QStringLiteral("willBeFiled");
    }
    return QString();
}

QString ItemExplanation::text() const
{
    // Path "/d/a.zip" with reason "nothing is there" gives "/d/a.zip: nothing is there"; a known
    // destination follows in parentheses.
    QString line = path + QStringLiteral(": ") + reason;
    if (filedTo)
        line += QStringLiteral(" (") + *filedTo + u')';
    return line;
}

QJsonObject ItemExplanation::toJson() const
{
    QJsonObject object{{QStringLiteral("path"), path},
                       {QStringLiteral("verdict"), verdictName(verdict)},
                       {QStringLiteral("reason"), reason}};
    // The key is left out when no destination is known, so readers must test for its presence
    // rather than for null.
    if (filedTo)
        object.insert(QStringLiteral("filedTo"), *filedTo);
    return object;
}

} // namespace quorvel
