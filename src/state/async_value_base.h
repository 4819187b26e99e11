#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// The untyped half of AsyncValue: its status, error text, run counter and change signal
// (templates cannot declare signals).
class AsyncValueBase : public QObject {
    Q_OBJECT

public:
    enum class Status { idle, loading, ready, failed };

    using QObject::QObject;

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::loading; }
    bool hasValue() const { return m_status == Status::ready; }
    bool hasError() const { return m_status == Status::failed; }
    // The text of the failure of the last run; empty unless failed.
    QString error() const { return m_error; }
    // How many runs were started; a run's answer counts only while it is the newest.
    quint64 generation() const { return m_generation; }

signals:
    void changed();

protected:
    quint64 beginRun();
    bool isNewest(quint64 generation) const { return generation == m_generation; }
    void markReady();
    void markFailed(const QString &error);

private:
    Status m_status = Status::idle;
    QString m_error;
    quint64 m_generation = 0;
};

} // namespace corvane
