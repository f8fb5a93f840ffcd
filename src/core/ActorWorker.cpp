#include "core/ActorWorker.h"

#include <QThread>

#include <algorithm>
#include <iterator>

namespace quorvel {

ActorWorker::ActorWorker(const QString& threadName) : m_thread(QThread::create([this] { runCalls(); }))
{
    m_thread->setObjectName(threadName);
    m_thread->start();
}

ActorWorker::~ActorWorker()
{
    std::deque<Call> cancelled;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        const auto firstRead = std::stable_partition(m_calls.begin(), m_calls.end(),
                                                     [](const Call& call) { return call.kind == CallKind::write; });
        cancelled.assign(std::make_move_iterator(firstRead), std::make_move_iterator(m_calls.end()));
        m_calls.erase(firstRead, m_calls.end());
    }
    m_callPosted.notify_one();
    // Cancelled before the wait, so whoever awaits a read hears about it while writes are still draining.
    for (Call& call : cancelled)
        call.cancel();
    m_thread->wait();
}

void ActorWorker::post(Call call)
{
    {
        const std::lock_guard lock(m_mutex);
        // Once stopping, only a call running on the worker can still post; its writes join the drain.
        if (!m_stopping || call.kind == CallKind::write) {
            m_calls.push_back(std::move(call));
            m_callPosted.notify_one();
            return;
        }
    }
    call.cancel();
}

void ActorWorker::runCalls()
{
    for (;;) {
        Call call;
        {
            std::unique_lock lock(m_mutex);
            m_callPosted.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
            if (m_calls.empty())
                return;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call.run();
    }
}

} // namespace quorvel
