#pragma once

#include "state/export_state.h"
#include "state/export_workbook.h"
#include "sync/job/mutex_job.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

namespace corvane {

class ApiVelnorService;
class AppStores;
class CancellationToken;
class ErpService;
class KeepAwake;
class UiState;

// The spreadsheet export of the article catalogue: one job at a time for the whole program.
// A full run reads every article (from the ERP's facade current at its start, or the local
// partial selection while partial sync is on) and each article's images, then hands the rows to
// the workbook step; a run within 10 minutes of the last successful export of the same facade
// writes the rows kept from the last full run instead. Progress goes to the state and to the
// progress toast; the display is kept awake from the start of a job to its end, whatever the
// end. A facade rebuilt while a job runs does not stop it; its rows are then never reused.
class ExportJob : public QObject {
    Q_OBJECT

public:
    static constexpr const char *logTitle = "ExportArtNotifier";
    static inline const QString kCancelReason = QStringLiteral("Tarea cancelada");
    static constexpr int kPageSize = 100;
    static constexpr std::chrono::seconds kCacheAge{600};
    // Bounds of the page loop: pages read in one run, and tries of one failing page.
    static constexpr int kMaxPages = 100000;
    static constexpr int kMaxPageTries = 600;

    ExportJob(ErpService &erp, AppStores &stores, UiState &ui, KeepAwake &keepAwake, QObject *parent = nullptr);
    ~ExportJob() override;

    const ExportArtState &state() const { return m_state; }
    // A job is held (from `start` to its very end).
    bool isHeld() const { return m_held; }

    // Starts a cached or a full run unless a job is held; does not wait for it.
    void start();
    // Cancels the running job at its next check; nothing when idle.
    void cancel();
    // The window hid to the tray (true) or was shown again (false).
    void setInBackground(bool inBackground);

    // The window's save-as dialog.
    void setSaveAsPrompt(ExportWorkbook::SaveAsPrompt prompt) { m_saveAs = std::move(prompt); }
    // Where a file goes while the window is hidden; empty: the platform's Downloads folder.
    void setDownloadsDir(QString dir) { m_downloadsDir = std::move(dir); }

    // Whether an end status reports a failure or a cancellation (shown as a danger message).
    static bool endIsFailure(const QString &status);

    // Completes when no job is held.
    QCoro::Task<void> idle();
    // The same, waiting at most `limit` (a save-as dialog left open can hold a job); true when
    // no job is held.
    QCoro::Task<bool> idleWithin(std::chrono::milliseconds limit);

signals:
    void stateChanged();
    // A job ended; `state().status` tells how.
    void jobEnded();

private:
    struct Collected {
        bool ok = false;
        QString message;
        std::shared_ptr<const std::vector<ExportRow>> rows;
    };
    enum class End { success, failure, cancelled, error };

    QCoro::Task<void> run(bool cached);
    QCoro::Task<void> fullRun(std::shared_ptr<ApiVelnorService> service);
    QCoro::Task<void> cachedRun();
    // The endings both runs share: the status line and the closing notification.
    QCoro::Task<void> endFailed(QString message);
    QCoro::Task<void> endCancelled();
    QCoro::Task<Collected> collectAndWrite(std::shared_ptr<ApiVelnorService> service,
                                           std::shared_ptr<CancellationToken> token);
    ExportWorkbook::Request workbookRequest(std::shared_ptr<const std::vector<ExportRow>> rows, bool toasts);
    bool cacheUsable() const;
    std::shared_ptr<CancellationToken> makeToken();
    void set(std::optional<double> progress, std::optional<QString> status);
    void facadeChanged();

    ErpService &m_erp;
    AppStores &m_stores;
    UiState &m_ui;
    KeepAwake &m_keepAwake;
    ExportArtState m_state;
    MutexJob m_lock;
    std::shared_ptr<CancellationToken> m_token;
    bool m_held = false;
    bool m_cancelEarly = false;                    // cancelled before the job made its token
    std::weak_ptr<ApiVelnorService> m_cacheFacade; // the facade whose catalogue the cache holds
    ExportWorkbook::SaveAsPrompt m_saveAs;
    QString m_downloadsDir;
};

} // namespace corvane
