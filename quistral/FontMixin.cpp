/*
 * Builds bold Tahoma fonts whose pixel size follows the window's vertical resolution, and caches
 * each size per mixin object on first request.
 */
#include "FontMixin.h"

#include <QWidget>

QFont CFontMixin::Make(const QWidget *window, int points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setWeight(QFont::Bold);
    // 12 points at 96 dpi gives 12 × 96 / 72 = 16 pixels, and the size is at least 1.
    font.setPixelSize(qMax(1, points * window->logicalDpiY() / 72));
    return font;
}

const QFont &CFontMixin::LargeFont(const QWidget *window)
{
    if (!m_large)
        m_large = Make(window, kLargePoints);
    return *m_large;
}

const QFont &CFontMixin::SmallFont(const QWidget *window)
{
    if (!m_small)
        m_small = Make(window, kSmallPoints);
    return *m_small;
}

void CFontMixin::SetControlFont(QWidget *control, const QFont &font)
{
    if (control)
        control->setFont(font);
}
