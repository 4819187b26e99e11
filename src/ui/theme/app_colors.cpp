/*
 * Defines the palette entries that need run-time parsing or helpers; a string that fails to parse
 * gives an invalid QColor.
 */
#include "ui/theme/app_colors.h"

#include "ui/theme/hex_color.h"

namespace corvane {

const QColor AppColors::borderLight = HexColor::fromHex(QStringLiteral("#E1E3E3")).value_or(QColor());
const QColor AppColors::scaffoldLight = HexColor::fromHex(QStringLiteral("#E4E8EB")).value_or(QColor());
const AppColors::Divider AppColors::divider{2, AppColors::white(30)};

} // namespace corvane
