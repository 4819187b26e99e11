#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

// What the date picker is opened with.
struct DatePickerRequest {
    QDate firstDate;
    QDate initialDate;
    QDate lastDate;
    QString helpText;
};

struct DateFieldOptions {
    bool enabled = true;
    std::optional<QColor> fillColor{}; // none: the theme's page background
};

// A tappable date box: calendar icon, the date as "dd/MM/yyyy" (or the placeholder, or
// "Seleccionar fecha"), and a close icon that clears it while a date is selected. Tapping opens
// the date picker; a confirmed date goes to the callback (the screen then sets it).
class DateFormField : public QWidget {
    Q_OBJECT
public:
    using Picker = std::function<std::optional<QDate>(const DatePickerRequest &, QWidget *)>;
    using OnChanged = std::function<void(std::optional<QDate>)>;

    DateFormField(std::optional<QDate> selected, QDate firstDate, const QString &helpText, QDate initialDate,
                  const QString &placeholder, QDate lastDate, OnChanged onChanged, const DateFieldOptions &options = {},
                  QWidget *parent = nullptr);

    static inline const QString kNoPlaceholder = QStringLiteral("Seleccionar fecha");

    void setSelectedDate(std::optional<QDate> date);
    // The picker's bounds and the day it opens on, for the next opening.
    void setRange(QDate firstDate, QDate initialDate, QDate lastDate) {
        m_request.firstDate = firstDate;
        m_request.initialDate = initialDate;
        m_request.lastDate = lastDate;
    }
    const DatePickerRequest &request() const { return m_request; }
    std::optional<QDate> selectedDate() const { return m_selected; }
    QString shownText() const;
    bool showsClear() const { return m_selected.has_value(); }
    QRect clearRect() const;
    QColor textColor() const;
    QColor iconColor() const;

    // Opens the picker as a tap does, and clears as the close icon does.
    void openPicker();
    void clear();

    // The picker every date box opens (a calendar dialog); tests replace it.
    static void setPicker(Picker picker);
    static Picker defaultPicker();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QDate> m_selected;
    DatePickerRequest m_request;
    QString m_placeholder;
    OnChanged m_onChanged;
    DateFieldOptions m_options;
};

} // namespace corvane
