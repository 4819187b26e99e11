/*
 * Holds one shared answer about the service, which the first watcher requests and refresh
 * replaces.
 */
#include "state/sync_service_status.h"

#include "services/sincronizador_corvane.h"
#include "sync/job/start_detached.h"

namespace corvane {

namespace {

QCoro::Task<bool> askService() {
    // The object lives in the coroutine frame, so it lasts until the awaited answer arrives.
    SincronizadorCorvane service;
    co_return co_await service.isActiveService();
}

} // namespace

void SyncServiceStatus::ensureLoaded() {
    if (m_value.status() == AsyncValueBase::Status::idle)
        startDetached(refresh(), QStringLiteral("SyncServiceStatus"));
}

QCoro::Task<bool> SyncServiceStatus::refresh() {
    const std::optional<bool> running = co_await m_value.load(askService());
    co_return running.value_or(false);
}

} // namespace corvane
