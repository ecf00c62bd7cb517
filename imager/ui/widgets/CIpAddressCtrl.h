#pragma once

#include <QFrame>
#include <array>
#include <optional>

class QLineEdit;

// The four-field dotted address of the Connect and Settings dialogs: each field takes
// 0 to 255 only; '.' or a third digit moves on to the next field, Backspace in an empty
// field goes back.
class CIpAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    // The dotted form of a complete address ("192.168.001.010" -> "192.168.1.10"), or none
    // for anything else: host names, missing parts, parts above 255.
    static std::optional<QString> ParseDottedAddress(const QString& text);

    // Shows `text` when it is a complete address; anything else leaves every field empty.
    void SetAddress(const QString& text);
    // The address when all four fields are filled.
    std::optional<QString> Address() const;
    bool IsBlank() const;
    // Gives the focus to the first empty field (the first field when none is empty).
    void FocusFirstGap();
    QLineEdit* Field(int index) const { return m_fields.at(size_t(index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusField(int index);

    std::array<QLineEdit*, 4> m_fields{};
};
