#pragma once

#include <QWidget>

namespace corvane {

// Stands for a settings tab whose screen is not part of this build yet.
class SettingsPlaceholderTab : public QWidget {
    Q_OBJECT

public:
    static inline const QString kNote = QStringLiteral("Esta sección estará disponible próximamente.");

    explicit SettingsPlaceholderTab(const QString &name, QWidget *parent = nullptr);
};

} // namespace corvane
