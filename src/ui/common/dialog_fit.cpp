#include "ui/common/dialog_fit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace quelmo {
namespace {

constexpr int windowMargin = 40;

// The thickness of the frame around a window's inside; nothing when no window manager draws one.
QMargins frameOf(const QWidget *window)
{
    const QRect inside = window->geometry();
    const QRect frame = window->frameGeometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// Centres and places the dialog at each showing; only the dialogs without a fitting of their own.
class CentreOnShow final : public QObject
{
public:
    explicit CentreOnShow(QDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            centreOverWindow(m_dialog);
            // A dialog that sizes itself while it shows (a message box does, in its own show
            // handling, after this filter) is centred again at that size, before it is drawn.
            m_showing = true;
            QMetaObject::invokeMethod(
                this, [this] { m_showing = false; }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize && m_showing) {
            centreOverWindow(m_dialog);
        }
        return false;
    }

private:
    QDialog *m_dialog;
    bool m_showing = false;
};

// Watches the dialog (its first showing) and the area's content (each change of its layout).
class DialogFit final : public QObject
{
public:
    DialogFit(QDialog *dialog, QScrollArea *area, int minimumHeight)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_area(area)
        , m_minimumHeight(minimumHeight)
    {
        dialog->setMinimumHeight(minimumHeight);
        dialog->installEventFilter(this);
        if (QWidget *content = area->widget())
            content->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Show event comes before Qt's own placement, which a move here replaces: resized
        // first, the dialog is then centred at its final size.
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
            fit();
            centreOverWindow(m_dialog);
        } else if (watched != m_dialog && event->type() == QEvent::LayoutRequest && m_dialog->isVisible()) {
            if (fit())
                centreOverWindow(m_dialog);
        }
        return false;
    }

private:
    int ceiling() const
    {
        if (const QWidget *parent = m_dialog->parentWidget())
            return parent->window()->height() - windowMargin;
        const QScreen *screen = m_dialog->screen();
        return screen ? screen->availableGeometry().height() - windowMargin : QWIDGETSIZE_MAX;
    }

    // Whether the height changed.
    bool fit()
    {
        QWidget *content = m_area->widget();
        if (!content || !m_dialog->layout())
            return false;
        const int width = m_area->viewport()->width();
        const int whole =
            content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        // The layout counts the area at its own (capped) hint: everything else is around it.
        const int around = m_dialog->layout()->sizeHint().height() - m_area->sizeHint().height();
        const int wanted = std::max({around + whole, m_minimumHeight, m_dialog->height()});
        const int height = std::max(m_minimumHeight, std::min(wanted, ceiling()));
        if (height == m_dialog->height())
            return false;
        m_dialog->setMinimumHeight(height);
        m_dialog->resize(m_dialog->width(), height);
        return true;
    }

    QPointer<QDialog> m_dialog;
    QPointer<QScrollArea> m_area;
    int m_minimumHeight;
};

} // namespace

void fitDialogToContent(QDialog *dialog, QScrollArea *area, int minimumHeight)
{
    new DialogFit(dialog, area, minimumHeight);
}

void centreOverWindow(QDialog *dialog)
{
    const QWidget *over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = over ? over->screen() : dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A dialog not shown yet has no frame: it will have one like its parent's.
    const QMargins frame = dialog->isVisible() || !over ? frameOf(dialog) : frameOf(over);
    const QPoint centre = over ? over->geometry().center() : area.center();
    QRect inside(QPoint(0, 0), dialog->size());
    inside.moveCenter(centre);
    QRect whole = inside.marginsAdded(frame);
    // Right and bottom first, then left and top: a dialog larger than the area keeps its title
    // bar and its left edge on the screen.
    whole.moveRight(std::min(whole.right(), area.right()));
    whole.moveBottom(std::min(whole.bottom(), area.bottom()));
    whole.moveLeft(std::max(whole.left(), area.left()));
    whole.moveTop(std::max(whole.top(), area.top()));
    dialog->move(whole.topLeft());
}

void keepCentredOverWindow(QDialog *dialog)
{
    new CentreOnShow(dialog);
}

} // namespace quelmo
