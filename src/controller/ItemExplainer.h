#pragma once

#include "controller/ItemExplanation.h"
#include "core/ArchiveDay.h"
#include "core/TopLevelFileSnapshot.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace quorvel {

class CandidatePipeline;
struct ControllerContext;

// Answers "what will happen to this item?" from the same rules and state the pipeline uses:
// eligibility, the baseline, the day policy, the extracted-folder recognition, the pending set
// and, for an item that is gone, the history and today's folder. Changes nothing.
class ItemExplainer
{
public:
    ItemExplainer(ControllerContext& context, CandidatePipeline& pipeline);

    QCoro::Task<ItemExplanation> explain(QString path);

private:
    QCoro::Task<ItemExplanation> explainMissing(QString path);
    QCoro::Task<ItemExplanation> explainFolder(TopLevelFileSnapshot folder, QString root);
    QCoro::Task<ItemExplanation> explainFile(TopLevelFileSnapshot file);
    // Why a filing into the day folder of `day` would be refused now; absent when it would not.
    QCoro::Task<std::optional<QString>> targetRefusal(ArchiveDay day);

    ControllerContext& m_context;
    CandidatePipeline& m_pipeline;
};

} // namespace quorvel
