/*
 * Resolves the type-independent part of a dropdown row into a model, then builds widgets from that
 * model once. A failed list becomes a lone error label; otherwise the row holds an optional label,
 * the dropdown, a spinner or clear button when asked for, and a hidden message line below. User
 * actions travel from the dropdown through the stored callbacks, and `validate()` fills the
 * message line on demand.
 */
#include "ui/kit/async_dropdown_row.h"

#include "ui/kit/app_text_label.h"
#include "ui/kit/buttons.h"
#include "ui/kit/spinner.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

QString AsyncDropdownRowModels::errorText(const QString &label) {
    QString text = QStringLiteral("Error al cargar ") + label;
    // Removes each colon in the text, not just a trailing one: "Ciudad:" gives "Error al cargar
    // Ciudad".
    text.remove(QLatin1Char(':'));
    return text.trimmed();
}

AsyncRowModel AsyncDropdownRowModels::base(const QString &label, bool loading, bool failed, const QString &hint,
                                           bool enabled, bool hasClear, bool hasSelection,
                                           std::optional<QColor> fillColor, std::optional<QColor> textColor,
                                           std::optional<double> fontSize, std::optional<double> maxWidth,
                                           bool plainLabel, double labelWidth, const ThemeData &theme) {
    AsyncRowModel model;
    model.label = label;
    model.plainLabel = plainLabel;
    model.labelWidth = labelWidth;
    model.maxWidth = maxWidth.value_or(300);
    // Failure wins over loading. The hint, look and flags keep their defaults, as the error row
    // reads only the error text.
    if (failed) {
        model.state = AsyncRowModel::State::error;
        model.errorText = errorText(label);
        return model;
    }
    model.state = loading ? AsyncRowModel::State::loading : AsyncRowModel::State::list;
    model.hint = loading ? QStringLiteral("Cargando...") : (hint.isEmpty() ? QStringLiteral("Seleccionar") : hint);
    model.menuEnabled = enabled && !loading;
    model.showSpinner = loading;
    // Does not depend on `enabled`: a disabled row with a selection still shows the button, but
    // `clearEnabled` makes it inactive.
    model.showClear = hasClear && hasSelection && !loading;
    model.clearEnabled = enabled;

    // A given fill colour serves both the closed and the open state; without one, each takes its
    // own shade in the dark theme and the card colour in the light one.
    const QColor closed = fillColor.value_or(theme.dark ? QColor::fromRgba(0xFF36343B) : theme.cardColor);
    const QColor open =
        fillColor.value_or(theme.dark ? ColorsHelpers::lighten(theme.scaffoldBackground, 0.08) : theme.cardColor);
    const QColor text = textColor.value_or(theme.textColor);
    model.look = model.menuEnabled ? CustomDropdownStyle::decoration(open, text, closed, fontSize)
                                   : CustomDropdownStyle::disabledDecoration(closed, fontSize, textColor);
    return model;
}

AsyncDropdownRow::AsyncDropdownRow(const AsyncRowModel &model, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_callbacks(std::move(callbacks)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The dropdown, spinner, clear button and message pointers stay null from here, so callers
    // must check them in the error state.
    if (model.state == AsyncRowModel::State::error) {
        m_error = new AppTextLabel(SysText::simple(model.errorText), this);
        column->addWidget(m_error);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);
    if (!model.label.isEmpty()) {
        const AppText text =
            model.plainLabel ? SysText::simple(model.label) : SysText::listileTile(model.label, {.fontSize = 12.5});
        auto *label = new AppTextLabel(text, this);
        label->setFixedWidth(static_cast<int>(model.labelWidth));
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    m_dropdown = new ChoiceDropdown(model.look, this);
    m_dropdown->setItems(model.items);
    m_dropdown->setCurrentIndex(model.preselected);
    m_dropdown->setHint(model.hint);
    m_dropdown->setChoiceEnabled(model.menuEnabled);
    m_dropdown->setMinimumWidth(250);
    // The floor of 250 keeps the maximum from falling below the minimum: a `maxWidth` of 200 gives
    // 250, while 300 stays 300.
    m_dropdown->setMaximumWidth(static_cast<int>(std::max(250.0, model.maxWidth)));
    row->addWidget(m_dropdown, 1);
    connect(m_dropdown, &ChoiceDropdown::opened, this, [this] {
        if (m_callbacks.onOpen)
            m_callbacks.onOpen();
    });
    connect(m_dropdown, &ChoiceDropdown::activated, this, [this](int index) {
        // Focus is dropped before the callback runs, so a focus change made by the callback is not
        // undone here.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (m_callbacks.onChosen)
            m_callbacks.onChosen(index);
    });
    if (model.showSpinner) {
        auto *holder = new QWidget(this);
        // The 20-pixel spinner at offset 5 leaves 5 on each side of the 30-pixel holder.
        holder->setFixedSize(30, 30);
        m_spinner = new Spinner(20, 2, holder);
        m_spinner->move(5, 5);
        row->addWidget(holder);
    }
    if (model.showClear) {
        row->addSpacing(8);
        // The constructor's `callbacks` argument has already been moved from, so the member must
        // be used.
        m_clear = Buttons::floatingButton(OutlineIcon::close, m_callbacks.onClear, {.enabled = model.clearEnabled});
        row->addWidget(m_clear);
    }
    row->addStretch();
    m_message = new AppTextLabel(
        SysText::simple(QString(),
                        {.color = QColor::fromRgba(0xFFEF4444), .fontSize = model.look.errorFontSize, .maxLines = 1}),
        this);
    m_message->hide();
    column->addWidget(m_message);
}

// An error row, or one without a validator, counts as valid. Otherwise no message means valid and
// any message means invalid, even an empty one, which fails without showing text. With nothing
// chosen the validator receives the dropdown's index as it is.
bool AsyncDropdownRow::validate() {
    if (!m_dropdown || !m_callbacks.validator)
        return true;
    const std::optional<QString> message = m_callbacks.validator(m_dropdown->currentIndex());
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message && !message->isEmpty());
    return !message.has_value();
}

} // namespace corvane
