#pragma once

#include <QString>

namespace corvane {

class FileTalkerObserver;

// Sets up the global logger once at start-up (after the QCoreApplication exists): all levels,
// history of 5000, console on, a FileTalkerObserver as its writer (owned by the application
// object, so it is flushed when the application goes away), and the error hook: Qt's critical
// and fatal messages become error entries (fatal ones are also passed on before the abort).
// Returns false, after printing why to standard error, when the logger was already set up
// (the first stays in place) or there is no application object yet.
bool initLogging();

// The writer set up by initLogging, or null.
FileTalkerObserver *loggingWriter();

// Undoes initLogging: flushes and removes the writer and gives Qt back its previous message
// handler. For the end of the program and for tests; initLogging may be called again after it.
void shutdownLogging();

} // namespace corvane
