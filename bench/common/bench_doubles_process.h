#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::bench {

// The loopback ERP and platform of sync_bench_doubles, in a process of their own so that a
// benchmark's processor time leaves theirs out. The addresses are those the process prints.
class BenchDoublesProcess {
public:
    QString erpApi;
    QString erpLogin;
    QString platform;

    // Starts `program` with `arguments` and waits for its three addresses.
    bool start(const QString &program, const QStringList &arguments) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (platform.isEmpty() && m_process.waitForReadyRead(120000)) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("ERP_API ")))
                    erpApi = line.mid(8);
                else if (line.startsWith(QLatin1String("ERP_LOGIN ")))
                    erpLogin = line.mid(10);
                else if (line.startsWith(QLatin1String("PLATFORM ")))
                    platform = line.mid(9);
            }
        }
        return !platform.isEmpty();
    }
    ~BenchDoublesProcess() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace corvane::bench
