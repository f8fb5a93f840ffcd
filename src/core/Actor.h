#pragma once

#include "core/ActorCallCancelled.h"
#include "core/ActorWorker.h"

#include <QFuture>
#include <QPromise>
#include <QUuid>

#include <exception>
#include <memory>
#include <type_traits>

namespace quorvel {

// Runs every call on one object on a single worker thread of its own, one call at a time and in
// submission order. Each call returns a QFuture that a QCoro coroutine can co_await; the coroutine
// resumes on the thread that awaited it. The wrapped class stays plain and synchronous.
//
// Callers say what a call is, because that decides its fate when the actor is destroyed with calls
// still queued: `write` for a change that must not be lost (a history record, a metadata update),
// which still runs; `read` for a call whose answer nobody needs once the actor is gone (a query, a
// scan), which is cancelled without running: its future finishes cancelled and throws
// ActorCallCancelled. A call already running finishes either way.
template <typename T> class Actor
{
public:
    // `purpose` names the worker thread ("com.tessmark.Quorvel.<purpose>.<uuid>").
    Actor(std::unique_ptr<T> object, const QString& purpose)
        : m_object(std::move(object)), m_worker(QStringLiteral("com.tessmark.Quorvel.") + purpose + u'.' +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    {
    }

    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    template <typename Function> auto write(Function&& function) -> QFuture<std::invoke_result_t<Function&, T&>>
    {
        return post(ActorWorker::CallKind::write, std::forward<Function>(function));
    }

    template <typename Function> auto read(Function&& function) -> QFuture<std::invoke_result_t<Function&, T&>>
    {
        return post(ActorWorker::CallKind::read, std::forward<Function>(function));
    }

    // The worker thread, for tests that check where calls run.
    [[nodiscard]] const QThread* thread() const { return m_worker.thread(); }

private:
    template <typename Function>
    auto post(ActorWorker::CallKind kind, Function&& function) -> QFuture<std::invoke_result_t<Function&, T&>>
    {
        using Result = std::invoke_result_t<Function&, T&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_worker.post({
            kind,
            [object = m_object.get(), promise, function = std::forward<Function>(function)]() mutable {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        function(*object);
                    } else {
                        promise->addResult(function(*object));
                    }
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            [promise] {
                promise->setException(std::make_exception_ptr(ActorCallCancelled()));
                promise->finish();
            },
        });
        return future;
    }

    // Declared first so that it outlives the worker, which finishes every call that touches it.
    std::unique_ptr<T> m_object;
    ActorWorker m_worker;
};

} // namespace quorvel
