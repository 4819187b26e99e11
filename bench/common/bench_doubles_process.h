#pragma once

#include "core/json/json.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
    // Sends "POST /__bench/<what>" to the ERP double and gives its answer.
    QByteArray control(const QString &what) const {
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(erpApi.section(QLatin1String("/api/"), 0, 0) + QStringLiteral("/__bench/") + what));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager.post(request, QByteArray("{}"));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // The requests each double received since the last call: their count and a sample of them
    // (the first 2,000 of each).
    struct Received {
        qint64 erpCount = 0;
        qint64 platformCount = 0;
        Json erpSample = Json::array();
        Json platformSample = Json::array();
        qint64 count() const { return erpCount + platformCount; }
    };
    Received received() const {
        const Json answer = Json::parse(control(QStringLiteral("requests")).toStdString());
        return {answer.value("erp", qint64(0)), answer.value("platform", qint64(0)),
                answer.value("erp_sample", Json::array()), answer.value("platform_sample", Json::array())};
    }

    ~BenchDoublesProcess() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace corvane::bench
