// The platform double as a program of its own, for end-to-end runs: listens on 127.0.0.1 and a
// free port, prints "PORT <n>" on its first output line (and writes the number to --port-file),
// and serves until it is ended. Drive it with the "/__double/" requests (seed, fault, reset,
// requests, state).
//
//   corvane_platform_double [--seed <file.json>] [--port-file <file>]
#include "support/platform_double.h"

#include "core/json/json.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane_platform_double"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Doble de pruebas de la plataforma Corvane"));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Semilla JSON (cuentas y registros)."),
                                        QStringLiteral("archivo"));
    const QCommandLineOption portFileOption(
        QStringLiteral("port-file"), QStringLiteral("Archivo donde escribir el puerto."), QStringLiteral("archivo"));
    parser.addOption(seedOption);
    parser.addOption(portFileOption);
    parser.process(app);

    corvane::test::PlatformDouble platform;
    if (!platform.isListening()) {
        std::fprintf(stderr, "No se pudo abrir un puerto en 127.0.0.1\n");
        return 1;
    }

    if (parser.isSet(seedOption)) {
        QFile file(parser.value(seedOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "No se pudo leer la semilla: %s\n", qPrintable(file.errorString()));
            return 1;
        }
        try {
            platform.seed(corvane::parseJson(file.readAll()));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "Semilla inválida: %s\n", e.what());
            return 1;
        }
    }

    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(platform.port()) + '\n') < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "No se pudo escribir el archivo del puerto\n");
            return 1;
        }
    }

    std::printf("PORT %u\n", unsigned(platform.port()));
    std::fflush(stdout);
    return app.exec();
}
