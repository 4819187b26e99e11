#pragma once

#include <QWidget>

namespace corvane {

class AppTextLabel;
class Spinner;

// A centred card (elevation 4) with a spinner and, when given, a text under it; 150 wide with
// a text, 65 without. It slides up and fades in.
class TempleProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TempleProgressIndicator(const QString &text = {}, QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }
    Spinner *spinner() const { return m_spinner; }
    AppTextLabel *textLabel() const { return m_text; }

private:
    QWidget *m_card;
    Spinner *m_spinner;
    AppTextLabel *m_text = nullptr;
};

} // namespace corvane
