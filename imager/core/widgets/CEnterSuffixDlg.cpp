/*
 * Builds the "Enter Suffix!!!" prompt: six wrapped instruction lines, an edit that takes only
 * digits, and OK and Cancel buttons. OK parses the text, keeps the number and writes the patient's
 * suffix counter file before the dialog closes.
 */
#include "imager/core/widgets/CEnterSuffixDlg.h"

#include "imager/core/PatientStore.h"
#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Nine digits always fit the counter.
constexpr int kMaxDigits = 9;

} // namespace

CEnterSuffixDlg::CEnterSuffixDlg(QString patientFolder, QString patientId, QWidget* parent)
    : QDialog(parent), m_folder(std::move(patientFolder)), m_patientId(std::move(patientId)) {
    setWindowTitle("Enter Suffix!!!");
    dlu::SetClientSize(this, 236, 167);
    const char* const steps[] = {
        "An important file is missing.  So, please perform the following steps.",
        "1. Go to the current patient's directory.",
        "There, you will find image files(.bmp) having numbers as suffix.",
        "2.  Find the highest suffix.",
        "3. Enter it in the space provided below..",
        "4. In case you don't find any such files. Just enter zero(0).",
    };
    // The six lines start at 8 and sit 17 units apart, so the last starts at 8 + 5 × 17 = 93 and
    // ends at 109, just above the edit at 115.
    int y = 8;
    for (const char* text : steps) {
        auto* label = dlu::Place(new QLabel(text, this), 10, y, 220, 16);
        label->setWordWrap(true);
        y += 17;
    }
    dlu::Place(new QLabel("Enter the suffix:", this), 40, 117, 60, 8);
    m_edit = dlu::Place(new QLineEdit(this), kIdEdit, 102, 115, 60, 14);
    m_edit->setMaxLength(kMaxDigits);
    // The validator still lets the edit be empty, so accept must check the text itself.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_edit));
    dlu::AddOkButton(this, "OK", 58, 143, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 128, 143, 50, 14);
}

std::optional<int> CEnterSuffixDlg::ParseSuffix(const QString& text) {
    // Anchored and one to nine digits: "" and "12a" give nothing, "0042" gives 42. Nine digits top
    // out at 999999999, so toInt cannot overflow an int.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,%1}").arg(kMaxDigits)));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

void CEnterSuffixDlg::accept() {
    const std::optional<int> suffix = ParseSuffix(m_edit->text());
    // An empty edit leaves the dialog open, and m_suffix stays unchanged.
    if (!suffix)
        return;
    m_suffix = *suffix;
    // The download takes the number given either way and writes it after each image.
    static_cast<void>(PatientStore::WriteSuffixCounter(m_folder, m_patientId, m_suffix));
    QDialog::accept();
}
