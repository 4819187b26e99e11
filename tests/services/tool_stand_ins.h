#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::test {

// Recording stand-ins for "sc.exe" and "powershell", put first in PATH for the life of the
// object. Each call appends its arguments (separated by \x1F, one call per line) to
// "<program>.calls". The service exists while the file "state" does; it holds the number
// and word of the query's STATE line. PowerShell applies the tool line it is given (create,
// start, stop, delete) to that file, as an elevated "sc.exe" would. "<program>.exit" and
// "<program>.err" make a program fail with that exit code and error output.
class ToolStandIns {
public:
    ToolStandIns() {
        for (const char *name : {"sc.exe", "powershell"}) {
            QFile f(m_dir.file(QString::fromLatin1(name)));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(script());
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
    }
    ~ToolStandIns() { qputenv("PATH", m_oldPath); }
    ToolStandIns(const ToolStandIns &) = delete;
    ToolStandIns &operator=(const ToolStandIns &) = delete;

    bool isValid() const { return m_dir.isValid(); }

    void put(const QString &name, const QByteArray &content) {
        QFile f(m_dir.file(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }
    void remove(const QString &name) { QFile::remove(m_dir.file(name)); }
    QByteArray state() const {
        QFile f(m_dir.file(QStringLiteral("state")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool installed() const { return QFile::exists(m_dir.file(QStringLiteral("state"))); }

    QList<QStringList> calls(const QString &program) const {
        QList<QStringList> out;
        QFile f(m_dir.file(program + QStringLiteral(".calls")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList args = line.split(QChar(0x1F));
            args.removeLast();
            out.append(args);
        }
        return out;
    }
    void clearCalls() {
        remove(QStringLiteral("sc.exe.calls"));
        remove(QStringLiteral("powershell.calls"));
    }

private:
    static QByteArray script() {
        return R"SH(#!/bin/sh
dir=$(dirname "$0")
me=$(basename "$0")
{ for a in "$@"; do printf '%s\037' "$a"; done; printf '\n'; } >> "$dir/$me.calls"
if [ -f "$dir/$me.exit" ]; then
  if [ -f "$dir/$me.err" ]; then cat "$dir/$me.err" >&2; fi
  exit "$(cat "$dir/$me.exit")"
fi
if [ "$me" = "sc.exe" ]; then
  if [ "$1" = "query" ] && [ -f "$dir/state" ]; then
    printf '\r\nSERVICE_NAME: %s\r\n        TYPE               : 10  WIN32_OWN_PROCESS\r\n' "$2"
    printf '        STATE              : %s\r\n' "$(cat "$dir/state")"
    exit 0
  fi
  printf '[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n'
  printf 'The specified service does not exist as an installed service.\r\n\r\n'
  exit 36
fi
line=${6#?}
case "${line%% *}" in
  create) printf '1  STOPPED' > "$dir/state" ;;
  start) if [ -f "$dir/state" ]; then printf '4  RUNNING' > "$dir/state"; fi ;;
  stop) if [ -f "$dir/state" ]; then printf '1  STOPPED' > "$dir/state"; fi ;;
  delete) rm -f "$dir/state" ;;
esac
exit 0
)SH";
    }

    TempDir m_dir;
    QByteArray m_oldPath;
};

} // namespace corvane::test
