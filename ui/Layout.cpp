#include "ui/Layout.h"

namespace {

constexpr int TwipsPerInch = 1440;

int pixels(int twips, int dotsPerInch)
{
    return (twips * dotsPerInch + TwipsPerInch / 2) / TwipsPerInch;
}

} // namespace

QSize TwipsToPixels(const QWidget* widget, int width, int height)
{
    return {pixels(width, widget->logicalDpiX()), pixels(height, widget->logicalDpiY())};
}

void PlaceInTwips(QWidget* control, int left, int top, int width, int height)
{
    const int x = control->logicalDpiX();
    const int y = control->logicalDpiY();
    control->setGeometry(pixels(left, x), pixels(top, y), pixels(width, x), pixels(height, y));
}
