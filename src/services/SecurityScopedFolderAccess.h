#pragma once

#include "services/DownloadsBookmarkError.h"

#include <QString>

#include <expected>
#include <memory>
#include <mutex>

namespace quorvel {

// Owning one of these means the authorised folder is open for work. On Linux no platform scope has to
// be opened, so starting always succeeds; the token still closes exactly once, by stop() or destruction.
class SecurityScopedFolderAccess
{
public:
    // Opens access to `url` (an absolute folder path). Fails with unableToStartSecurityScopedAccess only
    // when the scope is required and could not be started.
    [[nodiscard]] static std::expected<std::unique_ptr<SecurityScopedFolderAccess>, DownloadsBookmarkError>
    begin(const QString& url, bool requireSecurityScope);

    ~SecurityScopedFolderAccess();
    SecurityScopedFolderAccess(const SecurityScopedFolderAccess&) = delete;
    SecurityScopedFolderAccess& operator=(const SecurityScopedFolderAccess&) = delete;

    [[nodiscard]] const QString& url() const { return m_url; }
    // What starting the scope returned; fixed at creation.
    [[nodiscard]] bool isSecurityScopeActive() const { return m_isSecurityScopeActive; }
    [[nodiscard]] bool hasStopped() const;

    // Closes the scope the first time; later calls do nothing. Safe from any thread.
    void stop();

private:
    SecurityScopedFolderAccess(QString url, bool isSecurityScopeActive);

    const QString m_url;
    const bool m_isSecurityScopeActive;
    mutable std::mutex m_lock;
    bool m_hasStopped = false;
};

} // namespace quorvel
