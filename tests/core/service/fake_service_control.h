#pragma once

#include "core/service/service_process_runner.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace corvane::test {

// Stands in for "sc.exe" and "powershell": keeps one service's state, answers queries in
// English or Spanish the way the real tool does, and applies the elevated changes.
class FakeServiceControl : public ServiceProcessRunner {
public:
    enum class Language { english, spanish };

    struct Call {
        QString program;
        QStringList arguments;
    };

    QCoro::Task<ServiceCommandResult> run(const QString &program, const QStringList &arguments) override;

    // The tool words of the elevated calls ("create", "start", ...), in order.
    QStringList elevatedVerbs() const;

    std::vector<Call> calls;
    Language language = Language::english;
    bool installed = false;
    QString state = QStringLiteral("STOPPED");
    bool toolMissing = false;                           // neither program can be started
    bool changesHaveNoEffect = false;                   // PowerShell succeeds but the service stays as it was
    bool pendingStates = false;                         // start/stop leave START_PENDING/STOP_PENDING
    std::optional<ServiceCommandResult> elevatedAnswer; // replaces PowerShell's answer (and its effect)
    std::optional<ServiceCommandResult> queryAnswer;    // replaces the query's answer

    static ServiceCommandResult answer(bool ok, const QString &out, const QString &err = {}, int code = -2);

private:
    ServiceCommandResult query(const QString &name) const;
    void apply(const QString &verb);
};

} // namespace corvane::test
