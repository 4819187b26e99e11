#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace corvane {

// One run of an outside tool. `ok` is true when the process started and ended with exit
// code 0. When it could not be started at all, `started` is false and `stdErr` holds the
// reason as a Spanish text.
struct ServiceCommandResult {
    bool ok = false;
    QString stdErr;
    QString stdOut;
    int exitCode = -1;
    bool started = false;
};

// Runs a program with a list of arguments (never through a shell) and waits for it to end.
class ServiceProcessRunner {
public:
    virtual ~ServiceProcessRunner() = default;
    virtual QCoro::Task<ServiceCommandResult> run(const QString &program, const QStringList &arguments) = 0;
};

} // namespace corvane
