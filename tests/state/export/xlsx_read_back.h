#pragma once

#include "core/json/json.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace corvane::test {

// A workbook as an independent reader (python3-openpyxl) sees it: the sheet names, the active
// sheet's title and, per row of the active sheet, each cell as [data type, value] ("s" text,
// "n" number or empty, "f" formula).
struct XlsxReadBack {
    Json sheets = Json::array();
    QString active;
    Json rows = Json::array();

    QString type(size_t row, size_t col) const { return QString::fromStdString(rows[row][col][0].get<std::string>()); }
    const Json &value(size_t row, size_t col) const { return rows[row][col][1]; }
    QString text(size_t row, size_t col) const {
        const Json &v = value(row, col);
        return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
    }

    // None when the read failed (python3 with openpyxl missing included); `error` tells why.
    // The system's python3 is preferred: the Debian package installs openpyxl for it.
    static std::optional<XlsxReadBack> read(const QString &path, QString *error) {
        static const char *script = R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
rows = [[[c.data_type, c.value] for c in row] for row in ws.iter_rows()]
print(json.dumps({"sheets": wb.sheetnames, "active": ws.title, "rows": rows}))
)";
        QString python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo::exists(python))
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 is missing");
            return std::nullopt;
        }
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = p.exitCode() == 3 ? QStringLiteral("python3-openpyxl is missing")
                                       : QString::fromUtf8(p.readAllStandardError());
            return std::nullopt;
        }
        const Json doc = Json::parse(p.readAllStandardOutput().toStdString());
        XlsxReadBack out;
        out.sheets = doc["sheets"];
        out.active = QString::fromStdString(doc["active"].get<std::string>());
        out.rows = doc["rows"];
        return out;
    }
};

} // namespace corvane::test
