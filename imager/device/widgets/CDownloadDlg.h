#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QRadioButton;

// "Download........": chooses one controller buffer or a range of them. The results are
// 1-based image numbers; the Download command subtracts 1 to get buffer numbers.
class CDownloadDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 130;
    static constexpr int kIdSingleList = 1039;
    static constexpr int kIdSingleMode = 1041;
    static constexpr int kIdMultipleMode = 1042;
    static constexpr int kIdFirstList = 1044;
    static constexpr int kIdLastList = 1045;
    static constexpr int kIdSetDirectory = 1047;
    static constexpr int kIdSpeed = 1060;
    static constexpr int kIdPatient = 1065;
    static constexpr int kIdSpeedUnit = 1066;
    static constexpr int kIdSpeedText = 1068;
    // Left out of the first list, so that a range on a 32-buffer controller always covers
    // at least two buffers.
    static constexpr int kImageNotFirst = 31;

    CDownloadDlg(int bufferCount, QString patientFolder, const QString& patientId,
                 QWidget* parent = nullptr);

    // Image numbers (0-based) each list offers for `bufferCount` buffers; image 0 is
    // always offered.
    static QList<int> SingleListImages(int bufferCount);
    static QList<int> FirstListImages(int bufferCount);
    static QList<int> LastListImages(int bufferCount, int firstImage);

    const QString& Folder() const { return m_folder; }
    int FirstImage() const { return m_firstResult; }
    int LastImage() const { return m_lastResult; }

    void OnSingleMode();
    void OnMultipleMode();
    // Rebuilds the last list after the first one: the images after the chosen one, the
    // last of them selected.
    void RebuildLastList();
    void accept() override;

private:
    int m_bufferCount;
    QString m_folder;
    QRadioButton* m_single;
    QRadioButton* m_multiple;
    QComboBox* m_singleList;
    QComboBox* m_firstList;
    QComboBox* m_lastList;
    int m_firstImage = 0;
    int m_firstResult = 0;
    int m_lastResult = 0;
};
