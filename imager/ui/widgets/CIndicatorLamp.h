#pragma once

#include <QColor>
#include <QWidget>

// The connection lamp: steady green while the controller is connected, grey otherwise,
// with a thin raised frame.
class CIndicatorLamp : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kLitColour{0, 255, 0};
    static inline const QColor kDarkColour{150, 150, 150};
    static inline const QColor kFrameLight{222, 222, 222};
    static inline const QColor kFrameShadow{88, 88, 88};
    // Its state, for a screen reader.
    static constexpr const char* kLitName = "Connected";
    static constexpr const char* kDarkName = "Not connected";

    explicit CIndicatorLamp(QWidget* parent = nullptr);

    void SwitchOn();
    void SwitchOff();
    bool IsLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetLit(bool lit);

    bool m_lit = false;
};
