#pragma once

#include "widgets/ControlId.h"

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cmath>

// Dialog templates are laid out in dialog units of the 8-point dialog font (base units
// 6 x 13): one horizontal unit is 1.5 px, one vertical unit 1.625 px.
namespace dlu {

constexpr double kHorizontalPx = 1.5;
constexpr double kVerticalPx = 1.625;

// The ids the templates give their OK and Cancel buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The templates' font: an 8-point sans serif at 96 dpi. A wider font clips the texts of
// the templates' rectangles.
inline QFont DialogFont() {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

inline int X(int units) {
    return static_cast<int>(std::lround(units * kHorizontalPx));
}
inline int Y(int units) {
    return static_cast<int>(std::lround(units * kVerticalPx));
}

inline QRect Rect(int x, int y, int w, int h) {
    return QRect(X(x), Y(y), X(w), Y(h));
}
inline QSize Size(int w, int h) {
    return QSize(X(w), Y(h));
}

// Places `control` at a template rectangle and returns it, so that a dialog can build and
// place a control in one statement.
template <typename W> W* Place(W* control, int x, int y, int w, int h) {
    control->setGeometry(Rect(x, y, w, h));
    return control;
}

// The same for a control with an id.
template <typename W> W* Place(W* control, int id, int x, int y, int w, int h) {
    SetControlId(control, id);
    return Place(control, x, y, w, h);
}

// The template's OK button: the default button, ending the dialog through accept().
inline QPushButton* AddOkButton(QDialog* dialog, const QString& text, int x, int y, int w, int h) {
    auto* button = Place(new QPushButton(text, dialog), kIdOk, x, y, w, h);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

// The template's Cancel button, ending the dialog through reject() as Escape does.
inline QPushButton* AddCancelButton(QDialog* dialog, const QString& text, int x, int y, int w,
                                    int h) {
    auto* button = Place(new QPushButton(text, dialog), kIdCancel, x, y, w, h);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

// Fixed client size of a template.
inline void SetClientSize(QWidget* dialog, int w, int h) {
    dialog->setFixedSize(Size(w, h));
}

} // namespace dlu
