#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane {

class AppTextLabel;

struct SectionOptions {
    QList<QWidget *> children{};
    QWidget *action = nullptr; // at the far end of the header
    int childrenSpacing = 0;
    std::optional<int> headerGap{}; // 32 when absent
    QString title{};
    bool sectionStyle = false; // the section title style instead of the card title
    QString description{};
    std::optional<QColor> fillColor{}; // the theme's card colour when absent
    int paddingH = 0;
    int paddingV = 0;
};

// A card section: an optional header row (title with its description on the left, an action
// at the far right), then its children in a column. In the light theme the card has a 2 px
// outline #E1E3E3 and radius 12.
class SectionContainer : public QWidget {
    Q_OBJECT
public:
    explicit SectionContainer(const SectionOptions &options, QWidget *parent = nullptr);

    bool hasHeader() const { return m_header != nullptr; }
    bool hasBody() const { return m_body != nullptr; }
    AppTextLabel *titleLabel() const { return m_title; }
    AppTextLabel *descriptionLabel() const { return m_description; }
    QColor fill() const { return m_fill; }
    int outlineWidth() const { return m_dark ? 0 : 2; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    AppTextLabel *m_title = nullptr;
    AppTextLabel *m_description = nullptr;
    QColor m_fill;
    bool m_dark;
};

} // namespace corvane
