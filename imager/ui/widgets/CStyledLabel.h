#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A static text drawn in a chosen colour on the button-face colour.
class CStyledLabel : public QWidget {
    Q_OBJECT
public:
    // How the text is placed, as the static style of the control says.
    enum class TextStyle { Left, LeftNoWrap, Centre, Right };

    explicit CStyledLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // Repaints at once.
    void SetTextColor(const QColor& colour);
    QColor TextColor() const { return m_colour; }
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    void SetTextStyle(TextStyle style, bool centreVertically = false);

    // The drawing flags for a text in a given style.
    static int DrawFlags(TextStyle style, bool centreVertically, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
    TextStyle m_style = TextStyle::Left;
    bool m_centreVertically = false;
};
