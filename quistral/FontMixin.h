// The bold title fonts of the wizard and its pages, made on first use and
// sized from the window's screen resolution.
#pragma once

#include <QFont>

#include <optional>

class QWidget;

class CFontMixin {
public:
    static constexpr int kLargePoints = 12;
    static constexpr int kSmallPoints = 8;

    const QFont &LargeFont(const QWidget *window);
    const QFont &SmallFont(const QWidget *window);
    // Sets a control's font, when the control is there.
    static void SetControlFont(QWidget *control, const QFont &font);

private:
    static QFont Make(const QWidget *window, int points);
    std::optional<QFont> m_large;
    std::optional<QFont> m_small;
};
