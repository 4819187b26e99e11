#pragma once

#include <QObject>

class QSocketNotifier;

namespace corvane {

// Turns SIGTERM and SIGINT into an orderly quit on the event loop, so that the program ends
// as it does when the user quits: the stores close and the log is written. A second signal
// while that runs ends the program at once (the default action is back in place).
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace corvane
