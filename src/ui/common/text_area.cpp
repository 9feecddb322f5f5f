/*
 * Builds a QPlainTextEdit subclass in which Tab moves the focus, and hands back only the
 * base-class pointer.
 */
#include "ui/common/text_area.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace quelmo {
namespace {

class TextArea final : public QPlainTextEdit
{
public:
    explicit TextArea(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        setTabChangesFocus(true);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Tab falls through to the base handler.
        if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
            insertPlainText(QStringLiteral("\t"));
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

} // namespace

QPlainTextEdit *textArea(QWidget *parent)
{
    return new TextArea(parent);
}

} // namespace quelmo
