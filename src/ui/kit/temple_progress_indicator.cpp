/*
 * The constructor builds the whole indicator: the card with its spinner and optional text goes
 * into a holder, the holder into an AnimatedEntry, and that into the centre of this widget. The
 * slide is made by changing the holder's margins, and only when animations are switched on. The
 * spinner starts by itself once it is shown.
 */
#include "ui/kit/temple_progress_indicator.h"

#include "core/async/pauses.h"
#include "core/preferences/configuration.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/spinner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace corvane {

namespace {

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, AppTheme::current().cardColor);
    }
};

} // namespace

TempleProgressIndicator::TempleProgressIndicator(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_card(new Card(this))
    , m_spinner(new Spinner(36, 3.5)) {
    m_card->setFixedWidth(text.isEmpty() ? 65 : 150);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *spinnerHolder = new QWidget(m_card);
    auto *spinnerLayout = new QVBoxLayout(spinnerHolder);
    spinnerLayout->setContentsMargins(12, 12, 12, 4);
    m_spinner->setColor(AppTheme::current().primary);
    // The spinner was created without a parent; adding it here makes it a child of spinnerHolder.
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(spinnerHolder);
    // Without a text no label is created and textLabel() returns null.
    if (!text.isEmpty()) {
        m_text = new AppTextLabel(SysText::simple(text, {.align = Qt::AlignHCenter}), m_card);
        column->addWidget(m_text);
    }
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_card->setGraphicsEffect(shadow);

    // The card sits in a holder that fades in while the card slides up from 20 px lower.
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(8, 8, 8, 8);
    holderLayout->addWidget(m_card, 0, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AnimatedEntry(holder), 0, Qt::AlignCenter);
    if (Configuration::applyAnimations()) {
        auto *slide = new QVariantAnimation(this);
        slide->setStartValue(20);
        slide->setEndValue(0);
        slide->setDuration(static_cast<int>(Pauses::scaled(std::chrono::milliseconds(250)).count()));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // With the holder as context the connection ends when the holder is destroyed, so the
        // captured layout is never used after it.
        connect(slide, &QVariantAnimation::valueChanged, holder, [holderLayout](const QVariant &value) {
            const int offset = value.toInt();
            // Offset 20 gives margins of 28 above and 0 below, offset 5 gives 13 and 3, and offset
            // 0 ends at the resting 8 and 8. The lower margin stops at 0 because 8 - 20 would be
            // negative.
            holderLayout->setContentsMargins(8, 8 + offset, 8, std::max(0, 8 - offset));
        });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace corvane
