/*
 * Edits an IPv4 address as four one-octet fields separated by dot labels. Each field's validator
 * accepts only 0 to 255 in up to three digits. Typing a third digit, a period or a space moves
 * focus on, and Backspace in an empty field moves back; the last two go through the event filter
 * installed on every field. Address joins the fields and hands them to ParseDottedAddress, which
 * checks the whole dotted form and strips leading zeros. SetAddress splits a parsed address back
 * into the fields.
 */
#include "imager/ui/widgets/CIpAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Accepts 250 to 255, 200 to 249, or one to three digits where a third digit needs a leading 0 or
// 1, such as "007" or "199".
const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])");

const QRegularExpression& DottedAddressPattern() {
    // Built once, and anchored so that the whole string must match, not just part of it.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("%1\\.%1\\.%1\\.%1").arg(kOctet)));
    return pattern;
}

} // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    // One validator serves all four fields; the frame owns it.
    auto* octet = new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::anchoredPattern(kOctet)), this);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            row->addWidget(new QLabel(QStringLiteral("."), this));
        QLineEdit* field = m_fields[i] = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(octet);
        field->installEventFilter(this);
        // textEdited fires only for the user's edits, not for setText, so SetAddress never moves
        // the focus.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == 3 && i + 1 < m_fields.size())
                FocusField(int(i) + 1);
        });
        row->addWidget(field, 1);
    }
    // Focus given to the control lands in the first field.
    setFocusProxy(m_fields[0]);
}

std::optional<QString> CIpAddressCtrl::ParseDottedAddress(const QString& text) {
    if (!DottedAddressPattern().match(text).hasMatch())
        return std::nullopt;
    QStringList parts = text.split('.');
    for (QString& part : parts)
        part = QString::number(part.toInt());
    return parts.join('.');
}

void CIpAddressCtrl::SetAddress(const QString& text) {
    // Text that does not parse becomes an empty string that splits into one part, so every field
    // is cleared.
    const QStringList parts = ParseDottedAddress(text).value_or(QString()).split('.');
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(parts.size() == 4 ? parts[qsizetype(i)] : QString());
}

std::optional<QString> CIpAddressCtrl::Address() const {
    QStringList parts;
    for (const QLineEdit* field : m_fields)
        parts << field->text();
    // A blank field leaves two dots side by side, as in "192.168..1", which fails the pattern and
    // gives none.
    return ParseDottedAddress(parts.join('.'));
}

bool CIpAddressCtrl::IsBlank() const {
    for (const QLineEdit* field : m_fields)
        if (!field->text().isEmpty())
            return false;
    return true;
}

void CIpAddressCtrl::FocusFirstGap() {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->text().isEmpty()) {
            FocusField(int(i));
            return;
        }
    // With every field filled, focus returns to the first.
    FocusField(0);
}

void CIpAddressCtrl::FocusField(int index) {
    QLineEdit* field = m_fields.at(size_t(index));
    field->setFocus();
    field->selectAll();
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    // Other events are passed on unchanged.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (watched != m_fields[i])
            continue;
        // A period or space is always swallowed; it moves on only from a field that has text and
        // is not the last.
        const bool next = key->key() == Qt::Key_Period || key->key() == Qt::Key_Space;
        if (next) {
            if (!m_fields[i]->text().isEmpty() && i + 1 < m_fields.size())
                FocusField(int(i) + 1);
            return true; // never typed into the field
        }
        // In a field that has text, Backspace falls through to the field itself, so it deletes as
        // usual.
        if (key->key() == Qt::Key_Backspace && m_fields[i]->text().isEmpty() && i > 0) {
            FocusField(int(i) - 1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
