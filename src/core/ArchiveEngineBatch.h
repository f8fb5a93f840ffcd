#pragma once

#include "core/ArchiveEngine.h"

#include <QString>

namespace quorvel {

// One batch of moves under one authorised root: the root is resolved once when the batch begins.
class ArchiveEngineBatch
{
public:
    ArchiveEngineBatch(ArchiveEngine& engine, const QString& root) : m_engine(engine) { m_engine.beginBatch(root); }
    ~ArchiveEngineBatch() { m_engine.endBatch(); }
    ArchiveEngineBatch(const ArchiveEngineBatch&) = delete;
    ArchiveEngineBatch& operator=(const ArchiveEngineBatch&) = delete;

private:
    ArchiveEngine& m_engine;
};

} // namespace quorvel
