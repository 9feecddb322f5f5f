#include "ui/common/window_size.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quelmo {
namespace {

// Watches the widget for a change of window and the window for its resizes.
class WindowSizeFollower final : public QObject
{
public:
    WindowSizeFollower(QWidget *widget, std::function<void(QSize)> apply)
        : QObject(widget)
        , m_widget(widget)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        attach();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            attach();
        else if (watched == m_window && m_window != m_widget && event->type() == QEvent::Resize)
            m_apply(m_window->size());
        return false;
    }

private:
    void attach()
    {
        QWidget *window = m_widget->window();
        if (window != m_window) {
            if (m_window && m_window != m_widget)
                m_window->removeEventFilter(this);
            m_window = window;
            if (m_window != m_widget)
                m_window->installEventFilter(this);
        }
        // A widget that is its own window yet follows nothing: its size would feed itself.
        if (m_window != m_widget)
            m_apply(m_window->size());
    }

    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void(QSize)> m_apply;
};

} // namespace

void followWindowSize(QWidget *widget, std::function<void(QSize windowSize)> apply)
{
    new WindowSizeFollower(widget, std::move(apply));
}

} // namespace quelmo
