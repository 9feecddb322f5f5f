/*
 * Implements a push button that can be set busy. setBusy swaps the label for a centred spinner and
 * drops default status. The event, hit and key overrides then swallow every way of pressing the
 * button until busy is cleared. The spinner is created on the first busy call, kept as a child and
 * re-centred on each resize. When idle, paintEvent draws the label elided to fit; when busy it
 * draws no label. textButton gives the button a transparent style with coloured text.
 */
#include "ui/common/busy_button.h"

#include "ui/common/loading.h"
#include "base/ui_data.h"
#include "platform/widgets/spinner.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quelmo {
namespace {

// These keys are swallowed on both press and release while busy.
bool isActivationKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return true;
    default:
        return false;
    }
}

} // namespace

BusyButton::BusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{}

void BusyButton::setBusy(bool busy)
{
    // The early return matters because a second setBusy(true) would otherwise save the
    // already-cleared default flags and lose the real ones.
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy) {
        // A press under way does not end in a click, and a dialog's Enter must not click it either
        // (QDialog calls click() on its default button, past every event handler).
        setDown(false);
        // Saved so that clearing busy restores the button's default and auto-default status
        // exactly.
        m_wasDefault = isDefault();
        m_wasAutoDefault = autoDefault();
        setDefault(false);
        setAutoDefault(false);
        // Created on first use and then reused. It is transparent to the mouse, so presses over it
        // reach the button, where hitButton rejects them.
        if (!m_spinner) {
            m_spinner = customBtnLoading(m_spinnerColor);
            m_spinner->setParent(this);
            m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        placeSpinner();
        m_spinner->show();
    } else {
        setAutoDefault(m_wasAutoDefault);
        setDefault(m_wasDefault);
        if (m_spinner)
            m_spinner->hide();
    }
    // Repaints so that paintEvent drops or restores the label and icon.
    update();
}

void BusyButton::setSpinnerColor(const QColor &color)
{
    m_spinnerColor = color;
    if (m_spinner)
        m_spinner->setColor(color);
}

widgets::Spinner *BusyButton::spinner() const
{
    return m_busy ? m_spinner : nullptr;
}

QSize BusyButton::minimumSizeHint() const
{
    // The label may be cut down to an ellipsis; the button keeps the height of its text.
    QSize size = QPushButton::minimumSizeHint();
    // The width shrinks by the text width minus an ellipsis, but never below the spinner's
    // diameter once a spinner exists. For example, a hint of 120, text of 80 and an ellipsis of 8
    // give 48.
    const int full = fontMetrics().horizontalAdvance(text());
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    if (full > least)
        size.setWidth(std::max(size.width() - full + least, m_spinner ? m_spinner->diameter() : 0));
    return size;
}

bool BusyButton::event(QEvent *event)
{
    // Returning true marks the Shortcut event as handled, so a mnemonic or assigned shortcut does
    // nothing while busy.
    if (m_busy && event->type() == QEvent::Shortcut)
        return true;
    return QPushButton::event(event);
}

bool BusyButton::hitButton(const QPoint &pos) const
{
    return !m_busy && QPushButton::hitButton(pos);
}

void BusyButton::keyPressEvent(QKeyEvent *event)
{
    if (m_busy && isActivationKey(event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BusyButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_busy && isActivationKey(event)) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void BusyButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_busy) {
        // Only the text and icon are cleared; the option keeps the frame and state colours, so the
        // button looks unchanged under the spinner.
        option.text.clear();
        option.icon = QIcon();
    } else {
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        int room = contents.width();
        if (!option.icon.isNull())
            room -= option.iconSize.width() + 4;
        // Measured as shown: "&&" is one "&", a single "&" marks a shortcut and takes no room.
        option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, std::max(0, room),
                                                    Qt::TextShowMnemonic);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner()
{
    if (!m_spinner)
        return;
    const QSize size = m_spinner->sizeHint();
    // Centres the spinner's size hint on the button. For a 100x36 button and a 20x20 spinner, the
    // centre (49,17) minus (9,9) places the spinner at (40,8).
    m_spinner->setGeometry(QRect(QPoint(0, 0), size).translated(rect().center() - QRect({}, size).center()));
}

BusyButton *textButton(const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new BusyButton(text, parent);
    // Hover and pressed fills are the text colour at 8% and 16% opacity. The spinner takes the
    // text colour because the fill is transparent.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1; "
                                         "font-size: 14px; padding: 8px 12px; }"
                                         "QPushButton:hover { background-color: %2; }"
                                         "QPushButton:pressed { background-color: %3; }")
                              .arg(UIData::css(color), UIData::css(UIData::withOpacity(color, 0.08)),
                                   UIData::css(UIData::withOpacity(color, 0.16))));
    button->setSpinnerColor(color);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace quelmo
