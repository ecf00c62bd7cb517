#pragma once

#include <QFont>
#include <QWidget>

// The settings templates were laid out for the 8-point dialog font (11 px, base units
// 6 x 13); their texts fit their rectangles only in a font of that size.
inline void UseTemplateFont(QWidget* dialog) {
    QFont font = dialog->font();
    font.setPixelSize(11);
    dialog->setFont(font);
}
