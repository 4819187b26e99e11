#pragma once

#include <QWidget>

namespace corvane::test {

// Every control of the kit in each of its states, in the current theme, laid out as one page.
// Used by the gallery test and by `corvane_kit_gallery`, which writes the screenshots.
QWidget *buildKitGallery();

// Opens the gallery's popover so a screenshot shows it.
void openGalleryPopover(QWidget *gallery);

} // namespace corvane::test
