#pragma once

#include "core/service/service_process_runner.h"

namespace corvane {

// Runs the program through QProcess; a program name without a folder is looked up in PATH
// (on Windows also in the system folders). A program that does not exist gives a result
// with `started` false and the text "El programa <name> no está disponible en este sistema o no
// se pudo iniciar."
class QProcessServiceRunner : public ServiceProcessRunner {
public:
    QCoro::Task<ServiceCommandResult> run(const QString &program, const QStringList &arguments) override;
};

} // namespace corvane
