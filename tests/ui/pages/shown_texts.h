#pragma once

// What a window shows a reader, as texts: those of its visible widgets (labels, buttons, fields'
// hints, drop-downs' entries) and those it paints without a widget of their own (the lists, cards
// and headers), caught by rendering the window on PaintedTexts.

#include "ui/common/lines_label.h"
#include "ui/pages/painted_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace quelmo::test {

// The texts of the shown widgets of the window and the texts it paints.
inline QStringList shownTexts(QWidget *window)
{
    QStringList texts;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts.append(label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts.append(button->text());
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            texts.append(edit->placeholderText());
        else if (const auto *lines = qobject_cast<const LinesLabel *>(widget))
            texts.append(lines->text());
        if (const auto *box = qobject_cast<const QComboBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts.append(box->itemText(i));
    }
    PaintedTexts painted(window->size());
    window->render(&painted);
    return texts + painted.texts();
}

} // namespace quelmo::test
