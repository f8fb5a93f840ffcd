#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace quorvel {

// The thread and queue behind an Actor: runs posted calls one at a time, in posting order, on one worker
// thread of its own. Destruction decides what still-queued calls become: a write (a change the caller
// counts on, e.g. the record of a move that already happened) still runs; a read is cancelled at once so
// a long query or scan never holds up a quit. A call already running always finishes.
class ActorWorker
{
public:
    enum class CallKind { write, read };

    struct Call
    {
        CallKind kind;
        std::move_only_function<void()> run;
        // Finishes the call's future without running it; called on the destroying thread.
        std::move_only_function<void()> cancel;
    };

    explicit ActorWorker(const QString& threadName);
    ~ActorWorker();

    ActorWorker(const ActorWorker&) = delete;
    ActorWorker& operator=(const ActorWorker&) = delete;

    void post(Call call);

    [[nodiscard]] const QThread* thread() const { return m_thread.get(); }

private:
    void runCalls();

    std::mutex m_mutex;
    std::condition_variable m_callPosted;
    std::deque<Call> m_calls;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace quorvel
