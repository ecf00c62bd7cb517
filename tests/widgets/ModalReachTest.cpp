#include "widgets/ModalReach.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A parentless window with one button that counts its clicks. The clicks are given to the
// window's QWindow, as the platform gives them, so Qt's modality check sees them; a click
// given to the widget itself would pass it by.
struct Progress {
    QWidget window{nullptr, Qt::Window | Qt::WindowStaysOnTopHint};
    QPushButton* abort = new QPushButton(QStringLiteral("Abort"), &window);
    int clicks = 0;

    Progress() {
        window.resize(200, 100);
        abort->setGeometry(100, 60, 80, 26);
        QObject::connect(abort, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }
    int Click() {
        QCoreApplication::processEvents();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(140, 73));
        return clicks;
    }
};

std::unique_ptr<QDialog> ShowModal(QDialog* dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return std::unique_ptr<QDialog>(dialog);
}

} // namespace

// The way the window is clicked here is held back by a modal window like a person's click.
TEST(ModalReach, WithoutItAModalWindowBlocksTheClick) {
    Progress progress;
    auto dialog = ShowModal(new QDialog);
    EXPECT_EQ(progress.Click(), 0);
    dialog.reset();
    EXPECT_EQ(progress.Click(), 1);
}

// A box over a dialog, both modal: the window takes clicks under each, after the box has
// gone back to the dialog, and once the dialog is deleted.
TEST(ModalReach, WindowTakesClicksUnderNestedModalWindows) {
    Progress progress;
    new ModalReach(&progress.window);
    auto dialog = ShowModal(new QDialog);
    EXPECT_EQ(progress.Click(), 1);
    auto box = ShowModal(new QMessageBox(QMessageBox::Information, "Error...", "Bad line"));
    EXPECT_EQ(progress.Click(), 2);
    box->hide();
    EXPECT_EQ(progress.Click(), 3);
    box.reset();
    dialog.reset();
    EXPECT_EQ(progress.Click(), 4);
    EXPECT_EQ(progress.window.windowHandle()->transientParent(), nullptr);
}
