#include "services/SecurityScopedFolderAccess.h"

namespace quorvel {

std::expected<std::unique_ptr<SecurityScopedFolderAccess>, DownloadsBookmarkError>
SecurityScopedFolderAccess::begin(const QString& url, [[maybe_unused]] bool requireSecurityScope)
{
    // A Linux process reaches every folder its user can: there is no scope that could refuse to open,
    // so the scope is active whether or not it was required.
    return std::unique_ptr<SecurityScopedFolderAccess>(new SecurityScopedFolderAccess(url, true));
}

SecurityScopedFolderAccess::SecurityScopedFolderAccess(QString url, bool isSecurityScopeActive)
    : m_url(std::move(url)), m_isSecurityScopeActive(isSecurityScopeActive)
{
}

SecurityScopedFolderAccess::~SecurityScopedFolderAccess()
{
    stop();
}

bool SecurityScopedFolderAccess::hasStopped() const
{
    const std::lock_guard guard(m_lock);
    return m_hasStopped;
}

void SecurityScopedFolderAccess::stop()
{
    const std::lock_guard guard(m_lock);
    m_hasStopped = true;
}

} // namespace quorvel
