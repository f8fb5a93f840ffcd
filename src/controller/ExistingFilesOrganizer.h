#pragma once

#include "controller/ExistingFileOrganizationScope.h"
#include "controller/ExistingFilesMovePlan.h"
#include "core/TopLevelFileSnapshot.h"
#include "extraction/ExtractionRecognition.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <expected>
#include <functional>

namespace quorvel {

class CandidatePipeline;
struct ControllerContext;

// Manual runs over the files already in the Downloads folder, at the top level or also one folder
// down: the run hands every selected item to the pipeline, which files it once it is final. A dry
// run selects the same items and reports where they would go, changing nothing.
class ExistingFilesOrganizer : public QObject
{
    Q_OBJECT

public:
    // `revokeFolderAccess` takes the status message (the bookmark is kept); `refreshTodayFiles`
    // follows a run that found nothing to do.
    ExistingFilesOrganizer(ControllerContext& context, CandidatePipeline& pipeline,
                           std::function<void(const QString&)> revokeFolderAccess,
                           std::function<void()> refreshTodayFiles, QObject* parent = nullptr);

    QCoro::Task<> organizeExistingFiles(ExistingFileOrganizationScope scope);
    // The error is the text a real run would have shown instead of starting.
    QCoro::Task<std::expected<ExistingFilesMovePlan, QString>> planExistingFiles(ExistingFileOrganizationScope scope);

    [[nodiscard]] static QString storesMissingMessage() { return tr("本地记录存储不可用，未移动任何文件。"); }
    [[nodiscard]] static QString folderRequiredMessage() { return tr("请先授权“下载”文件夹。"); }
    [[nodiscard]] static QString unreadableFolderPrefix() { return tr("无法读取“下载”文件夹，请重新授权："); }
    [[nodiscard]] static QString confirmingMessage(ExistingFileOrganizationScope scope, int count);
    [[nodiscard]] static QString nothingToDoMessage(ExistingFileOrganizationScope scope);

private:
    struct Selection
    {
        enum class Outcome { selected, unreadableRoot, abandoned };
        Outcome outcome = Outcome::selected;
        QString failureDescription;
        QList<TopLevelFileSnapshot> items; // passing every rule of a run but "not pending yet"
        ExtractionRecognition recognition;
    };

    // The text that stops a run before it starts; none when it may start.
    [[nodiscard]] std::optional<QString> refusal() const;
    QCoro::Task<Selection> select(ExistingFileOrganizationScope scope, QString root);
    QCoro::Task<QSet<QString>> protectedTopLevelFolders(QString root);
    [[nodiscard]] bool mayEnter(const TopLevelFileSnapshot& folder, const QSet<QString>& protectedFolders,
                                const ExtractionRecognition& recognition) const;
    [[nodiscard]] bool qualifies(const TopLevelFileSnapshot& item, const ExtractionRecognition& recognition) const;
    // Still the same folder with access held: a run whose folder changed meanwhile is abandoned.
    [[nodiscard]] bool stillWorkingOn(const QString& root) const;

    ControllerContext& m_context;
    CandidatePipeline& m_pipeline;
    std::function<void(const QString&)> m_revokeFolderAccess;
    std::function<void()> m_refreshTodayFiles;
};

} // namespace quorvel
