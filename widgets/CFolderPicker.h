#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;
namespace platform {
class MessageBoxes;
}

// "Set Directory": picks an existing folder, or a new one made on the spot, starting at a
// given folder (the desktop when none is given; the nearest one above it that exists when it
// does not), kept in view while the folders are listed. The installer's variant is centred and
// can forbid cancelling.
class CFolderPicker : public QDialog {
    Q_OBJECT
public:
    enum class Variant { Imager, Installer };

    static constexpr int kIdNewFolder = 200;
    static constexpr int kIdCreateFolder = 240;
    static constexpr int kIdNewFolderName = 251;
    static constexpr int kIdTree = 100;
    static constexpr int kIdPathField = 252;
    static constexpr const char* kNewFolderName = "New Folder";

    explicit CFolderPicker(platform::MessageBoxes& boxes, Variant variant = Variant::Imager,
                           QWidget* owner = nullptr);

    // Installer only: without cancelling the dialog ends with OK alone.
    void SetCancelAllowed(bool allowed);

    // Adds a field above the folders that shows the selected folder's path and takes a typed
    // one: a folder that exists is selected as it is typed, and OK takes the typed full path
    // even when the folder is still to be made.
    void ShowPathField();

    // Runs the chooser; true with Path() holding the chosen folder, false on cancel.
    bool Pick(const QString& startFolder = QString());
    // Opens at the start folder without running; Pick does this first.
    void Begin(const QString& startFolder);

    // The start folder, then the folder selected, and after OK the chosen one.
    const QString& Path() const { return m_path; }
    // Selects `folder` in the tree; false when it is not an existing folder.
    bool SelectFolder(const QString& folder);

    void OnNewFolder();
    void OnCreateFolder();
    void accept() override;
    void reject() override;

    // The folder `name` inside `parent`, with one separator after a root such as "/".
    static QString JoinFolder(const QString& parent, const QString& name);

private:
    void OnSelectionChanged();
    void OnPathEdited(const QString& text);
    void CloseNewFolderRow();

    platform::MessageBoxes& m_boxes;
    const Variant m_variant;
    bool m_cancelAllowed = true;
    bool m_selectionInView = false;
    QString m_path;
    QString m_startFolder;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QPushButton* m_newFolder;
    QLineEdit* m_newFolderName;
    QLineEdit* m_pathField;
    QPushButton* m_createFolder;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
