#include "ui/common/dialog_fit.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

namespace quelmo {
namespace {

constexpr int windowMargin = 40;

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
        if ((watched == m_dialog && event->type() == QEvent::Show) ||
            (watched != m_dialog && event->type() == QEvent::LayoutRequest && m_dialog->isVisible()))
            fit();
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

    void fit()
    {
        QWidget *content = m_area->widget();
        if (!content || !m_dialog->layout())
            return;
        const int width = m_area->viewport()->width();
        const int whole =
            content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        // The layout counts the area at its own (capped) hint: everything else is around it.
        const int around = m_dialog->layout()->sizeHint().height() - m_area->sizeHint().height();
        const int wanted = std::max({around + whole, m_minimumHeight, m_dialog->height()});
        const int height = std::max(m_minimumHeight, std::min(wanted, ceiling()));
        if (height == m_dialog->height())
            return;
        const bool shown = m_dialog->isVisible();
        const QPoint centre = m_dialog->geometry().center();
        m_dialog->setMinimumHeight(height);
        m_dialog->resize(m_dialog->width(), height);
        if (shown && m_dialog->parentWidget()) {
            // Grown while open: it stays centred where it was.
            m_dialog->move(m_dialog->x(), centre.y() - height / 2);
        }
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

} // namespace quelmo
