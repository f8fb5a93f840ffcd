/*
 * Keeps one pending update as compact JSON under a single settings key. Recording overwrites the
 * old entry without comparing builds. The comparison waits for pendingUpdate, which also removes
 * an entry it cannot use, so a read may write to the settings.
 */
#include "services/QuorvelPendingUpdateStore.h"

#include "services/QuorvelVersionComparator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvel {

namespace {

// These names are the stored format: after a rename, existing records no longer decode and
// pendingUpdate removes them.
const QString displayVersionField = QStringLiteral("displayVersion");
const QString buildField = QStringLiteral("build");

} // namespace

QuorvelPendingUpdateStore::QuorvelPendingUpdateStore(QSettings& defaults, QString key)
    : m_defaults(defaults), m_key(std::move(key))
{
}

void QuorvelPendingUpdateStore::record(const QString& displayVersion, const QString& build)
{
    const QJsonObject object{{displayVersionField, displayVersion}, {buildField, build}};
    m_defaults.setValue(m_key, QJsonDocument(object).toJson(QJsonDocument::Compact));
    m_defaults.sync();
}

std::optional<QuorvelPendingUpdateInfo> QuorvelPendingUpdateStore::pendingUpdate(const QString& runningBuild)
{
    std::optional<QuorvelPendingUpdateInfo> stored = decoded();
    if (stored && QuorvelVersionComparator::isNewer(stored->build, runningBuild))
        return stored;
    remove();
    return std::nullopt;
}

void QuorvelPendingUpdateStore::remove()
{
    // pendingUpdate gets here on every call that finds no record, so an absent key skips the sync.
    if (!m_defaults.contains(m_key))
        return;
    m_defaults.remove(m_key);
    m_defaults.sync();
}

std::optional<QuorvelPendingUpdateInfo> QuorvelPendingUpdateStore::decoded() const
{
    const QVariant value = m_defaults.value(m_key);
    if (!value.isValid())
        return std::nullopt;
    // Malformed text yields a null document, which isObject refuses. Both fields must be strings,
    // so a numeric build such as 12 is refused below.
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue displayVersion = object.value(displayVersionField);
    const QJsonValue build = object.value(buildField);
    if (!displayVersion.isString() || !build.isString())
        return std::nullopt;
    return QuorvelPendingUpdateInfo{displayVersion.toString(), build.toString()};
}

} // namespace quorvel
