#pragma once

#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

// A fresh folder per test, removed when the fixture goes away.
class TempDir {
public:
    TempDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace corvane::test
