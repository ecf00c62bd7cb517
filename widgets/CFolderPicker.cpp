/*
 * Picks a folder from a tree of directories only, or from a typed full path, and can create one
 * folder at a time inside the selected one. Each change of the tree's current index writes the
 * folder into m_path, the value Path() returns, and into the path field while the user is not
 * typing there. Typing an absolute path that exists moves the selection instead. New Folder shows
 * a name row, and Create Folder makes the folder under m_path and selects it. The variant decides
 * centring, whether cancelling can be forbidden, and what a failed creation and a cancel leave
 * behind.
 */
#include "widgets/CFolderPicker.h"

#include "platform/MessageBoxes.h"
#include "platform/SpecialFolders.h"
#include "widgets/DialogUnits.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace {

const QString kCaption = QStringLiteral("Set Directory");
// The leading newline leaves a blank line above the prompt.
const QString kTitle = QStringLiteral("\nPick a Directory :");
const QString kCannotCreate = QStringLiteral("Cannot create Folder !!!");
const QString kErrorCaption = QStringLiteral("Error");
const QString kNotAFullPath = QStringLiteral("Type the folder's full path, beginning with /.");

// One folder name: anything that would reach outside the selected folder is refused.
bool IsPlainFolderName(const QString& name) {
    // "a" passes; "", ".", ".." and "a/b" are refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}

// The folder itself, or the nearest folder above it that exists.
QString NearestFolder(const QString& folder) {
    // Climbs one parent at a time: "/home/u/missing/deeper" gives "/home/u/missing", then
    // "/home/u" if that exists, and the root stops the climb.
    QString nearest = QDir::cleanPath(folder);
    while (!QFileInfo(nearest).isDir() && !QDir(nearest).isRoot())
        nearest = QFileInfo(nearest).path();
    return nearest;
}

} // namespace

CFolderPicker::CFolderPicker(platform::MessageBoxes& boxes, Variant variant, QWidget* owner)
    : QDialog(owner), m_boxes(boxes), m_variant(variant), m_model(new QFileSystemModel(this)) {
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Files are never listed; hidden folders and drives are.
    m_model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setRootPath(QDir::rootPath());
    // The tree cannot rename, move or delete folders.
    m_model->setReadOnly(true);

    m_tree = new QTreeView(this);
    dlu::SetControlId(m_tree, kIdTree);
    m_tree->setModel(m_model);
    // Every column but the name is hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();
    m_newFolder = new QPushButton("New Folder", this);
    dlu::SetControlId(m_newFolder, kIdNewFolder);
    m_newFolderName = new QLineEdit(kNewFolderName, this);
    dlu::SetControlId(m_newFolderName, kIdNewFolderName);
    // The name field has a frame only in the installer's variant.
    m_newFolderName->setFrame(variant == Variant::Installer);
    m_pathField = new QLineEdit(this);
    dlu::SetControlId(m_pathField, kIdPathField);
    m_pathField->hide();
    m_createFolder = new QPushButton("Create Folder", this);
    dlu::SetControlId(m_createFolder, kIdCreateFolder);
    m_ok = new QPushButton("OK", this);
    dlu::SetControlId(m_ok, dlu::kIdOk);
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    dlu::SetControlId(m_cancel, dlu::kIdCancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(kTitle, this), 0, 0, 1, 3);
    grid->addWidget(m_pathField, 1, 0, 1, 3);
    grid->addWidget(m_tree, 2, 0, 1, 3);
    grid->addWidget(m_newFolderName, 3, 0, 1, 2);
    grid->addWidget(m_createFolder, 3, 2);
    grid->addWidget(m_newFolder, 4, 0);
    grid->addWidget(m_ok, 4, 1);
    grid->addWidget(m_cancel, 4, 2);
    m_newFolderName->hide();
    m_createFolder->hide();
    // 212 x 240 units come to 318 x 390 pixels, and the window can still be resized.
    resize(dlu::Size(212, 240));

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CFolderPicker::OnSelectionChanged);
    // The folders are listed in the background, and each listing sorts the rows anew: a
    // selection in view stays in view.
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // Measured before the rows are re-sorted, while the current row's old rectangle is still
        // known.
        m_selectionInView =
            m_tree->viewport()->rect().intersects(m_tree->visualRect(m_tree->currentIndex()));
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_selectionInView)
            m_tree->scrollTo(m_tree->currentIndex());
    });
    connect(m_newFolder, &QPushButton::clicked, this, &CFolderPicker::OnNewFolder);
    connect(m_pathField, &QLineEdit::textEdited, this, &CFolderPicker::OnPathEdited);
    connect(m_createFolder, &QPushButton::clicked, this, &CFolderPicker::OnCreateFolder);
    connect(m_ok, &QPushButton::clicked, this, &CFolderPicker::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CFolderPicker::reject);
}

// The imager's variant always keeps Cancel. m_cancelAllowed also makes reject ignore Esc.
void CFolderPicker::SetCancelAllowed(bool allowed) {
    m_cancelAllowed = allowed || m_variant == Variant::Imager;
    m_cancel->setVisible(m_cancelAllowed);
    m_cancel->setEnabled(m_cancelAllowed);
    auto* grid = static_cast<QGridLayout*>(layout());
    // OK takes Cancel's place; the frame can be neither resized nor closed.
    grid->removeWidget(m_ok);
    grid->addWidget(m_ok, 4, m_cancelAllowed ? 1 : 2);
    setWindowFlag(Qt::WindowCloseButtonHint, m_cancelAllowed);
    setWindowFlag(Qt::WindowSystemMenuHint, m_cancelAllowed);
    if (!m_cancelAllowed)
        setFixedSize(size());
}

void CFolderPicker::ShowPathField() {
    m_pathField->show();
}

bool CFolderPicker::Pick(const QString& startFolder) {
    Begin(startFolder);
    return exec() == QDialog::Accepted;
}

void CFolderPicker::Begin(const QString& startFolder) {
    m_startFolder = startFolder;
    // Once SelectFolder moves the tree's current index, OnSelectionChanged replaces m_path with
    // the selected folder's path, which is the nearest existing folder.
    m_path = startFolder.isEmpty() ? platform::DesktopFolder() : startFolder;
    m_pathField->setText(m_path);
    SelectFolder(NearestFolder(m_path));
    if (m_variant == Variant::Installer) {
        // Without a primary screen the window stays where it is.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        raise();
        activateWindow();
    }
}

bool CFolderPicker::SelectFolder(const QString& folder) {
    // A path that does not exist as a folder leaves the selection where it was.
    if (!QFileInfo(folder).isDir())
        return false;
    const QModelIndex index = m_model->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return false;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    return true;
}

void CFolderPicker::OnSelectionChanged() {
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    m_path = m_model->filePath(current);
    // Not while the user types there: the selection follows the field then.
    if (!m_pathField->hasFocus())
        m_pathField->setText(m_path);
}

void CFolderPicker::OnPathEdited(const QString& text) {
    // Relative or half-typed text is ignored until it is absolute.
    if (QDir::isAbsolutePath(text))
        SelectFolder(text);
}

void CFolderPicker::OnNewFolder() {
    if (!m_tree->currentIndex().isValid())
        return;
    // The imager's variant also needs a readable folder to create in.
    if (m_variant == Variant::Imager && !QDir(m_path).isReadable())
        return;
    // Disabled while the row is open, so only one name row exists.
    m_newFolder->setEnabled(false);
    m_newFolderName->show();
    m_createFolder->show();
    m_newFolderName->setFocus();
}

void CFolderPicker::OnCreateFolder() {
    const QString name = m_newFolderName->text();
    const QString folder = JoinFolder(m_path, name);
    // The name is checked before mkdir, which makes one level only and fails when the folder
    // already exists.
    if (IsPlainFolderName(name) && QDir().mkdir(folder)) {
        m_tree->setFocus();
        // Set here directly as well, since SelectFolder can return false.
        m_path = folder;
        SelectFolder(folder);
        CloseNewFolderRow();
        return;
    }
    // Shown for a refused name and for a failed mkdir alike.
    m_boxes.Show(kCannotCreate, kErrorCaption, platform::MsgIcon::Error, platform::MsgButtons::Ok);
    // The imaging program keeps the row open for another name.
    if (m_variant == Variant::Installer)
        CloseNewFolderRow();
}

void CFolderPicker::CloseNewFolderRow() {
    m_newFolder->setEnabled(true);
    m_newFolderName->setText(kNewFolderName);
    m_newFolderName->hide();
    m_createFolder->hide();
}

void CFolderPicker::accept() {
    if (!m_pathField->isHidden()) {
        // A typed full path is accepted after cleaning even when the folder does not exist yet.
        const QString typed = m_pathField->text().trimmed();
        if (!QDir::isAbsolutePath(typed)) {
            m_boxes.Show(kNotAFullPath, kErrorCaption, platform::MsgIcon::Error,
                         platform::MsgButtons::Ok);
            return;
        }
        m_path = QDir::cleanPath(typed);
        QDialog::accept();
        return;
    }
    // m_path is re-read from the tree; without a current folder OK does nothing.
    OnSelectionChanged();
    if (m_tree->currentIndex().isValid())
        QDialog::accept();
}

void CFolderPicker::reject() {
    // With cancelling forbidden, Esc and Cancel do nothing.
    if (!m_cancelAllowed)
        return;
    // The installer's variant hands back the folder it was given; the imager's keeps the last
    // selection.
    if (m_variant == Variant::Installer)
        m_path = m_startFolder;
    QDialog::reject();
}

QString CFolderPicker::JoinFolder(const QString& parent, const QString& name) {
    // "/" and "a" give "/a"; "/home" and "a" give "/home/a".
    return parent.endsWith(QLatin1Char('/')) ? parent + name : parent + QLatin1Char('/') + name;
}
