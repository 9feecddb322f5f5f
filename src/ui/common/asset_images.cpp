/*
 * Turns the image names the screens use into resource paths of the compiled-in SVGs, and builds
 * labels that render those images at a given height.
 */
#include "ui/common/asset_images.h"

#include "platform/widgets/svg_icon.h"

#include <QLabel>
#include <QRegularExpression>

namespace quelmo {

QString assetImage(QStringView name)
{
    static const QRegularExpression s_ending(QStringLiteral("\\.(png|jpe?g|svg)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString path = name.toString();
    // A name already in resource form (":/assets/images/arc.png") loses its ":/" here, so the
    // folder check below does not prefix "assets/images/" twice.
    if (path.startsWith(u":/"))
        path.remove(0, 2);
    if (!path.startsWith(u"assets/images/"))
        path.prepend(u"assets/images/");
    // Only a trailing .png, .jpg, .jpeg or .svg is removed, in any letter case: "logo.PNG" becomes
    // "logo" and then gets ".svg".
    path.remove(s_ending);
    return QStringLiteral(":/") + path + QStringLiteral(".svg");
}

QLabel *assetImageLabel(QStringView name, int height, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(widgets::renderSvg(assetImage(name), QSize(0, height), {}, label->devicePixelRatioF()));
    return label;
}

} // namespace quelmo
