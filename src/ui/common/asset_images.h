#pragma once

#include <QString>
#include <QStringView>

class QLabel;
class QWidget;

namespace quelmo {

// The resource path of an image of "assets/images/", from the file name the screens give it
// ("arrival.png", "sidebar_icons/home_active.png", "assets/images/arc.png"). The images are
// compiled in as SVG, so a ".png", ".jpg" or ".jpeg" ending becomes ".svg", and a name without
// an ending gets one: assetImage(u"arrival.png") is ":/assets/images/arrival.svg".
QString assetImage(QStringView name);

// A label showing that image `height` px high (its width follows the picture's proportions).
//     row->addWidget(assetImageLabel(u"app_logo.png", 30, block));
QLabel *assetImageLabel(QStringView name, int height, QWidget *parent = nullptr);

} // namespace quelmo
