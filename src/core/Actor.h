#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <QUuid>

#include <exception>
#include <memory>
#include <type_traits>

namespace quorvel {

// Runs every call on one object on a single worker thread of its own, one call at a time and in
// submission order. Each call returns a QFuture that a QCoro coroutine can co_await; the coroutine
// resumes on the thread that awaited it. The wrapped class stays plain and synchronous.
template <typename T> class Actor
{
public:
    // `purpose` names the worker thread ("com.tessmark.Quorvel.<purpose>.<uuid>").
    Actor(std::unique_ptr<T> object, const QString& purpose) : m_object(std::move(object))
    {
        m_thread.setObjectName(QStringLiteral("com.tessmark.Quorvel.") + purpose + u'.' +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    ~Actor()
    {
        // Calls still queued are dropped; their futures finish cancelled.
        m_thread.quit();
        m_thread.wait();
    }

    template <typename Function> auto call(Function&& function) -> QFuture<std::invoke_result_t<Function&, T&>>
    {
        using Result = std::invoke_result_t<Function&, T&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(
            &m_context,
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
            Qt::QueuedConnection);
        return future;
    }

    // The worker thread, for tests that check where calls run.
    [[nodiscard]] const QThread* thread() const { return &m_thread; }

private:
    std::unique_ptr<T> m_object;
    QThread m_thread;
    QObject m_context;
};

} // namespace quorvel
