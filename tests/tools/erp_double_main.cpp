// The loopback ERP as a program of its own, for end-to-end runs: listens on 127.0.0.1 and a
// free port, prints "PORT <n>", "API_BASE <url>" and "LOGIN_BASE <url>" (point
// CORVANE_ERP_API_BASE and CORVANE_ERP_LOGIN_BASE at them) and serves until it is ended.
// Drive it with the "/__double/" requests (account, fault, token, reset, calls).
//
//   corvane_erp_double [--email <e-mail>] [--password <password>] [--branch <id>] [--tokens <file>]
//
// With --tokens, the tokens it gives are kept in <file> and still accepted after a restart.
#include "support/erp_double.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane_erp_double"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Doble de pruebas del ERP Velnor"));
    parser.addHelpOption();
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("Correo de la cuenta."),
                                   QStringLiteral("correo"), QStringLiteral("tienda@example.com"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Contraseña de la cuenta."),
                                      QStringLiteral("clave"), QStringLiteral("clave-de-prueba"));
    const QCommandLineOption branch(QStringLiteral("branch"), QStringLiteral("Sucursal de la cuenta."),
                                    QStringLiteral("id"), QStringLiteral("17"));
    const QCommandLineOption tokens(QStringLiteral("tokens"), QStringLiteral("Archivo donde se guardan los tokens."),
                                    QStringLiteral("archivo"));
    parser.addOption(email);
    parser.addOption(tokens);
    parser.addOption(password);
    parser.addOption(branch);
    parser.process(app);

    corvane::test::ErpDouble erp;
    if (!erp.isListening()) {
        std::fprintf(stderr, "No se pudo abrir un puerto en 127.0.0.1\n");
        return 1;
    }
    erp.installControl();
    erp.setAccount(parser.value(email), parser.value(password), parser.value(branch).toLongLong());
    if (parser.isSet(tokens))
        erp.keepTokensIn(parser.value(tokens));

    std::printf("PORT %u\nAPI_BASE %s\nLOGIN_BASE %s\n", unsigned(erp.port()), qPrintable(erp.apiBase()),
                qPrintable(erp.loginBase()));
    std::fflush(stdout);
    return app.exec();
}
