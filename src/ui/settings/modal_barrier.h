#pragma once

#include <QPointer>
#include <QWidget>

namespace corvane {

// A barrier that cannot be dismissed over a screen: black at 26 % opacity with rounded corners
// (24) inset by 8, swallowing every pointer press and key meant for what lies under it, with
// one child centred on it. Covers its parent and follows the parent's size.
class ModalBarrier : public QWidget {
    Q_OBJECT

public:
    static inline const QString kAccessibleName = QStringLiteral("Cargando");

    explicit ModalBarrier(QWidget *content, QWidget *parent);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void cover();
    void placeContent();

    QPointer<QWidget> m_content;
};

} // namespace corvane
