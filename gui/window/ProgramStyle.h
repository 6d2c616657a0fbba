#pragma once
#include <QProxyStyle>

// The platform's style with the program's own changes. The menu bar asks for its
// overflow picture when it is made; Qt's own reads an image file, which loads every
// image format module at start. This one is drawn.
class TProgramStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
