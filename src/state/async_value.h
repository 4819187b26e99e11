#pragma once

#include "state/async_value_base.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>

namespace corvane {

// A value computed asynchronously: loading, a value, or an error. Each load starts a new run;
// the answer of a run is taken only while no later run has started, so a late answer of an
// older run never overwrites a newer one. The last value stays readable while a new run loads.
template <typename T> class AsyncValue : public AsyncValueBase {
public:
    using AsyncValueBase::AsyncValueBase;

    const std::optional<T> &value() const { return m_value; }

    // Takes the answer of an already started computation. Answers the computation's value, or
    // none when it failed (the failure becomes this holder's error when the run is the newest).
    QCoro::Task<std::optional<T>> load(QCoro::Task<T> computation) {
        QPointer<AsyncValueBase> self(this);
        const quint64 run = beginRun();
        std::optional<T> result;
        QString failure;
        try {
            result.emplace(co_await std::move(computation));
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Error desconocido");
        }
        if (!self || !isNewest(run))
            co_return result;
        if (result) {
            m_value = result;
            markReady();
        } else {
            markFailed(failure);
        }
        co_return result;
    }

    // Sets a value at once (a newer run than any in flight).
    void set(T value) {
        beginRun();
        m_value = std::move(value);
        markReady();
    }

    // Loading again, driven from outside (a new run; the last value stays readable).
    void setLoading() { beginRun(); }
    // Failed with a text, driven from outside (a new run; the last value stays readable).
    void setError(const QString &error) {
        beginRun();
        markFailed(error);
    }

private:
    std::optional<T> m_value;
};

} // namespace corvane
