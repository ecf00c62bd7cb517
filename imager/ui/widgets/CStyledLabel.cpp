/*
 * Draws its own label: the setters store text, colour and placement, and paintEvent fills the
 * whole control with the palette's button colour before drawing the text with the flags DrawFlags
 * picks from style, vertical centring and the text.
 */
#include "imager/ui/widgets/CStyledLabel.h"

#include <QPainter>

CStyledLabel::CStyledLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(palette().color(QPalette::WindowText)) {
    // The paint covers the whole control; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStyledLabel::SetTextColor(const QColor& colour) {
    m_colour = colour;
    repaint();
}

void CStyledLabel::SetText(const QString& text) {
    m_text = text;
    update();
}

void CStyledLabel::SetTextStyle(TextStyle style, bool centreVertically) {
    m_style = style;
    m_centreVertically = centreVertically;
    update();
}

int CStyledLabel::DrawFlags(TextStyle style, bool centreVertically, const QString& text) {
    // Tabs are expanded in every case, and vertical centring overrides the style, so a Right label
    // centred vertically is still centred across.
    int flags = Qt::TextExpandTabs;
    if (centreVertically) {
        // A single line sits in the middle; several lines are centred from the top.
        if (!text.contains(QLatin1Char('\n')))
            return flags | Qt::AlignCenter | Qt::TextSingleLine;
        // Several lines get no word wrap here; they break only at their own newlines.
        return flags | Qt::AlignHCenter | Qt::AlignTop;
    }
    switch (style) {
    case TextStyle::Centre:
        return flags | Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    case TextStyle::Right:
        return flags | Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    case TextStyle::LeftNoWrap:
        return flags | Qt::AlignLeft | Qt::AlignTop;
    case TextStyle::Left:
        break;
    }
    // Left ends up here, giving wrapped text from the top left.
    return flags | Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

void CStyledLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(rect(), DrawFlags(m_style, m_centreVertically, m_text), m_text);
}
