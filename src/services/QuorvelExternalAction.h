#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvel {

// A request from another program, carried by a quorvel:// URL. Only one action exists: open
// today's folder, optionally on the display named by its identifier.
class QuorvelExternalAction
{
public:
    static inline const QString scheme = QStringLiteral("quorvel");
    static inline const QString openTodayFolderHost = QStringLiteral("open-today-folder");
    static inline const QString displayIDQueryItem = QStringLiteral("display-id");
    static constexpr qsizetype maximumDisplayIDBytes = 128;

    static QuorvelExternalAction openTodayFolder(std::optional<QString> targetDisplayID = std::nullopt)
    {
        return QuorvelExternalAction(std::move(targetDisplayID));
    }

    // Strict: anything beyond the scheme, the host and at most one valid display-id item is refused,
    // and an invalid display is never quietly dropped.
    [[nodiscard]] static std::optional<QuorvelExternalAction> fromUrl(const QUrl& url);
    [[nodiscard]] static std::optional<QuorvelExternalAction> fromText(const QString& text);
    // Non-empty, at most 128 UTF-8 bytes, letters, marks, numbers, "-" and "_" only.
    [[nodiscard]] static bool isValidDisplayID(const QString& text);

    [[nodiscard]] const std::optional<QString>& targetDisplayID() const { return m_targetDisplayID; }
    // The URL that parses back into this action.
    [[nodiscard]] QUrl url() const;

    friend bool operator==(const QuorvelExternalAction&, const QuorvelExternalAction&) = default;
    friend size_t qHash(const QuorvelExternalAction& action, size_t seed = 0)
    {
        return qHashMulti(seed, action.m_targetDisplayID.has_value(), action.m_targetDisplayID.value_or(QString()));
    }

private:
    explicit QuorvelExternalAction(std::optional<QString> targetDisplayID)
        : m_targetDisplayID(std::move(targetDisplayID))
    {
    }

    std::optional<QString> m_targetDisplayID;
};

} // namespace quorvel
