#pragma once

#include "platform/MessageBoxes.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;

// "Upload...": edits the upload list and chooses the first controller buffer to fill.
// Save Upload List and Upload replace the main window's list, which the dialog holds by
// reference; Close after Save keeps the saved list.
class CUploadListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 217;
    static constexpr int kIdStartBuffer = 1063;
    static constexpr int kIdFileNames = 1093;
    static constexpr int kIdRemove = 1094;
    static constexpr int kIdPreview = 1095;
    static constexpr int kIdSave = 1097;
    static constexpr int kIdCount = 1098;
    static constexpr int kPreviewWidth = 192;
    static constexpr int kPreviewHeight = 144;

    CUploadListDlg(QStringList& uploadList, int bufferCount, platform::MessageBoxes& boxes,
                   QWidget* parent = nullptr);

    // Why `fileCount` files cannot go to `bufferCount` buffers from `start` on, or none.
    static std::optional<QString> UploadRefusal(int fileCount, int bufferCount, int start);
    // The row to select after removing `removedRow` when `remaining` entries are left.
    static int RowAfterRemove(int removedRow, int remaining);

    const QStringList& Files() const { return m_files; }
    // The chosen start buffer, valid after Upload.
    int StartBuffer() const { return m_start; }

    void OnSelectionChanged();
    void OnRemove();
    void OnSaveUploadList();
    // Upload: refuses an empty list and more files than buffers from the start buffer.
    void accept() override;

private:
    void UpdateCountAndPreview();
    void ShowPreview(const QString& path);

    QStringList& m_uploadList;
    int m_bufferCount;
    platform::MessageBoxes& m_boxes;
    QStringList m_files;
    QListWidget* m_names;
    QLabel* m_preview;
    QLabel* m_count;
    QComboBox* m_startBuffer;
    int m_start = 0;
};
