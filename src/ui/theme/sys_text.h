/*
 * Declares the factories that turn a string into a ready-made AppText, two of them taking an
 * options struct whose defaults stand in for unnamed arguments. They are static and keep no state,
 * so each call yields an independent value.
 */
#pragma once

#include "ui/theme/app_text.h"

namespace corvane {

// Named parameters of the factories (kept outside the class so they can be defaults).
struct SimpleTextOptions {
    Qt::Alignment align = Qt::AlignLeft;
    std::optional<QColor> color{};
    // An empty string also selects the regular cut.
    QString fontFamily = FontFamilies::regular;
    double fontSize = 12;
    // Becomes the line height of the result; left unset when none is given.
    std::optional<double> height{};
    std::optional<int> maxLines{};
    std::optional<TextOverflow> overflow{};
    int weight = 400;
};
struct ListTileTextOptions {
    std::optional<QColor> color{};
    double fontSize = 13;
    // Not optional, unlike in SimpleTextOptions: a tile's text gets an ellipsis unless the caller
    // chooses otherwise.
    TextOverflow overflow = TextOverflow::ellipsis;
};

// The text factories every screen uses.
class SysText {
public:
    using SimpleOptions = SimpleTextOptions;
    using ListTileOptions = ListTileTextOptions;

    static AppText simple(const QString &text, const SimpleOptions &options = {});
    static AppText title(const QString &text);
    static AppText pageTitle(const QString &text);
    static AppText cardTitle(const QString &text, std::optional<QColor> color = std::nullopt);
    static AppText sectionTitle(const QString &text, std::optional<QColor> color = std::nullopt);
    static AppText listileTile(const QString &text, const ListTileOptions &options = {});
    static AppText textButton(const QString &text, std::optional<QColor> color = std::nullopt);
};

} // namespace corvane
