#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Acts on the next modal dialog of type D once its exec() is running, from the dialog's
// own event loop. Gives up (and fails the test) when no such dialog appears.
template <typename D> void WhenModal(std::function<void(D&)> act, int ticksLeft = 500) {
    QTimer::singleShot(0, [act, ticksLeft] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            act(*dialog);
            return;
        }
        if (ticksLeft == 0) {
            ADD_FAILURE() << "no modal " << D::staticMetaObject.className() << " appeared";
            return;
        }
        WhenModal<D>(act, ticksLeft - 1);
    });
}

// The control with template id `id` inside `parent`.
template <typename W> W* Control(const QWidget& parent, int id) {
    return parent.findChild<W*>(QStringLiteral("idc_%1").arg(id));
}

// The texts of a list box or combo box, in list order.
inline QStringList Entries(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

inline QStringList Entries(const QComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}
