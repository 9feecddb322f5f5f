/*
 * Builds a blue title bar: a cut title that takes the spare width, and a close button. What the
 * button closes is settled at the moment of the click, not when the bar is built.
 */
#include "ui/common/form_header.h"

#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace quelmo {

DecoratedBox *customFormHeader(const QString &title, QDialog *dialog)
{
    const UIData::Colors &colors = UIData::colors();
    auto *header = new DecoratedBox;
    header->setObjectName(QStringLiteral("formHeader"));
    header->setFill(colors.primary);
    header->setRadius(UIData::radius().small);
    header->setPadding(QMargins(10, 5, 10, 5));
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *label = new ElidedLabel(title, header);
    label->setObjectName(QStringLiteral("formHeaderTitle"));
    setTextStyle(label, {.color = colors.white, .size = UIData::sizes().medium, .weight = QFont::Medium});
    // Stretch 1 gives the title all the spare width; the button keeps its own size.
    row->addWidget(label, 1);

    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/close.svg"), colors.white));
    close->setIconSize(QSize(20, 20));
    close->setCursor(Qt::PointingHandCursor);
    close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(close);

    // The QPointer turns null if the dialog is deleted before the click. hasDialog remembers that
    // a dialog was given, so a given dialog that is gone leads to nothing rather than closing the
    // header's window.
    QPointer<QDialog> target(dialog);
    const bool hasDialog = dialog != nullptr;
    QObject::connect(close, &QToolButton::clicked, header, [header, target, hasDialog] {
        if (hasDialog) {
            if (target)
                target->reject();
        } else if (auto *ownDialog = qobject_cast<QDialog *>(header->window())) {
            ownDialog->reject();
        } else {
            header->window()->close();
        }
    });
    return header;
}

} // namespace quelmo
