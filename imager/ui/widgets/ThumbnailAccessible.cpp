/*
 * Registers a Qt accessibility factory for thumbnail cells and their tick boxes. Cells report
 * their caption and selection, and tick boxes report their text and tick state. Both are read live
 * from the widget each time Qt asks.
 */
#include "imager/ui/widgets/ThumbnailAccessible.h"

#include "imager/ui/widgets/CThumbCheckBox.h"
#include "imager/ui/widgets/CThumbnailButton.h"

#include <QAccessibleWidget>

namespace {

class CellAccessible : public QAccessibleWidget {
public:
    explicit CellAccessible(CThumbnailButton* cell)
        : QAccessibleWidget(cell, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Cell()->Caption() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = Cell()->IsSelected();
        return state;
    }

private:
    // The cast holds because MakeInterface builds this interface only after qobject_cast has found
    // a CThumbnailButton.
    CThumbnailButton* Cell() const { return static_cast<CThumbnailButton*>(widget()); }
};

class TickAccessible : public QAccessibleWidget {
public:
    explicit TickAccessible(CThumbCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Box()->Text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Box()->IsChecked();
        return state;
    }

private:
    CThumbCheckBox* Box() const { return static_cast<CThumbCheckBox*>(widget()); }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    if (auto* cell = qobject_cast<CThumbnailButton*>(object))
        return new CellAccessible(cell);
    if (auto* box = qobject_cast<CThumbCheckBox*>(object))
        return new TickAccessible(box);
    // Returning null for any other object leaves it to Qt's other factories and built-in
    // interfaces.
    return nullptr;
}

} // namespace

void InstallThumbnailAccessibility() {
    // The static initialiser runs once, so repeated calls never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        return true;
    }();
    static_cast<void>(installed);
}
