#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// Writes "Corvane.config", the configuration file of the external sync service, in the
// services folder (AppPaths::servicesDir()). The file is written whole under a temporary
// name with owner-only permissions and then renamed over the old one, so the service never
// reads a half-written file and a failed write leaves the old file as it was. Failures are
// logged with title and key "SincronizadorCorvane"; nothing throws.
class ServiceConfigFile {
public:
    static constexpr const char *logTitle = "SincronizadorCorvane";
    static constexpr const char *fileName = "Corvane.config";

    // The services folder and the file in it.
    static QString folder();
    static QString path();

    // Builds the content from the preferences (DBConfig) and writes it. True when written.
    static bool saveConfigs();

    // Writes the bytes to `path`, creating its folder when missing. True when the file exists
    // afterwards.
    static bool saveFile(const QByteArray &bytes, const QString &path);
};

} // namespace corvane
