/*
 * Holds the state changes of a run; each writes its fields before it signals, so a listener
 * already reads the new state.
 */
#include "state/async_value_base.h"

namespace corvane {

quint64 AsyncValueBase::beginRun() {
    ++m_generation;
    m_status = Status::loading;
    m_error.clear();
    emit changed();
    return m_generation;
}

void AsyncValueBase::markReady() {
    m_status = Status::ready;
    m_error.clear();
    emit changed();
}

void AsyncValueBase::markFailed(const QString &error) {
    m_status = Status::failed;
    m_error = error;
    emit changed();
}

} // namespace corvane
