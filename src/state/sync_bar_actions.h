#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace corvane {

class AppContext;

// The actions of the synchronisation bar. In-app mode: a toggle saves its settings row first
// and touches its engine only once the row is stored; while the save runs the toggle is busy.
// Service mode: starts or stops the external sync service and asks for its state again. Lives
// as long as the bar that owns it; an answer that arrives after the bar is gone shows nothing.
class SyncBarActions : public QObject {
    Q_OBJECT

public:
    static inline const QString kSaveFailed = QStringLiteral("Error al guardar la configuración ");
    static inline const QString kArticlesStarted =
        QStringLiteral("Sincronización automática de Artículos iniciada (cada %1 min)");
    static inline const QString kArticlesStopped = QStringLiteral("Sincronización automática de Artículos detenida");
    static inline const QString kSalesStarted =
        QStringLiteral("Sincronización automática de ventas iniciada (cada %1 min)");
    static inline const QString kSalesStopped = QStringLiteral("Sincronización automática de ventas detenida");
    static inline const QString kServiceStopped = QStringLiteral("Servicio sincronizador detenido");
    static inline const QString kServiceStarted = QStringLiteral("Servicio sincronizador iniciado");

    explicit SyncBarActions(AppContext &context, QObject *parent = nullptr);

    // Flips "SYNC_ARTICULOS" / "SYNC_VENTAS" (a missing row is made with "S") and switches the
    // engine's periodic passes to match.
    QCoro::Task<void> toggleArticles();
    QCoro::Task<void> toggleSales();
    // Stops the service when `running`, else starts it.
    QCoro::Task<void> toggleService(bool running);

    bool articlesSaving() const { return m_articlesSaving; }
    bool salesSaving() const { return m_salesSaving; }
    bool serviceBusy() const { return m_serviceBusy; }

signals:
    void busyChanged();

private:
    enum class Engine { articles, sales };
    QCoro::Task<void> toggle(Engine engine);
    void setSaving(Engine engine, bool saving);

    AppContext &m_context;
    bool m_articlesSaving = false;
    bool m_salesSaving = false;
    bool m_serviceBusy = false;
};

} // namespace corvane
